/*
 * Runs one character's portrait window: picture, health gauge, bar, action buttons, slot icons and
 * the buttons for a character out of action. PlaceInSlot works out an expanded and a collapsed set
 * of boxes, and ApplyLook moves the child widgets to one of them or to the out-of-action
 * arrangement. HandleMouse first tries the portrait as the target of a pending action, then lets
 * the children react and turns their clicks into button messages. Draw and UpdateBlinking advance
 * counters with every call, and Serialize rebuilds the look through the same methods that set it
 * in play.
 */
#include "game/interface/TFWidgetPortrait.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/TFFontManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXFont.h"
#include "VXLibNG/VXResourceManager.h"
#include "VXLibNG/VXSerialize.h"
#include "VXLibNG/VXTextLayout.h"
#include "VXLibNG/VXWidgetMouse.h"
#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFArchiveVersion.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFCharacterProfile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFSaveFields.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFPCAction.h"
#include "game/characters/TFPCStatus.h"
#include "game/elements/TFElementActor.h"
#include "game/elements/TFHitTestMode.h"
#include "game/engine/TFEngine.h"
#include "game/interface/TFPartyBar.h"
#include "game/sound/TFSound.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFMessenger.h"

namespace
{

constexpr u16 kPortraitDoubleClick = VXMOUSE_LEFT_DOUBLE_CLICK;
// The event that asks the game for the cursor named by its parameter.
constexpr u32 kEventCursor = 17;

VXGeoBoundingBox2D PortraitBox(i32 x1, i32 y1, i32 x2, i32 y2)
{
    return VXGeoBoundingBox2D(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                              static_cast<float>(y2));
}

VXGeoBoundingBox2D PortraitUnion(const VXGeoBoundingBox2D& a, const VXGeoBoundingBox2D& b)
{
    return VXGeoBoundingBox2D(std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y), std::max(a.max.x, b.max.x),
                              std::max(a.max.y, b.max.y));
}

void PortraitButton(u32 code, const TFElementActorPC* pc)
{
    TFButtonMessage message(code, pc ? pc->GetHandle() : 0);
    TFMessenger::Instance().Dispatch(message);
}

} // namespace

TFWidgetPortrait::TFWidgetPortrait(u32 slot, TFElementActorPC* pc) : m_pc(pc)
{
    m_event.kind = VXEVENT_WINDOW_OVER;
    m_event.sender = this;
    if (pc && pc->GetProfile())
        m_barOrder = pc->GetProfile()->orderWeight;
    m_nameFont = TFFontManager::Instance().GetFont("PCPortrait");
    m_shadowFont = TFFontManager::Instance().GetFont("Background");
    // A missing name font is reported, and names and counters are then not drawn. A missing shadow
    // font merely drops the shadow.
    if (!m_nameFont)
        ReportError(0, "TFWidgetPortrait", __LINE__, "Font '%s' not found", "PCPortrait");
    for (VXFont* font : {m_nameFont.get(), m_shadowFont.get()})
        if (font)
            font->Attach(&m_sprite, 0);
    AddWidget(&m_picture);
    AddWidget(&m_bar);
    AddWidget(&m_gauge);
    for (u32 i = 0; i < 3; ++i)
    {
        // The three buttons form a ring, 0 to 1 to 2 and back to 0, which SelectActionButton uses
        // to release the others.
        m_actions[i].ringNext = &m_actions[(i + 1) % 3];
        AddWidget(&m_actions[i]);
    }
    for (TFWidgetActionButton& button : m_actions)
        HideWidget(&button);
    for (TFWidgetSlidingTitbitButton& icon : m_slotButtons)
    {
        icon.GetRenderer().titbit = VXUIRenderer::kNoResource;
        icon.SetEnabled(false);
        AddWidget(&icon);
    }
    // The fight indicator is not added as a child, so SetSurface and DrawFightIndicator have to
    // serve it by hand.
    m_fight.Create(u"Sword", VXGeoBoundingBox2D(0, 0, 0, 0), 0, pc ? kFightResource : 0);
    m_amulet.SetEnabled(false);
    m_guard.SetEnabled(false);
    m_trumpet.SetEnabled(false);
    AddWidget(&m_amulet);
    AddWidget(&m_guard);
    AddWidget(&m_trumpet);
    HideWidget(&m_amulet);
    HideWidget(&m_guard);
    // Fills the box arrays that the resource setters read later, and places the children created
    // above.
    PlaceInSlot(static_cast<u16>(slot));
}

TFWidgetPortrait::~TFWidgetPortrait()
{
    // Neither the bar nor the widget manager may keep a window that is gone.
    if (partyBar)
        partyBar->Forget(this);
    RemoveWidget(nullptr);
}

void TFWidgetPortrait::SetSurface(VXSurfaceId surface)
{
    VXWidgetContainer::SetSurface(surface);
    m_fight.SetSurface(surface);
    m_sprite.SetTargetSurface(surface);
}

bool TFWidgetPortrait::SetGaugeResources(u32 full, u32 empty, u32 bar)
{
    // The widgets are created in the collapsed boxes whatever the present look; ApplyLook then
    // moves them to where they belong.
    m_gauge.Create(u"", m_collapsedBoxes[kGaugeBox], 0, full);
    m_gauge.GetRenderer().secondResource = empty;
    m_bar.Create(u"", m_collapsedBoxes[kBarBox], 0, bar);
    ApplyLook(m_expanded != 0);
    return true;
}

bool TFWidgetPortrait::SetPicture(u32 resource)
{
    m_picture.Create(u"", m_collapsedBoxes[kPictureBox], 0, resource);
    ApplyLook(m_expanded != 0);
    return true;
}

bool TFWidgetPortrait::SetAmuletResource(u32 resource)
{
    // Centring depends on the button's own size, so the rescue buttons are placed again after the
    // picture is set. That call also decides anew which of them is shown.
    const bool ok = m_amulet.Create(u"Amulet", VXGeoBoundingBox2D(0, 0, 0, 0), 0, resource);
    PlaceRescueButtons();
    return ok;
}

bool TFWidgetPortrait::SetGuardResource(u32 resource)
{
    const bool ok = m_guard.Create(u"Guard", VXGeoBoundingBox2D(0, 0, 0, 0), 0, resource);
    PlaceRescueButtons();
    return ok;
}

bool TFWidgetPortrait::SetTrumpetResource(u32 resource)
{
    const bool ok = m_trumpet.Create(u"Trumpet", VXGeoBoundingBox2D(0, 0, 94, 31), 0, resource);
    PlaceTrumpet();
    return ok;
}

void TFWidgetPortrait::CycleGuard()
{
    m_guard.GetRenderer().SetCycle(1, 1, 2, 25);
}

namespace
{

// Where a button of that size sits in the middle of the box from the gauge to the strip.
VXGeoPoint2D PortraitCentred(const VXWidget& gauge, const VXWidget& bar, const VXWidget& button)
{
    const VXGeoBoundingBox2D reference(gauge.GetArea().min, bar.GetArea().max);
    const VXGeoBoundingBox2D& area = button.GetArea();
    // Half of the space left over goes on each side. A 94 by 31 button in a reference of 112 by 96
    // is set in by 9 and 32.5.
    const VXGeoVector2D size = reference.max - reference.min, own = area.max - area.min;
    return reference.min + VXGeoVector2D((size.x - own.x) * 0.5f, (size.y - own.y) * 0.5f);
}

} // namespace

void TFWidgetPortrait::PlaceTrumpet()
{
    m_trumpet.Move(PortraitCentred(m_gauge, m_bar, m_trumpet));
}

// Does more than place: it also resets which rescue button shows. A knocked-out PC starts with the
// amulet, and Draw changes to the guard's button once a guarding element is found. For any other
// PC, or none, both are disabled and hidden.
void TFWidgetPortrait::PlaceRescueButtons()
{
    m_amulet.Move(PortraitCentred(m_gauge, m_bar, m_amulet));
    m_guard.Move(PortraitCentred(m_gauge, m_bar, m_guard));
    if (m_pc && m_pc->IsKnockedOut())
    {
        m_amulet.SetEnabled(true);
        ShowWidget(&m_amulet);
        m_guard.SetEnabled(false);
        // Plays on every call made while the PC is knocked out, including those through
        // PlaceInSlot and the two resource setters.
        if (TFEngine* engine = TFEngine::GetInstance(); engine && engine->sound)
            engine->sound->PlayJingle(7);
        return;
    }
    m_amulet.SetEnabled(false);
    HideWidget(&m_amulet);
    m_guard.SetEnabled(false);
    HideWidget(&m_guard);
}

// Null without an engine, a PC or a guarding handle, or when the engine finds no element for the
// handle.
TFElement* TFWidgetPortrait::GuardingElement() const
{
    TFEngine* engine = TFEngine::GetInstance();
    return engine && m_pc && m_pc->guardingElement ? engine->ElementFromHandle(m_pc->guardingElement) : nullptr;
}

void TFWidgetPortrait::SetGauge(u16 value, u16 maximum)
{
    m_gauge.GetRenderer().value = value;
    // A maximum of 0 keeps the one already set.
    if (maximum != 0)
        m_gauge.GetRenderer().maximum = maximum;
}

// Computes all boxes from the screen size and the slot, then applies the current look. It can be
// called again at any time, as RemoveThirdAction does after the number of action buttons changes.
bool TFWidgetPortrait::PlaceInSlot(u16 slot)
{
    const VXGeoVector2D screen = TFPlayerProfileManager::Current().graphic.resolution;
    const i32 w = static_cast<i16>(static_cast<u16>(static_cast<i32>(screen.x)));
    const i32 h = static_cast<i16>(static_cast<u16>(static_cast<i32>(screen.y)));
    // The width without 32 pixels at either side is shared by five slots, and the 112 wide
    // portrait sits in the middle of its share. At a width of 1024, s is 192 and slot 1 starts at
    // 32 + 192 + 40 = 264.
    const i32 s = (w - 64) / 5;
    const i32 x = static_cast<i16>(static_cast<u16>(32 + s * slot + (s - 112) / 2));
    // Expanded, the gauge, picture, action row and bar are stacked without gaps from h - 134 to h
    // - 3. Collapsed, the 35 pixel action row is left out, so gauge and picture lie 35 pixels
    // lower while the bar stays.
    m_expandedBoxes[kGaugeBox] = PortraitBox(x, h - 134, x + 112, h - 111);
    m_expandedBoxes[kBarBox] = PortraitBox(x, h - 26, x + 112, h - 3);
    m_expandedBoxes[kPictureBox] = PortraitBox(x, h - 111, x + 112, h - 61);
    m_collapsedBoxes[kGaugeBox] = PortraitBox(x, h - 99, x + 112, h - 76);
    m_collapsedBoxes[kBarBox] = m_expandedBoxes[kBarBox];
    m_collapsedBoxes[kPictureBox] = PortraitBox(x, h - 76, x + 112, h - 26);
    // The action row fills the 112 pixels either way: two buttons of 56, or three of 40, 32 and
    // 40.
    if (m_noThirdAction)
    {
        m_expandedBoxes[3] = PortraitBox(x, h - 61, x + 56, h - 26);
        m_expandedBoxes[4] = PortraitBox(x + 56, h - 61, x + 112, h - 26);
    }
    else
    {
        m_expandedBoxes[3] = PortraitBox(x, h - 61, x + 40, h - 26);
        m_expandedBoxes[4] = PortraitBox(x + 40, h - 61, x + 72, h - 26);
        m_expandedBoxes[5] = PortraitBox(x + 72, h - 61, x + 112, h - 26);
    }
    for (int k = 0; k < 3; ++k)
    {
        // The slot icons are 33 pixel squares hung on the gauge's top edge, 20 above it and 13
        // over it. At a height of 768 they span 614 to 647 expanded and 649 to 682 collapsed.
        const i32 ge = static_cast<i32>(m_expandedBoxes[kGaugeBox].min.y);
        const i32 gc = static_cast<i32>(m_collapsedBoxes[kGaugeBox].min.y);
        m_expandedBoxes[6 + k] = PortraitBox(x + 33 * k, ge - 20, x + 33 * k + 33, ge + 13);
        m_collapsedBoxes[6 + k] = PortraitBox(x + 33 * k, gc - 20, x + 33 * k + 33, gc + 13);
    }
    const VXGeoBoundingBox2D* boxes = m_expanded ? m_expandedBoxes : m_collapsedBoxes;
    // The window's area covers gauge, picture and bar; the parts of the slot icons above the gauge
    // lie outside it.
    m_area = PortraitUnion(PortraitUnion(boxes[kGaugeBox], boxes[kBarBox]), boxes[kPictureBox]);
    ApplyLook(m_expanded != 0);
    m_slot = slot;
    // Both calls centre on the present areas of gauge and bar, so they come after ApplyLook has
    // moved these.
    PlaceTrumpet();
    PlaceRescueButtons();
    return true;
}

// Moves the children to the boxes of the look asked for and does not change m_expanded itself.
// While the PC is out of action the argument has no effect.
void TFWidgetPortrait::ApplyLook(bool expanded)
{
    if (m_outOfAction)
    {
        // The bar keeps its place and the gauge sits directly on it, 23 pixels higher, since no
        // picture lies between them.
        m_bar.Move(m_collapsedBoxes[kBarBox].min);
        m_gauge.Move(m_collapsedBoxes[kBarBox].min - VXGeoVector2D(0, 23));
        // The slot icons stay in the collapsed look's place, which moves with the window.
        for (u32 i = 0; i < 3; ++i)
            m_slotButtons[i].SetArea(m_collapsedBoxes[6 + i]);
        return;
    }
    const VXGeoBoundingBox2D* boxes = expanded ? m_expandedBoxes : m_collapsedBoxes;
    m_bar.Move(boxes[kBarBox].min);
    m_gauge.Move(boxes[kGaugeBox].min);
    m_picture.Move(boxes[kPictureBox].min);
    m_fight.Move(boxes[kPictureBox].min);
    m_nameOrigin = boxes[kPictureBox].min + VXGeoVector2D(46, 16);
    // With the third action removed, button 2 is left alone here and so stays hidden in the
    // expanded look too.
    const u32 actions = m_noThirdAction ? 2 : 3;
    for (u32 i = 0; i < actions; ++i)
    {
        // The action buttons have no collapsed boxes; they wait hidden in their expanded places.
        m_actions[i].SetArea(m_expandedBoxes[3 + i]);
        if (expanded)
            ShowWidget(&m_actions[i]);
        else
            HideWidget(&m_actions[i]);
    }
    for (u32 i = 0; i < 3; ++i)
        m_slotButtons[i].SetArea(boxes[6 + i]);
}

// --- Action buttons ------------------------------------------------------------------------------

bool TFWidgetPortrait::SetActionButton(u16 i, u32 resource, TFMessage* click, TFMessage* clickSelected,
                                       TFMessage* rightClickSelected, TFMessage* rightClickIdle,
                                       TFMessage* rightDoubleClick, const std::u16string& tooltip)
{
    if (i >= 3)
        return false;
    TFWidgetActionButton& button = m_actions[i];
    button.Create(u"", m_expandedBoxes[3 + i], 0, resource);
    button.clickMessage = click;
    button.clickSelectedMessage = clickSelected;
    button.rightClickSelectedMessage = rightClickSelected;
    button.rightClickIdleMessage = rightClickIdle;
    button.rightDoubleClickMessage = rightDoubleClick;
    // An empty tooltip leaves the button's earlier tooltip and its switch as they are.
    if (!tooltip.empty())
    {
        button.SetTooltip(tooltip);
        button.SetTooltipOn(true);
    }
    return true;
}

void TFWidgetPortrait::RemoveThirdAction()
{
    // The flag goes first, because PlaceInSlot reads it to choose the two-button row. Button 2 is
    // hidden by hand since ApplyLook no longer reaches it.
    m_noThirdAction = 1;
    HideWidget(&m_actions[2]);
    PlaceInSlot(m_slot);
}

void TFWidgetPortrait::SelectActionButton(u16 i)
{
    if (i >= 3 || (i == 2 && m_noThirdAction))
        return;
    TFWidgetActionButton& button = m_actions[i];
    if (!button.IsSelected())
    {
        // Moves the mouse phase to its checked counterpart so that a hovered button stays hovered.
        // In other phases, such as a press under way, the phase is left alone.
        const u32 phase = button.GetMousePhase();
        if (phase == TFWidgetActionButton::kOverUnchecked)
            button.SetMousePhase(TFWidgetActionButton::kOverChecked);
        else if (phase == TFWidgetActionButton::kIdleUnchecked)
            button.SetMousePhase(TFWidgetActionButton::kIdleChecked);
    }
    button.Select();
    // Starts from the ring neighbour and passes the button just selected, so that the walk
    // releases the others.
    TFWidgetActionButton::ReleaseRing(button.ringNext, &button);
}

void TFWidgetPortrait::DeselectActionButtons()
{
    for (TFWidgetActionButton& button : m_actions)
        if (button.IsSelected())
        {
            button.Release();
            button.ClearEventKind();
        }
}

void TFWidgetPortrait::DeselectActionButton(u16 i)
{
    if (i < 3 && m_actions[i].IsSelected())
    {
        m_actions[i].Release();
        m_actions[i].ClearEventKind();
    }
}

void TFWidgetPortrait::DisableActionButton(u16 i)
{
    if (i >= 3 || (i == 2 && m_noThirdAction))
        return;
    // Released first, so that a disabled button does not stay selected. DisableActionButtons has
    // no such step and leaves a selection in place.
    DeselectActionButton(i);
    m_actions[i].SetEnabled(false);
}

void TFWidgetPortrait::EnableActionButton(u16 i)
{
    if (i >= 3 || (i == 2 && m_noThirdAction))
        return;
    // Enabling is a request: the button ends up disabled if its action is not available at the
    // moment.
    m_actions[i].SetEnabled(IsActionAvailable(i));
}

void TFWidgetPortrait::RefreshActionButtons()
{
    for (u16 i = 0; i < 3; ++i)
        EnableActionButton(i);
}

void TFWidgetPortrait::DisableActionButtons()
{
    for (u16 i = 0; i < (m_noThirdAction ? 2 : 3); ++i)
        m_actions[i].SetEnabled(false);
}

bool TFWidgetPortrait::IsActionButtonEnabled(u16 i) const
{
    if (i >= 3 || (i == 2 && m_noThirdAction))
        return false;
    return m_actions[i].IsEnabled();
}

bool TFWidgetPortrait::IsActionAvailable(u16 i) const
{
    // Availability is restricted for one action alone, the one with id 4. It needs a campaign
    // whose value 1 is at least 50, so 49 is too little, and ammunition left. Every other action,
    // and a portrait without a PC, passes.
    if (!m_pc)
        return true;
    constexpr u32 kPurse = 4;
    if (static_cast<u16>(m_pc->GetActionIndex(kPurse)) != i)
        return true;
    const TFCampaign* campaign = TFCampaign::GetInstance();
    return campaign && campaign->GetValue(1) >= 50 && m_pc->GetAmmunition(kPurse) != 0;
}

// --- Slot icons ----------------------------------------------------------------------------------

bool TFWidgetPortrait::SetSlotIcon(u16 i, u32 resource, u32 alternate, TFMessage* over, TFMessage* click,
                                   TFMessage* rightClick)
{
    if (i >= 3)
        return false;
    TFWidgetSlidingTitbitButton& icon = m_slotButtons[i];
    icon.Create(u"", m_expandedBoxes[6 + i], 0, resource);
    icon.SetTooltip(::GetText(286));
    icon.SetTooltipOn(true);
    // The second picture waits in m_alternates, and the cleared mark says that the normal one is
    // showing. SwapSlotResource keeps the two in step.
    m_alternates[i] = alternate;
    m_marked[i] = 0;
    icon.overMessage = over;
    icon.clickMessage = click;
    icon.rightClickMessage = rightClick;
    icon.SetArea((m_expanded ? m_expandedBoxes : m_collapsedBoxes)[6 + i]);
    return true;
}

// Exchanges the shown picture with the waiting one and flips the mark, so a second call undoes the
// first. The index is not checked here; callers pass 0 to 2.
void TFWidgetPortrait::SwapSlotResource(u16 i)
{
    TFWidgetSlidingTitbitButton& icon = m_slotButtons[i];
    const u32 current = icon.GetRenderer().GetResourceId();
    const VXGeoBoundingBox2D area = icon.GetArea();
    icon.SetResource(m_alternates[i]);
    // Puts the box back after the change of resource, so the icon keeps its place and size
    // whichever picture it shows.
    icon.SetArea(area);
    m_alternates[i] = current;
    m_marked[i] = m_marked[i] ? 0 : 1;
}

void TFWidgetPortrait::SetSlotTitbit(u16 i, i32 icon, u8 twin)
{
    TFUIRendererShiftingTitbit& renderer = m_slotButtons[i].GetRenderer();
    // A negative icon means no titbit and becomes the renderer's kNoResource.
    renderer.titbit = icon < 0 ? VXUIRenderer::kNoResource : static_cast<u32>(icon);
    renderer.doubleTitbit = twin;
}

bool TFWidgetPortrait::ShowSlotIcon(u16 i, bool on)
{
    if (i >= 3)
        return false;
    // A marked icon gets its normal picture back first, whether it is being switched on or off.
    if (m_marked[i])
        SwapSlotResource(i);
    m_slotButtons[i].SetEnabled(on);
    if (!on)
    {
        SetSlotTitbit(i, -1, 0);
        return true;
    }
    i32 icon = -1;
    u8 twin = 0;
    TFEngine* engine = TFEngine::GetInstance();
    if (engine && m_pc)
    {
        // The titbit comes from the mark recorded in the PC's slot; a markId of -1, no PC or no
        // engine shows the icon without one.
        const i32 id = m_pc->GetSlot(i).markId;
        if (id != -1)
        {
            icon = static_cast<i32>(engine->titbits.GetParamById(id));
            twin = engine->titbits.HasTwin(id) ? 1 : 0;
        }
    }
    SetSlotTitbit(i, icon, twin);
    return true;
}

bool TFWidgetPortrait::MarkSlotIcon(u16 i)
{
    if (i >= 3)
        return false;
    // The swap is a toggle, so it must not run for an icon already marked, or a second call would
    // bring the normal picture back.
    if (!m_marked[i])
        SwapSlotResource(i);
    SetSlotTitbit(i, -1, 0);
    m_slotButtons[i].SetEnabled(false);
    return true;
}

bool TFWidgetPortrait::DisableSlotIcon(u16 i)
{
    if (i >= 3)
        return false;
    m_slotButtons[i].SetEnabled(false);
    return true;
}

void TFWidgetPortrait::EnableSlotIcon(u16 i, bool on)
{
    if (i < 3)
        m_slotButtons[i].SetEnabled(on);
}

void TFWidgetPortrait::RestoreSlotIcons()
{
    for (u16 i = 0; i < 3; ++i)
        if (m_marked[i])
            SwapSlotResource(i);
}

// Starts icon i sliding from its present box and gives it the titbit of its right-hand neighbour;
// icon 2 has none and keeps its own. To shift the whole row, call it with rising indexes: from 2
// down to 0, icon 1 would take the titbit of icon 2 and icon 0 would then take that same one.
bool TFWidgetPortrait::ShiftSlotIcon(u16 i)
{
    if (i >= 3)
        return false;
    TFWidgetSlidingTitbitButton& icon = m_slotButtons[i];
    icon.SetEnabled(TFEngine::HasPCSlotAction(m_pc, i));
    icon.countdown = 24;
    icon.step = 10;
    icon.slideBox = icon.GetArea();
    if (i < 2)
    {
        const TFUIRendererShiftingTitbit& next = m_slotButtons[i + 1].GetRenderer();
        SetSlotTitbit(i, next.titbit == VXUIRenderer::kNoResource ? -1 : static_cast<i32>(next.titbit),
                      next.doubleTitbit);
    }
    return true;
}

void TFWidgetPortrait::BlinkSlotIcon(u16 i)
{
    if (i >= 3)
        return;
    // Six phases of five updates make a blink of 30 updates. A call during a blink starts it over.
    m_blinkCount[i] = 6;
    m_blinkTimer[i] = 5;
}

// One call is one step of the blink. The titbit shows in the even phases, so counts 6, 4 and 2
// show it and 5, 3 and 1 hide it.
void TFWidgetPortrait::UpdateBlinking()
{
    for (u32 i = 0; i < 3; ++i)
    {
        TFUIRendererShiftingTitbit& renderer = m_slotButtons[i].GetRenderer();
        // A timer of 5 marks the first update of a phase. The icon is enabled there again, so a
        // blinking icon that was disabled comes back at the next phase.
        if (m_blinkTimer[i] == 5)
        {
            m_slotButtons[i].SetEnabled(true);
            renderer.showTitbit = m_blinkCount[i] % 2 == 0 ? 1 : 0;
        }
        if (m_blinkCount[i] == 0)
            continue;
        if (--m_blinkTimer[i] == 0)
        {
            --m_blinkCount[i];
            // The timer falls to 0 together with the last phase, which keeps the branch for a
            // timer of 5 from running afterwards. The titbit is then left visible.
            m_blinkTimer[i] = m_blinkCount[i] > 0 ? 5 : 0;
            if (m_blinkCount[i] == 0)
                renderer.showTitbit = 1;
        }
    }
}

bool TFWidgetPortrait::ShowButtons()
{
    m_expanded = 1;
    ApplyLook(true);
    return true;
}

bool TFWidgetPortrait::HideButtons()
{
    // The flag is cleared in any case, but the collapsed look is not laid over the out-of-action
    // one.
    m_expanded = 0;
    if (!m_outOfAction)
        ApplyLook(false);
    return true;
}

bool TFWidgetPortrait::EnterOutOfAction()
{
    const bool knockedOut = m_pc && m_pc->IsKnockedOut();
    // The gauge moves before the buttons are placed, because PlaceTrumpet and PlaceRescueButtons
    // centre between gauge and bar.
    m_gauge.Move(m_collapsedBoxes[kBarBox].min - VXGeoVector2D(0, 23));
    m_gauge.SetEnabled(knockedOut);
    m_bar.SetEnabled(knockedOut);
    // Health can be below zero, and without the clamp -1 would turn into 65535 and fill the gauge.
    if (knockedOut)
        SetGauge(static_cast<u16>(std::max<i16>(m_pc->GetHealth(), 0)), static_cast<u16>(kWidth));
    PlaceTrumpet();
    PlaceRescueButtons();
    HideWidget(&m_picture);
    for (TFWidgetActionButton& button : m_actions)
        HideWidget(&button);
    // Set before ApplyLook, which then takes its out-of-action branch and also puts the slot icons
    // in their collapsed boxes.
    m_outOfAction = 1;
    m_expanded = 0;
    ApplyLook(false);
    return true;
}

bool TFWidgetPortrait::LeaveOutOfAction()
{
    // Cleared first, since HideButtons at the end applies the collapsed look only when the flag is
    // off. That call also hides the action buttons shown just above it.
    m_outOfAction = 0;
    m_expanded = 0;
    m_gauge.SetEnabled(true);
    m_bar.SetEnabled(true);
    PlaceTrumpet();
    PlaceRescueButtons();
    ShowWidget(&m_picture);
    for (u32 i = 0; i < (m_noThirdAction ? 2u : 3u); ++i)
        ShowWidget(&m_actions[i]);
    return HideButtons();
}

bool TFWidgetPortrait::IsOnPortrait(const VXGeoPoint2D& point)
{
    const VXGeoBoundingBox2D whole =
        PortraitUnion(PortraitUnion(m_gauge.GetArea(), m_picture.GetArea()), m_bar.GetArea());
    if (!whole.Contains(point))
        return false;
    // Over the gauge the picture's opaque pixels decide; elsewhere in the common box of gauge,
    // picture and bar every point counts.
    if (m_gauge.GetArea().ContainsStrictly(point))
        return m_gauge.GetRenderer().IsOpaqueAt(point - m_gauge.GetArea().min);
    return true;
}

// Out of action, the rescue buttons and the trumpet are what matters. Otherwise a targeted action
// comes first, then the children, and a double click that no earlier step used selects the PC or
// centres the view on it.
VXWidgetEvent* TFWidgetPortrait::HandleMouse(const VXWidgetMouse* mouse)
{
    if (!IsActive())
        return nullptr;
    m_event.kind = VXEVENT_WINDOW_OVER;
    m_event.next = nullptr;
    TFEngine* engine = TFEngine::GetInstance();
    if (m_outOfAction)
    {
        if (mouse->buttons == kPortraitDoubleClick)
            return nullptr;
        VXWidgetEvent* chain = VXWidgetContainer::HandleMouse(mouse);
        for (VXWidgetEvent* e = chain; e; e = e->next)
        {
            if (e->sender == static_cast<VXWidget*>(&m_guard))
            {
                // (Elements draw no overlay picture yet, so hovering marks nothing.)
                TFElement* guard = GuardingElement();
                if (guard && e->kind == VXEVENT_CLICK && engine)
                    engine->CentreViewOnElement(guard);
            }
            else if (e->kind == VXEVENT_CLICK && e->sender == static_cast<VXWidget*>(&m_amulet) && m_pc)
            {
                // Resuscitate comes first, because LeaveOutOfAction places the rescue buttons and
                // asks there again whether the PC is knocked out.
                m_pc->Resuscitate();
                LeaveOutOfAction();
            }
            else if (e->kind == VXEVENT_CLICK && e->sender == static_cast<VXWidget*>(&m_trumpet))
            {
                PortraitButton(BtnPortraitSignal, m_pc);
                // The trumpet works once and stays disabled until other code enables it again.
                m_trumpet.SetEnabled(false);
            }
        }
        return chain;
    }
    const bool on = IsOnPortrait(mouse->position);
    if (m_doubleClickGuard > 0)
    {
        // Counts down on every call, wherever the pointer is. Set to 5 by the targeted click, it
        // lets the next five calls see the double click.
        --m_doubleClickGuard;
        if (on && mouse->buttons == kPortraitDoubleClick)
        {
            // A double click undoes the targeted click that began it.
            TFElement* target = engine ? engine->ElementFromHandle(m_targetActor) : nullptr;
            if (auto* pc = dynamic_cast<TFElementActorPC*>(target); pc && m_slotRecording)
                pc->StopActionSlot(m_slotValue);
            else if (auto* actor = dynamic_cast<TFElementActor*>(target))
                actor->InterruptCurrentAction();
            m_doubleClickGuard = 0;
            m_targetActor = 0;
            m_event.next = nullptr;
            return &m_event;
        }
    }
    if (on && engine)
    {
        // The two shield actions are held back while partnerStepPending is 0; healing passes false
        // and is not. Each call returns at once unless its action is the pending one, so at most
        // one of the three takes effect.
        const bool blocked = engine->partnerStepPending == 0;
        if (TryTargetedAction(PCActionShield, HitHelpPartnerAnyPixel, mouse->buttons, blocked) ||
            TryTargetedAction(PCActionBigShield, HitHelpPartnerAnyPixel, mouse->buttons, blocked) ||
            TryTargetedAction(PCActionHeal, HitHealAnyPixel, mouse->buttons, false))
            return &m_event;
    }
    if (mouse->buttons != kPortraitDoubleClick)
    {
        VXWidgetEvent* chain = VXWidgetContainer::HandleMouse(mouse);
        // The window's own hover event at the head of the chain is dropped, leaving what follows
        // it.
        if (chain && chain->kind == VXEVENT_WINDOW_OVER)
            chain = chain->next;
        for (VXWidgetEvent* e = chain; e; e = e->next)
        {
            // Clicks on gauge, bar and picture count as clicks on the character. Their events stay
            // in the returned chain, so the caller sees them as well as the dispatched message.
            const bool own = e->sender == static_cast<VXWidget*>(&m_gauge) ||
                             e->sender == static_cast<VXWidget*>(&m_bar) ||
                             e->sender == static_cast<VXWidget*>(&m_picture);
            if (!own)
                continue;
            if (e->kind == VXEVENT_CLICK)
                PortraitButton(BtnSelectOnlyCentred, m_pc);
            else if (e->kind == VXEVENT_RIGHT_CLICK && m_expanded)
                PortraitButton(BtnDeselect, m_pc);
        }
        return chain;
    }
    if (!on)
        return nullptr;
    // A PC that cannot be selected still answers the double click: the view moves to it.
    if (m_pc && m_pc->IsSelectable())
        PortraitButton(BtnSelectOnlyCentred, m_pc);
    else if (engine && m_pc)
        engine->CentreViewOnElement(m_pc);
    return &m_event;
}

// True means that m_event is filled and HandleMouse returns it at once; false sends the mouse on
// to the ordinary handling. Here m_pc is the target, and the first selected element is the one
// that acts.
bool TFWidgetPortrait::TryTargetedAction(u16 action, u32 hitMode, u16 buttons, bool blocked)
{
    static constexpr u16 kAllowed[3] = {245, 98, 105};
    static constexpr u16 kRefused[3] = {269, 268, 106};
    // Actions 6 and 7 use rows 0 and 1 of the cursor tables, and any other action uses row 2.
    const u32 row = action == 6 ? 0 : action == 7 ? 1 : 2;
    TFMessenger& messenger = TFMessenger::Instance();
    TFEngine* engine = TFEngine::GetInstance();
    if (messenger.pendingAction != action || !engine || !m_pc || engine->selection.GetCount() == 0)
        return false;
    TFElement* first = *engine->selection.GetAt(0);
    if (!m_pc->HitTest(VXGeoPoint2D(0, 0), first, hitMode))
    {
        // With an unsuitable target even a click ends here, so it neither selects the PC nor
        // reaches a child widget.
        m_event.kind = kEventCursor;
        m_event.param = kRefused[row];
        return true;
    }
    if (buttons == VXMOUSE_RIGHT_CLICK)
    {
        // A right click clears the pending action by sending it as 0.
        TFButtonMessage disarm(BtnSetPendingAction, 0, 0);
        messenger.Dispatch(disarm);
        return true;
    }
    if (buttons == VXMOUSE_LEFT_CLICK)
    {
        // A blocked click is not swallowed; it falls through and is handled as an ordinary click
        // on the portrait.
        if (blocked)
            return false;
        // Notes what a following double click has to undo: the acting element, not the portrait's
        // PC, and the slot mode and value as they were at the click.
        m_doubleClickGuard = 5;
        m_targetActor = first->GetHandle();
        m_slotRecording = messenger.groupSlotMode;
        m_slotValue = messenger.valueWord;
        if (action == 16)
            engine->Mode16Action(VXGeoPoint2D(), messenger.groupSlotMode != 0, false, m_pc);
        else
            engine->TwoClickAction(VXGeoPoint2D(), messenger.groupSlotMode != 0, false, m_pc);
        return true;
    }
    // No button, or the left one held, is hovering and merely asks for the cursor. Other button
    // states are left to the caller.
    if (buttons == 0 || buttons == VXMOUSE_LEFT_HELD)
    {
        if (blocked)
            return false;
        m_event.kind = kEventCursor;
        m_event.param = kAllowed[row];
        return true;
    }
    return false;
}

std::u16string TFWidgetPortrait::GetNameText() const
{
    if (!m_pc || !m_pc->GetPCStatus())
        return u"";
    std::u16string name = m_pc->GetPCStatus()->GetName();
    // Other names break at their first blank, so "Anna of York" becomes "Anna" over "of York"; a
    // VIP's name stays on one line.
    if (!m_pc->IsVIP())
        if (const size_t blank = name.find(u' '); blank != std::u16string::npos)
            name[blank] = u'\n';
    return name;
}

// Besides drawing, it runs the flash and exchanges the amulet and guard buttons, so these do not
// change while the portrait is not drawn.
void TFWidgetPortrait::Draw()
{
    const bool flashing = m_flashRequested != 0;
    // The request lasts for one drawing and has to be made again for each frame; a frame without
    // it sets the count back to 0.
    m_flashRequested = 0;
    m_flashFrames = flashing ? static_cast<u16>(m_flashFrames + 1) : 0;
    // The portrait is left out in every second group of five: frames 1 to 4 are drawn, 5 to 9
    // skipped, 10 to 14 drawn.
    if (flashing && m_flashFrames / 5 % 2 == 1)
        return;
    VXWidgetContainer::Draw();
    if (!IsActive())
        return;
    if (m_outOfAction)
    {
        if (!m_pc || !m_pc->IsKnockedOut())
            return;
        // A guard that arrives or leaves swaps the amulet for the guard's button, or back.
        const bool guarded = GuardingElement() != nullptr;
        // Whether the guard's button is enabled also records which of the two is showing, so the
        // exchange runs once per change and not in every frame.
        if (guarded && !m_guard.IsEnabled())
        {
            m_amulet.SetEnabled(false);
            HideWidget(&m_amulet);
            m_guard.SetEnabled(true);
            m_guard.GetRenderer().RemoveCycle(1);
            ShowWidget(&m_guard);
        }
        else if (!guarded && m_guard.IsEnabled())
        {
            m_amulet.SetEnabled(true);
            ShowWidget(&m_amulet);
            m_guard.SetEnabled(false);
            HideWidget(&m_guard);
        }
        return;
    }
    const std::u16string name = GetNameText();
    if (!name.empty() && m_nameFont)
        DrawName(name);
    if (m_expanded)
        DrawCounters();
    DrawFightIndicator();
}

// Draws the shadow first, one pixel right and down, so that the text covers it. The name font must
// exist; Draw and DrawCounters check that before calling.
void TFWidgetPortrait::DrawText(const std::u16string& text, const VXGeoBoundingBox2D& box, u16 reduction)
{
    VXTextLayout layout;
    if (m_shadowFont)
    {
        const VXGeoVector2D one(1, 1);
        layout.DrawText(m_shadowFont.get(), text, VXGeoBoundingBox2D(box.min + one, box.max + one), VXTEXT_CENTER,
                        reduction, true);
    }
    layout.DrawText(m_nameFont.get(), text, box, VXTEXT_CENTER, reduction, true);
}

void TFWidgetPortrait::DrawCounters()
{
    if (!m_nameFont)
        return;
    const VXGeoBoundingBox2D& bar = m_expandedBoxes[kBarBox];
    const float y1 = bar.min.y + 8, y2 = bar.max.y + 4;
    const u32 count = m_noThirdAction ? 2 : 3;
    for (u32 i = 0; i < count; ++i)
    {
        // 0xFFFF stands for no counter; 0 is a number and is drawn.
        if (m_counters[i] == 0xFFFF)
            continue;
        const VXGeoBoundingBox2D& button = m_expandedBoxes[3 + i];
        float x1 = button.min.x, x2 = button.max.x;
        // The outer buttons lose 8 pixels at the portrait's edge. With three buttons of 40, 32 and
        // 40 each number is then centred in a box 32 wide; with two, in one 48 wide.
        if (i == 0)
            x1 += 8;
        if (i == count - 1)
            x2 -= 8;
        const std::string number = std::to_string(m_counters[i]);
        DrawText(std::u16string(number.begin(), number.end()), VXGeoBoundingBox2D(x1, y1, x2, y2), 0);
    }
}

void TFWidgetPortrait::DrawFightIndicator()
{
    if (!m_pc || !m_pc->GetOpponent())
        return;
    // Steady while the PC is in sight, blinking while its sprite shows no frame.
    m_fight.GetRenderer().SetCycle(0, 0, m_pc->drawn ? 0 : 255, 10);
    // Drawn directly, because it is no child, and after the container, so it lies over the
    // picture.
    m_fight.Draw();
}

void TFWidgetPortrait::DrawName(const std::u16string& name)
{
    const VXGeoBoundingBox2D box(m_nameOrigin, m_nameOrigin + VXGeoVector2D(60, 40));
    DrawText(name, box, m_nameFont->IsBitmapFont() ? 5 : 0);
}

namespace
{

bool PortraitFailed(VXFile& archive)
{
    return TFSaveFields(archive).Failed("TFWidgetPortrait signature");
}

// The bytes of the record after the class signature, by archive version.
u32 PortraitRecordBytes(u32 version)
{
    // Has to match what Serialize reads after the signature, field by field: three counters of 2
    // bytes, the flags of 1, the gauge of 4, then the slot icons and running states. With every
    // versioned part included it comes to 56. A new field needs its bytes added here under the
    // same version test.
    return 6 + 1 + (version >= ArchivePortraitInPartyBar ? 1 : 0) + 1 + 1 + 4 + 1 +
           3 * (4 + (version >= ArchivePortraitSlotDouble ? 1 : 0)) +
           (version >= ArchiveFallStepAndPortraitStates ? 3 * (1 + 2 + 2) + 2 + 2 + 4 + 1 + 2 : 0);
}

} // namespace

// Reads and writes through the same calls, so their order is the file format. A false return can
// leave the portrait partly loaded, as the counters and two flags go straight into the members.
bool TFWidgetPortrait::Serialize(VXFile* archive)
{
    if (!archive)
        return false;
    VXFile& file = *archive;
    const u32 version = file.GetVersion();
    // A damaged savegame must not end the program in the signature check.
    if (file.IsReading() && !PeekClassSignature(file, "TFWidgetPortrait", PortraitRecordBytes(version)))
        return TFSaveFields::Refuse("TFWidgetPortrait signature", "no portrait record");
    if (!SerializeClassSignature(file, "TFWidgetPortrait"))
        return PortraitFailed(file);
    // The counters are the script's numbers over the portrait (0xFFFF none).
    TFSaveFields f(file);
    for (u16& counter : m_counters)
        if (!f.Plain("TFWidgetPortrait counters", counter))
            return false;
    if (!f.Flag("TFWidgetPortrait noThirdAction", m_noThirdAction))
        return false;
    if (version >= ArchivePortraitInPartyBar && !f.Flag("TFWidgetPortrait inPartyBar", inPartyBar))
        return false;
    // These go through local copies because reading them has to run the methods that build the
    // look; setting the members alone would leave the widgets where they were.
    u8 outOfAction = m_outOfAction, expanded = m_expanded, trumpet = m_trumpet.IsEnabled() ? 1 : 0;
    float gauge = m_gauge.GetRenderer().value;
    if (!f.Flag("TFWidgetPortrait outOfAction", outOfAction) ||
        !f.Flag("TFWidgetPortrait expanded", expanded) || !f.Coordinate("TFWidgetPortrait gauge", gauge) ||
        !f.Flag("TFWidgetPortrait trumpet", trumpet))
        return false;
    if (file.IsReading())
    {
        // Set before the look is rebuilt. For a knocked-out PC EnterOutOfAction then replaces this
        // value with the PC's health.
        m_gauge.GetRenderer().value = gauge;
        m_trumpet.SetEnabled(trumpet != 0);
        // The saved look is laid over the collapsed one, the look a PC has when it goes out of
        // action (its knock-out or its end deselects it first): the out-of-action look moves only
        // the gauge and the strip, so the slot icons would otherwise stay where the game before
        // the load had them, 35 pixels higher when its PC was selected then.
        m_outOfAction = 0;
        HideButtons();
        if (outOfAction)
            EnterOutOfAction();
        else
            LeaveOutOfAction();
        // Comes last because both branches above end with m_expanded at 0.
        if (expanded)
            ShowButtons();
        else
            HideButtons();
    }
    for (u32 i = 0; i < 3; ++i)
    {
        u32 icon = static_cast<u32>(GetSlotIcon(i));
        u8 twin = GetSlotDouble(static_cast<u16>(i));
        if (!f.Plain("TFWidgetPortrait slot icon", icon))
            return false;
        // Writing includes the double flag whatever the version; reading skips it in files that
        // lack it, and it then counts as 0.
        if ((!file.IsReading() || version >= ArchivePortraitSlotDouble) &&
            !f.Plain("TFWidgetPortrait slot double", twin))
            return false;
        if (file.IsReading())
        {
            // An icon must name a picture of the titbit icons; anything else shows none.
            VXResourceManager* resources = VXResourceManager::GetInstance();
            const bool known = static_cast<i32>(icon) == -1 ||
                               (resources && icon < resources->GetPictureCount(TFUIRendererShiftingTitbit::kTitbitIcons));
            if (!known)
                ReportError(0, "TFWidgetPortrait", __LINE__, "Slot icon %u names no titbit", static_cast<unsigned>(icon));
            SetSlotTitbit(static_cast<u16>(i), known ? static_cast<i32>(icon) : -1,
                          version >= ArchivePortraitSlotDouble ? twin : 0);
        }
    }
    // Older files keep the flash and targeted click the window had; their icons show unmarked.
    if (version < ArchiveFallStepAndPortraitStates)
    {
        // The older record has no marks, so any icon still marked from the running game gets its
        // normal picture back.
        if (file.IsReading())
            RestoreSlotIcons();
        return true;
    }
    return SerializeRunningStates(file);
}

// Reads everything into local copies, checks them and then changes the portrait, so refused data
// leaves these states as they were.
bool TFWidgetPortrait::SerializeRunningStates(VXFile& file)
{
    TFSaveFields f(file);
    u8 marked[3] = {m_marked[0], m_marked[1], m_marked[2]};
    u16 blinkCount[3] = {m_blinkCount[0], m_blinkCount[1], m_blinkCount[2]};
    u16 blinkTimer[3] = {m_blinkTimer[0], m_blinkTimer[1], m_blinkTimer[2]};
    u16 flashFrames = m_flashFrames, guard = m_doubleClickGuard, slotValue = m_slotValue;
    u8 slotRecording = m_slotRecording;
    // The target by its handle, which the element's saved serial keeps; one gone is none.
    TFEngine* engine = TFEngine::GetInstance();
    // A handle whose element is gone is written as 0. When reading, the start value is overwritten
    // by the one in the file.
    u32 target = !file.IsReading() && engine && engine->ElementFromHandle(m_targetActor) ? m_targetActor : 0;
    // Each value as the portrait's own steps leave it: a blink of six phases of five frames, a
    // double click awaited for five frames after a targeted click on a character still there.
    for (u8& mark : marked)
        if (!f.Flag("TFWidgetPortrait marked", mark))
            return false;
    for (u16& count : blinkCount)
        if (!f.Range("TFWidgetPortrait blinkCount", count, u16(0), u16(6)))
            return false;
    for (u16& timer : blinkTimer)
        if (!f.Range("TFWidgetPortrait blinkTimer", timer, u16(0), u16(5)))
            return false;
    if (!f.Plain("TFWidgetPortrait flashFrames", flashFrames) ||
        !f.Range("TFWidgetPortrait doubleClickGuard", guard, u16(0), u16(5)) ||
        !f.Plain("TFWidgetPortrait targetActor", target) ||
        !f.Flag("TFWidgetPortrait slotRecording", slotRecording) ||
        !f.Plain("TFWidgetPortrait slotValue", slotValue))
        return false;
    if (!file.IsReading())
        return true;
    // UpdateBlinking leaves count and timer both zero or both above it. A count of 0 with a timer
    // of 5 would enable the icon again on every update, since the timer would not run down.
    for (u32 i = 0; i < 3; ++i)
        if ((blinkCount[i] == 0) != (blinkTimer[i] == 0))
            return TFSaveFields::Refuse("TFWidgetPortrait blinkTimer",
                                        "a slot icon's blinking that no blink leaves");
    // A double click on the portrait would act on this target, so it must be a character that
    // exists after loading; 0 means none.
    if (target != 0 && !(engine && dynamic_cast<TFElementActor*>(engine->ElementFromHandle(target))))
        return TFSaveFields::Refuse("TFWidgetPortrait targetActor", "a targeted click on no character");
    // A marked icon shows its running picture: the swap that marks it makes the alternate again.
    for (u16 i = 0; i < 3; ++i)
        if ((m_marked[i] != 0) != (marked[i] != 0))
            SwapSlotResource(i);
    // Runs after all checks have passed. Each icon's titbit visibility is derived from its blink
    // count and not stored: 6 or 0 shows it, 5 hides it.
    for (u32 i = 0; i < 3; ++i)
    {
        m_blinkCount[i] = blinkCount[i];
        m_blinkTimer[i] = blinkTimer[i];
        // The titbit shows in the even phases of a blink, as the phase's first frame set it.
        m_slotButtons[i].GetRenderer().showTitbit = blinkCount[i] % 2 == 0 ? 1 : 0;
    }
    m_flashFrames = flashFrames;
    m_doubleClickGuard = guard;
    m_targetActor = target;
    m_slotRecording = slotRecording;
    m_slotValue = slotValue;
    return true;
}

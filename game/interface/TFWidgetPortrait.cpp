#include "game/interface/TFWidgetPortrait.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/TFFontManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXFont.h"
#include "VXLibNG/VXSerialize.h"
#include "VXLibNG/VXTextLayout.h"
#include "VXLibNG/VXWidgetMouse.h"
#include "game/campaign/TFCharacterProfile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFPCStatus.h"
#include "game/engine/TFEngine.h"
#include "game/interface/TFPartyBar.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFMessenger.h"

namespace
{

constexpr u16 kPortraitDoubleClick = VXMOUSE_LEFT_DOUBLE_CLICK;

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
    m_nameFont.reset(TFFontManager::Instance().GetFont("PCPortrait"));
    m_shadowFont.reset(TFFontManager::Instance().GetFont("Background"));
    if (!m_nameFont)
        ReportError(0, "TFWidgetPortrait", __LINE__, "Font '%s' not found", "PCPortrait");
    for (VXFont* font : {m_nameFont.get(), m_shadowFont.get()})
        if (font)
            font->Attach(&m_sprite, 0);
    AddWidget(&m_picture);
    AddWidget(&m_bar);
    AddWidget(&m_gauge);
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
    m_sprite.SetTargetSurface(surface);
}

bool TFWidgetPortrait::SetGaugeResources(u32 full, u32 empty, u32 bar)
{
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

void TFWidgetPortrait::SetGauge(u16 value, u16 maximum)
{
    m_gauge.GetRenderer().value = value;
    if (maximum != 0)
        m_gauge.GetRenderer().maximum = maximum;
}

bool TFWidgetPortrait::PlaceInSlot(u16 slot)
{
    const VXGeoVector2D screen = TFPlayerProfileManager::Current().graphic.resolution;
    const i32 w = static_cast<i16>(static_cast<u16>(static_cast<i32>(screen.x)));
    const i32 h = static_cast<i16>(static_cast<u16>(static_cast<i32>(screen.y)));
    const i32 s = (w - 64) / 5;
    const i32 x = static_cast<i16>(static_cast<u16>(32 + s * slot + (s - 112) / 2));
    m_expandedBoxes[kGaugeBox] = PortraitBox(x, h - 134, x + 112, h - 111);
    m_expandedBoxes[kBarBox] = PortraitBox(x, h - 26, x + 112, h - 3);
    m_expandedBoxes[kPictureBox] = PortraitBox(x, h - 111, x + 112, h - 61);
    m_collapsedBoxes[kGaugeBox] = PortraitBox(x, h - 99, x + 112, h - 76);
    m_collapsedBoxes[kBarBox] = m_expandedBoxes[kBarBox];
    m_collapsedBoxes[kPictureBox] = PortraitBox(x, h - 76, x + 112, h - 26);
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
        const i32 ge = static_cast<i32>(m_expandedBoxes[kGaugeBox].min.y);
        const i32 gc = static_cast<i32>(m_collapsedBoxes[kGaugeBox].min.y);
        m_expandedBoxes[6 + k] = PortraitBox(x + 33 * k, ge - 20, x + 33 * k + 33, ge + 13);
        m_collapsedBoxes[6 + k] = PortraitBox(x + 33 * k, gc - 20, x + 33 * k + 33, gc + 13);
    }
    const VXGeoBoundingBox2D* boxes = m_expanded ? m_expandedBoxes : m_collapsedBoxes;
    m_area = PortraitUnion(PortraitUnion(boxes[kGaugeBox], boxes[kBarBox]), boxes[kPictureBox]);
    ApplyLook(m_expanded != 0);
    m_slot = slot;
    return true;
}

void TFWidgetPortrait::ApplyLook(bool expanded)
{
    if (m_outOfAction)
    {
        m_bar.Move(m_collapsedBoxes[kBarBox].min);
        m_gauge.Move(m_collapsedBoxes[kBarBox].min - VXGeoVector2D(0, 23));
        return;
    }
    const VXGeoBoundingBox2D* boxes = expanded ? m_expandedBoxes : m_collapsedBoxes;
    m_bar.Move(boxes[kBarBox].min);
    m_gauge.Move(boxes[kGaugeBox].min);
    m_picture.Move(boxes[kPictureBox].min);
    m_nameOrigin = boxes[kPictureBox].min + VXGeoVector2D(46, 16);
}

bool TFWidgetPortrait::ShowButtons()
{
    m_expanded = 1;
    ApplyLook(true);
    return true;
}

bool TFWidgetPortrait::HideButtons()
{
    m_expanded = 0;
    if (!m_outOfAction)
        ApplyLook(false);
    return true;
}

bool TFWidgetPortrait::EnterOutOfAction()
{
    const bool knockedOut = m_pc && m_pc->IsKnockedOut();
    m_gauge.Move(m_collapsedBoxes[kBarBox].min - VXGeoVector2D(0, 23));
    m_gauge.SetEnabled(knockedOut);
    m_bar.SetEnabled(knockedOut);
    if (knockedOut)
        SetGauge(static_cast<u16>(std::max<i16>(m_pc->GetHealth(), 0)), static_cast<u16>(kWidth));
    HideWidget(&m_picture);
    m_outOfAction = 1;
    m_expanded = 0;
    ApplyLook(false);
    return true;
}

bool TFWidgetPortrait::LeaveOutOfAction()
{
    m_outOfAction = 0;
    m_expanded = 0;
    m_gauge.SetEnabled(true);
    m_bar.SetEnabled(true);
    ShowWidget(&m_picture);
    return HideButtons();
}

bool TFWidgetPortrait::IsOnPortrait(const VXGeoPoint2D& point)
{
    const VXGeoBoundingBox2D whole =
        PortraitUnion(PortraitUnion(m_gauge.GetArea(), m_picture.GetArea()), m_bar.GetArea());
    if (!whole.Contains(point))
        return false;
    if (m_gauge.GetArea().ContainsStrictly(point))
        return m_gauge.GetRenderer().IsOpaqueAt(point - m_gauge.GetArea().min);
    return true;
}

VXWidgetEvent* TFWidgetPortrait::HandleMouse(const VXWidgetMouse* mouse)
{
    if (!IsActive())
        return nullptr;
    m_event.kind = VXEVENT_WINDOW_OVER;
    m_event.next = nullptr;
    if (m_outOfAction)
    {
        if (mouse->buttons == kPortraitDoubleClick)
            return nullptr;
        return VXWidgetContainer::HandleMouse(mouse);
    }
    const bool on = IsOnPortrait(mouse->position);
    if (mouse->buttons != kPortraitDoubleClick)
    {
        VXWidgetEvent* chain = VXWidgetContainer::HandleMouse(mouse);
        if (chain && chain->kind == VXEVENT_WINDOW_OVER)
            chain = chain->next;
        for (VXWidgetEvent* e = chain; e; e = e->next)
        {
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
    if (m_pc && m_pc->IsSelectable())
        PortraitButton(BtnSelectOnlyCentred, m_pc);
    else if (TFEngine* engine = TFEngine::GetInstance(); engine && m_pc)
        engine->CentreViewOnElement(m_pc);
    return &m_event;
}

std::u16string TFWidgetPortrait::GetNameText() const
{
    if (!m_pc || !m_pc->GetPCStatus())
        return u"";
    std::u16string name = m_pc->GetPCStatus()->GetName();
    if (!m_pc->IsVIP())
        if (const size_t blank = name.find(u' '); blank != std::u16string::npos)
            name[blank] = u'\n';
    return name;
}

void TFWidgetPortrait::Draw()
{
    VXWidgetContainer::Draw();
    if (!IsActive() || m_outOfAction)
        return;
    const std::u16string name = GetNameText();
    if (name.empty() || !m_nameFont)
        return;
    const VXGeoBoundingBox2D box(m_nameOrigin, m_nameOrigin + VXGeoVector2D(60, 40));
    const u16 reduction = m_nameFont->IsBitmapFont() ? 5 : 0;
    VXTextLayout layout;
    if (m_shadowFont)
    {
        const VXGeoVector2D one(1, 1);
        layout.DrawText(m_shadowFont.get(), name, VXGeoBoundingBox2D(box.min + one, box.max + one), VXTEXT_CENTER,
                        reduction, true);
    }
    layout.DrawText(m_nameFont.get(), name, box, VXTEXT_CENTER, reduction, true);
}

namespace
{

bool PortraitFailed(VXFile& archive)
{
    ReportError(0, "TFWidgetPortrait", __LINE__, "Serialize failed reason is %s", archive.GetLastErrorText().c_str());
    return false;
}

// The bytes of the record after the class signature, by archive version.
u32 PortraitRecordBytes(u32 version)
{
    return 6 + 1 + (version >= 15 ? 1 : 0) + 1 + 1 + 4 + 1 + 3 * (4 + (version >= 43 ? 1 : 0));
}

} // namespace

bool TFWidgetPortrait::Serialize(VXFile* archive)
{
    if (!archive)
        return false;
    VXFile& file = *archive;
    const u32 version = file.GetVersion();
    // A damaged savegame must not end the program in the signature check.
    if (file.IsReading() && !PeekClassSignature(file, "TFWidgetPortrait", PortraitRecordBytes(version)))
    {
        ReportError(0, "TFWidgetPortrait", __LINE__, "Serialize failed reason is %s", "no portrait record");
        return false;
    }
    if (!SerializeClassSignature(file, "TFWidgetPortrait"))
        return PortraitFailed(file);
    auto io = [&file](void* data, u32 size) { return file.Serialize(data, size) == VXFILE_OK; };
    if (!io(m_counters, sizeof m_counters) || !io(&m_noThirdAction, 1))
        return PortraitFailed(file);
    if (version >= 15 && !io(&inPartyBar, 1))
        return PortraitFailed(file);
    u8 outOfAction = m_outOfAction, expanded = m_expanded, trumpet = m_trumpetEnabled;
    float gauge = m_gauge.GetRenderer().value;
    if (!io(&outOfAction, 1) || !io(&expanded, 1) || !io(&gauge, 4) || !io(&trumpet, 1))
        return PortraitFailed(file);
    if (file.IsReading())
    {
        m_gauge.GetRenderer().value = gauge;
        m_trumpetEnabled = trumpet ? 1 : 0;
        if (outOfAction)
            EnterOutOfAction();
        else
            LeaveOutOfAction();
        if (expanded)
            ShowButtons();
        else
            HideButtons();
    }
    for (u32 i = 0; i < 3; ++i)
    {
        u32 icon = static_cast<u32>(m_slotIcons[i]);
        u8 twin = m_slotDoubles[i];
        if (!io(&icon, 4))
            return PortraitFailed(file);
        if ((!file.IsReading() || version >= 43) && !io(&twin, 1))
            return PortraitFailed(file);
        if (file.IsReading())
        {
            // Level titbits are not part of the game yet: no saved icon names one of them.
            m_slotIcons[i] = -1;
            m_slotDoubles[i] = version >= 43 ? twin : 0;
            if (static_cast<i32>(icon) != -1)
                ReportError(0, "TFWidgetPortrait", __LINE__, "Slot icon %u names no titbit", static_cast<unsigned>(icon));
        }
    }
    return true;
}

/*
 * Runs a one-line text field as a state machine over m_mousePhase. HandleMouse takes it from idle
 * through over and pressed to editing or, for a field in a ring, to selected. While it edits,
 * HandleEditing passes keys to m_model, and m_text receives the result when EndEditing runs.
 * GetState turns the phase into the picture that Draw and Update work with. Starting to edit
 * switches off the focus owner's keys, and a later HandleMouse switches them on again.
 */
#include "VXLibNG/VXWidgetInputField.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFocusOwner.h"
#include "VXLibNG/VXInput.h"
#include "VXLibNG/VXKeyboardState.h"
#include "VXLibNG/VXMouseCursor.h"
#include "VXLibNG/VXSoundSeam.h"
#include "VXLibNG/VXWidgetManager.h"
#include "VXLibNG/VXWidgetMouse.h"
#include "platform/KeyCodes.h"

namespace
{

// The text sits 10 pixels in from the field's top-left corner, one line high; the caret picture
// stands a little left of and above the caret's place.
const VXGeoBoundingBox2D kTextBox(10, 10, 403, 20);
const VXGeoVector2D kCaretOffset(-1, -5);

} // namespace

VXWidgetInputField::VXWidgetInputField()
{
    // Return reports the end of editing and a click in one frame. RaiseEvent refills m_event each
    // time, so the click needs a record of its own.
    m_secondEvent.kind = VXEVENT_CLICK;
    m_secondEvent.sender = this;
    m_sounds.entries[VXEVENT_OVER] = 1;
    m_sounds.entries[VXEVENT_CLICK] = 0;
}

bool VXWidgetInputField::Create(const VXGeoPoint2D& position, VXFont* font)
{
    // An empty box that gives only the position. The size comes from the picture, so m_area is
    // read back from the renderer after the resource is set.
    const VXGeoBoundingBox2D box(position, position);
    VXWidget::Create(u"", box, 0);
    m_renderer.SetArea(box);
    m_renderer.SetResource(kResource);
    m_renderer.SetId(0);
    m_renderer.SetText(u"");
    m_area = m_renderer.GetArea();
    m_model.SetFonts(font, font);
    m_renderer.SetTextModel(&m_model);
    m_renderer.SetTextBox(kTextBox);
    m_renderer.SetCaretOffset(kCaretOffset);
    return true;
}

void VXWidgetInputField::SetText(const std::u16string& text)
{
    m_renderer.Invalidate();
    // Both copies are set: typing changes only the model, while GetText returns m_text.
    m_text = text;
    m_model.SetText(text);
}

void VXWidgetInputField::SetInfoText(const std::u16string& text)
{
    m_renderer.Invalidate();
    m_renderer.SetInfoText(text);
}

u32 VXWidgetInputField::GetState()
{
    if (!m_enabled)
        return 0;
    switch (m_mousePhase)
    {
    case kIdle:
        return m_showIdlePicture ? 1 : 255;
    case kOver:
        return 2;
    case kSelected:
    case kEditing:
        return 3;
    case kPressed:
        return 4;
    // A phase this field does not use, such as 3, gives 255, which Draw takes as nothing to draw.
    default:
        return 255;
    }
}

void VXWidgetInputField::Draw()
{
    const u32 state = GetState();
    if (state == 255)
        return;
    m_renderer.SetTextShown(m_enabled != 0);
    m_renderer.Draw(state);
}

VXWidgetDirtyRecord* VXWidgetInputField::Update(u32 frame)
{
    m_renderer.SetFrame(frame);
    m_dirty.box = m_renderer.GetArea();
    m_dirty.widget = this;
    m_dirty.next = nullptr;
    // Even and odd frames keep separate last values, so a change is reported in one frame of each.
    // A letter typed before frame 10 gives a full draw in frames 10 and 11; from frame 12 on the
    // state alone decides.
    const u32 parity = frame & 1;
    const u32 caret = m_model.GetCaretOffset();
    // The characters themselves are not compared, so a new text of equal length goes unnoticed
    // here; SetText invalidates the renderer itself.
    if (m_model.GetMode() == m_lastMode[parity] && caret == m_lastCaretOffset[parity] &&
        m_model.GetLength() == m_lastLength[parity])
        m_dirty.change = GetStateChange(GetState());
    else
    {
        // The text or the caret moved: the whole field is drawn again.
        m_dirty.change = VXCHANGE_DRAW;
        m_lastMode[parity] = m_model.GetMode();
        m_lastCaretOffset[parity] = caret;
        m_lastLength[parity] = m_model.GetLength();
    }
    return &m_dirty;
}

bool VXWidgetInputField::Move(const VXGeoPoint2D& point)
{
    VXWidget::Move(point);
    // The renderer keeps its own area and has to move too. Reading it back, as in Create, keeps
    // hits and drawing on the same rectangle.
    m_renderer.SetArea(VXGeoBoundingBox2D(point, point));
    m_area = m_renderer.GetArea();
    return true;
}

bool VXWidgetInputField::IsHit(const VXGeoPoint2D& point)
{
    return m_area.ContainsStrictly(point) && m_renderer.IsOpaqueAt(point - m_area.min);
}

bool VXWidgetInputField::SetEnabled(bool enabled)
{
    m_enabled = enabled ? 1 : 0;
    return true;
}

void VXWidgetInputField::StartEditing(VXWidgetManager* manager)
{
    // Going on would take a new undo copy of the half-edited text, and Escape could no longer
    // bring back the old one.
    if (m_mousePhase == kEditing)
        return;
    if (manager)
        manager->SetCapturedWidget(this);
    m_mousePhase = kEditing;
    m_model.UpdateString();
    m_model.SetModeAndGoToEnd(1);
    m_renderer.Invalidate();
    // Nothing in EndEditing or Deselect undoes this; HandleMouse does, once it finds the phase no
    // longer editing.
    if (m_focusOwner)
    {
        m_focusOwner->EnableKeys(false);
        m_focusOwner->EnableKeyMap(false);
    }
}

void VXWidgetInputField::EndEditing(VXWidgetManager* manager)
{
    m_mousePhase = kIdle;
    m_model.SetModeAndGoToEnd(0);
    m_renderer.Invalidate();
    // Escape has restored the model's text before this point, so the same copy serves both keeping
    // and discarding the input.
    m_text = m_model.GetText();
    if (manager)
    {
        // Another widget's capture is left alone, but the window capture is cleared whoever holds
        // it.
        if (manager->GetCapturedWidget() == this)
            manager->SetCapturedWidget(nullptr);
        manager->SetCapturedWindow(nullptr);
    }
}

VXWidgetEvent* VXWidgetInputField::TakeFocus(bool focus)
{
    VXWidgetManager* manager = m_focusOwner ? m_focusOwner->GetWidgetManager() : nullptr;
    // Losing the focus matters only while editing; without the phase test it would also reset a
    // selected slot to idle.
    if (focus)
        StartEditing(manager);
    else if (m_mousePhase == kEditing)
        EndEditing(manager);
    // No event for either change: EDIT_END is raised only when the field's own input ends editing.
    return nullptr;
}

void VXWidgetInputField::Deselect()
{
    // A slot that is merely under the mouse or pressed keeps its phase.
    if (m_mousePhase == kSelected || m_mousePhase == kEditing)
    {
        m_model.SetModeAndGoToEnd(0);
        m_mousePhase = kIdle;
        m_renderer.Invalidate();
    }
}

void VXWidgetInputField::Select()
{
    m_mousePhase = kSelected;
    m_renderer.Invalidate();
    // In a ring A, B, C, selecting B visits C, then A, and stops on reaching B. The links must
    // lead back to this field or end in null, or the walk would not finish.
    for (VXWidgetInputField* other = m_nextInGroup; other && other != this; other = other->m_nextInGroup)
        other->Deselect();
}

VXWidgetEvent* VXWidgetInputField::FinishEditing(const VXWidgetMouse* mouse)
{
    EndEditing(mouse->manager);
    return RaiseEvent(VXEVENT_EDIT_END);
}

VXWidgetEvent* VXWidgetInputField::HandleMouse(const VXWidgetMouse* mouse)
{
    VXWidgetEvent* event = nullptr;
    const bool held = (mouse->buttons & VXMOUSE_LEFT_HELD) != 0;
    const bool click = (mouse->buttons & VXMOUSE_LEFT_CLICK) != 0;
    // A disabled field skips the phases but still reaches the sound and focus calls below.
    if (m_enabled && m_mousePhase <= kEditing)
    {
        const bool on = IsHit(mouse->position);
        switch (m_mousePhase)
        {
        case kIdle:
            // The button must be up on entry, so a press begun elsewhere and dragged onto the
            // field does not press it. OVER is raised once on entering, not in each frame as the
            // push button does.
            if (on && !held)
            {
                m_mousePhase = kOver;
                event = RaiseEvent(VXEVENT_OVER);
            }
            break;
        case kOver:
        case kSelected:
            // A selected slot can be pressed again, but unlike kOver it does not fall back to idle
            // when the mouse moves away.
            if (on && held)
            {
                m_mousePhase = kPressed;
                if (mouse->manager)
                    mouse->manager->SetCapturedWidget(this);
            }
            else if (!on && !held && m_mousePhase == kOver)
            {
                m_mousePhase = kIdle;
                if (mouse->manager)
                {
                    mouse->manager->SetCapturedWidget(nullptr);
                    mouse->manager->SetCapturedWindow(nullptr);
                }
            }
            break;
        case kPressed:
            // Sliding off cancels the press. With the button still held, sliding back on presses
            // again through kOver; once it is up outside, kOver goes to idle and drops the
            // captures.
            if (!on)
            {
                m_mousePhase = kOver;
                if (click && mouse->manager)
                {
                    mouse->manager->SetCapturedWidget(nullptr);
                    mouse->manager->SetCapturedWindow(nullptr);
                }
            }
            else if (click)
            {
                if (m_nextInGroup)
                {
                    // A slot of a list: the click selects it; editing starts only from its owner.
                    if (mouse->manager)
                    {
                        mouse->manager->SetCapturedWidget(nullptr);
                        mouse->manager->SetCapturedWindow(nullptr);
                    }
                    Select();
                }
                else
                {
                    // No manager is passed because the press has already captured the field, and
                    // that capture stays while it edits.
                    StartEditing(nullptr);
                    event = RaiseEvent(VXEVENT_EDIT_START);
                }
            }
            break;
        case kEditing:
            event = HandleEditing(mouse);
            break;
        default:
            break;
        }
    }
    VXSoundSeam::Get().PlayWidgetSound(m_sounds, event, m_mousePhase, false);
    // Repeated in each call outside editing, so whichever way editing ended, the keys come back
    // with the next HandleMouse.
    if (m_focusOwner && m_mousePhase != kEditing)
    {
        m_focusOwner->EnableKeys(true);
        m_focusOwner->EnableKeyMap(true);
    }
    return event;
}

VXWidgetEvent* VXWidgetInputField::HandleEditing(const VXWidgetMouse* mouse)
{
    // Pressing outside the field ends editing before any key of the frame.
    if ((mouse->buttons & VXMOUSE_LEFT_HELD) && !IsHit(mouse->position))
        return FinishEditing(mouse);
    if (!mouse->keys)
        return nullptr;
    const VXKeyboardState& keys = *mouse->keys;
    // Several keys may act in one frame, but they refill the same record: the caller sees one
    // EDIT_CHANGE, not one for each key.
    VXWidgetEvent* event = nullptr;
    for (u32 code = 0; code < 256; ++code)
    {
        const u32 state = keys.GetKeyState(code);
        // Only the low seven bits choose the virtual key: code 200 is looked up as 72. The
        // character conversion below gets the full code.
        const u32 key = VXInput::KeyToVirtualKey(code & 0x7F);
        // Return and Escape act when the key comes up, not when it goes down. Either one ends the
        // scan, so higher codes of the same frame are dropped. Return on an empty text does
        // nothing.
        if (state == VXKEY_IDLE && keys.HasKeyChanged(code))
        {
            if (key == VirtualKey::Return && m_model.GetLength() != 0)
            {
                event = FinishEditing(mouse);
                m_secondEvent.next = nullptr;
                // The caller gets EDIT_END first, then the click.
                event->next = &m_secondEvent;
                return event;
            }
            if (key == VirtualKey::Escape)
            {
                // Restored first, because FinishEditing copies the model's text into m_text.
                m_model.RestoreString();
                return FinishEditing(mouse);
            }
            continue;
        }
        const u32 repeat = keys.GetRepeatState(code);
        // A held key stays down frame after frame; the repeat state picks the frames in which it
        // acts, or it would type in each of them.
        if (state != VXKEY_DOWN || (repeat != VXKEY_REPEAT_UP && repeat != VXKEY_REPEAT_NOW))
            continue;
        switch (key)
        {
        case VirtualKey::Back:
            m_model.DeleteAt(-1);
            event = RaiseEvent(VXEVENT_EDIT_CHANGE);
            break;
        case VirtualKey::Delete:
            // Backspace passes -1 instead of an index; Delete passes one more than the caret
            // index, so 4 for index 3. EDIT_CHANGE follows whether or not the model had something
            // to delete.
            m_model.DeleteAt(m_model.GetCaretIndex() + 1);
            event = RaiseEvent(VXEVENT_EDIT_CHANGE);
            break;
        case VirtualKey::End:
            m_model.MoveCaret(VXInputFieldText::kEnd);
            event = RaiseEvent(VXEVENT_EDIT_CHANGE);
            break;
        case VirtualKey::Home:
            m_model.MoveCaret(VXInputFieldText::kStart);
            event = RaiseEvent(VXEVENT_EDIT_CHANGE);
            break;
        case VirtualKey::Left:
            m_model.MoveCaret(VXInputFieldText::kLeft);
            event = RaiseEvent(VXEVENT_EDIT_CHANGE);
            break;
        case VirtualKey::Right:
            m_model.MoveCaret(VXInputFieldText::kRight);
            event = RaiseEvent(VXEVENT_EDIT_CHANGE);
            break;
        // Listed so that they do not fall into the character conversion below.
        case VirtualKey::Tab:
        case VirtualKey::Return:
        case VirtualKey::Escape:
        case VirtualKey::Up:
        case VirtualKey::Down:
            break;
        default:
        {
            // Shift, Control and Alt as the previous key buffer held them when the key went down.
            char16_t text[2] = {};
            const i32 count = VXInput::KeyToCharWithModifiers(code, text, keys.GetPreviousBuffer(), 2);
            // A count below 2 is taken as no character, like a zero first unit. Such a key is
            // reported and dropped, and the scan goes on with the next code.
            const u32 character = count >= 2 ? text[0] : 0;
            if (character == 0)
            {
                ReportError(0, __FILE__, __LINE__, "No conversion for the scan code %i\n", static_cast<int>(code));
                break;
            }
            m_model.InsertChar(static_cast<u16>(character));
            m_renderer.Invalidate();
            event = RaiseEvent(VXEVENT_EDIT_CHANGE);
            break;
        }
        }
    }
    return event;
}

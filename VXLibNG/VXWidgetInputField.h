#pragma once

#include "VXLibNG/VXFocusable.h"
#include "VXLibNG/VXInputFieldText.h"
#include "VXLibNG/VXUIRendererInputField.h"
#include "VXLibNG/VXWidgetRendered.h"
#include "VXLibNG/VXWidgetSoundTable.h"

class VXFont;
class VXWidgetManager;

// The one-line text entry of the menus. A click on the field starts editing; while it edits the
// field holds the mouse capture and takes every key: printable keys type through the keyboard
// layout, Backspace, Delete, Home, End and the arrows edit, Return (with a text) and Escape (which
// restores the text) end editing, as does pressing the left button outside the field.
//
// Fields linked into a ring (SetNextInGroup) are the slots of a list: a click selects the slot
// (phase 2, picture 3) and takes the selection from the others; they edit only when their owner
// starts editing (StartEditing). A second text can stand right-aligned in the field.
class VXWidgetInputField : public VXWidgetRendered<VXUIRendererInputField>, public VXFocusable
{
public:
    // Mouse phases.
    static constexpr u32 kIdle = 0;
    static constexpr u32 kOver = 1;
    static constexpr u32 kSelected = 2;
    static constexpr u32 kPressed = 4;
    static constexpr u32 kEditing = 13;
    // Pictures: 0 disabled, 1 idle, 2 over, 3 editing or selected, 4 pressed, 5 the caret.
    static constexpr u32 kResource = 191;
    static constexpr u32 kSoundGroup = 42;

    VXWidgetInputField();

    // At the position, sized by picture resource 191, typing in the font (the menus' "EditField").
    bool Create(const VXGeoPoint2D& position, VXFont* font);
    void SetText(const std::u16string& text) override;
    u32 GetState() override;
    void Draw() override;
    VXWidgetDirtyRecord* Update(u32 frame) override;
    bool Move(const VXGeoPoint2D& point) override;
    VXWidgetEvent* HandleMouse(const VXWidgetMouse* mouse) override;
    // Strictly inside the area and on an opaque pixel of the background.
    bool IsHit(const VXGeoPoint2D& point);
    bool SetEnabled(bool enabled);

    VXWidget* GetWidget() override { return this; }
    // Focus given: editing starts, the focus manager's widget manager capturing the field. Focus
    // taken: editing ends, the text kept.
    VXWidgetEvent* TakeFocus(bool focus) override;

    // Editing starts (the undo copy taken, the caret at the end) with the manager capturing the
    // field; nothing while it already edits.
    void StartEditing(VXWidgetManager* manager);
    // Editing ends, the text kept, the captures of the manager (may be null) cleared.
    void EndEditing(VXWidgetManager* manager);
    // Selected (phase 2); every other member of the ring that was selected or editing leaves it.
    void Select();
    // Out of the selection (and of editing, without touching the captures).
    void Deselect();
    void SetNextInGroup(VXWidgetInputField* next) { m_nextInGroup = next; }
    VXWidgetInputField* GetNextInGroup() const { return m_nextInGroup; }
    void SetInfoText(const std::u16string& text);

    VXInputFieldText& GetTextModel() { return m_model; }
    bool IsEditing() const { return m_mousePhase == kEditing; }
    VXWidgetSoundTable& GetSounds() { return m_sounds; }

private:
    // The rendered widget's form of Create is not this field's: it stays out of reach.
    using VXWidgetRendered<VXUIRendererInputField>::Create;
    VXWidgetEvent* HandleEditing(const VXWidgetMouse* mouse);
    // Ends editing from the field's own input: kind 9 raised.
    VXWidgetEvent* FinishEditing(const VXWidgetMouse* mouse);

    VXInputFieldText m_model;
    VXWidgetEvent m_secondEvent;
    u32 m_lastCaretOffset[2] = {0, 0};
    u8 m_lastMode[2] = {0, 0};
    u32 m_lastLength[2] = {0, 0};
    VXWidgetSoundTable m_sounds{kSoundGroup};
    VXWidgetInputField* m_nextInGroup = nullptr;
};

#pragma once

#include "VXLibNG/VXAnimatedSprite.h"
#include "VXLibNG/VXWidgetContainer.h"
#include "game/interface/VXWidgetButtonBlend.h"
#include "game/interface/VXWidgetPicture.h"
#include "game/menus/TFWidgetMenuText.h"

#include <memory>
#include <string>

class VXFont;
class VXWidget;

// The confirmation box of the running game's mission buttons: it grows out of its button into the
// middle of the screen, then becomes a yes/no question with the same picture and text. Yes sends
// the game its command; no lets the box shrink back into the button. A window of the game's own
// widget manager, which draws its growing and shrinking itself.
class TFMenuMissionState : public VXWidgetContainer
{
public:
    static constexpr u32 kPicture = 237;

    TFMenuMissionState();
    ~TFMenuMissionState() override;

    bool Initialize();
    void SetText(const std::u16string& text) { m_text.SetText(text); }
    void SetCommand(u32 code) { m_command = code; }
    // Which of the game's mission buttons the box belongs to, and that button.
    void SetButton(bool buttonA, VXWidget* anchor);
    // Starts growing (true) or shrinking.
    void Show(bool opening);
    // An opened box goes on from `step`, growing or shrinking (a loaded game's box as it was saved).
    void Resume(float step, bool growing);
    void Draw() override;

    bool IsAnimating() const { return m_animating != 0; }
    bool IsShowing() const { return m_showing != 0; }
    float GetStep() const { return m_t; }
    u32 GetCommand() const { return m_command; }
    bool UsesButtonA() const { return m_usesButtonA != 0; }
    const VXGeoBoundingBox2D& GetTargetBox() const { return m_target; }
    // The box as last drawn while it grew or shrank.
    const VXGeoBoundingBox2D& GetDrawnBox() const { return m_drawn; }
    const std::u16string& GetQuestionText() const { return m_text.GetText(); }

private:
    // The question: yes sends the command, no starts the shrinking.
    void Ask();
    void EnableMissionButton(bool enabled);

    VXSurfaceId m_surface = 0;
    VXGeoVector2D m_pictureSize;
    u32 m_command = 0;
    u8 m_usesButtonA = 1;
    VXWidget* m_anchor = nullptr;
    u8 m_animating = 0;
    u8 m_showing = 0;
    float m_t = 1.0f;
    VXGeoBoundingBox2D m_target;
    VXGeoBoundingBox2D m_drawn;
    std::unique_ptr<VXFont> m_font;
    VXAnimatedSprite m_glyphs;
    VXWidgetButtonBlend m_yes;
    VXWidgetButtonBlend m_no;
    TFWidgetMenuText m_text;
    VXWidgetPicture m_background;
};

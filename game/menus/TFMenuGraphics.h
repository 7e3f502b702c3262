#pragma once

#include "game/interface/TFWidgetButton.h"
#include "game/interface/TFWidgetMenuButton.h"
#include "game/interface/TFWidgetToggleButton.h"
#include "game/menus/TFMenuScreen.h"
#include "game/menus/TFWidgetMenuText.h"
#include "game/start/TFGraphicConfig.h"

class VXWidgetManager;

// The current player's screen resolution (one of three) and four graphic switches, edited on a
// copy that OK writes back into the profile in memory. It does not switch the display itself.
class TFMenuGraphics : public TFMenuScreen
{
public:
    static constexpr u32 kBackgroundPicture = 186;

    explicit TFMenuGraphics(TFMenuLayout* layout);
    ~TFMenuGraphics() override;

    // Builds, runs and closes the menu on a layout of its own; true when anything was clicked,
    // even when the menu was then cancelled.
    static bool Run(VXWidgetManager* caller);

    bool Initialize();
    void OnEvent(const VXWidgetEvent* event) override;
    bool IsChanged() const { return m_changed != 0; }
    const TFGraphicConfig& GetEditedConfig() const { return m_config; }

    TFWidgetMenuButton& GetOkButton() { return m_ok; }
    TFWidgetMenuButton& GetCancelButton() { return m_cancel; }
    TFWidgetToggleButton& GetResolutionButton(u32 i) { return m_resolutions[i]; }
    TFWidgetButton& GetOptionButton(u32 i) { return m_options[i]; }

private:
    void ShowConfig();
    // The configuration byte of an option button and whether the button shows it inverted.
    u8& OptionByte(u32 i);

    TFWidgetMenuText m_title;
    TFWidgetMenuText m_resolutionHeading;
    TFWidgetMenuText m_optionsHeading;
    TFWidgetMenuButton m_ok;
    TFWidgetMenuButton m_cancel;
    TFWidgetToggleButton m_resolutions[3];
    TFWidgetButton m_options[4];
    TFGraphicConfig m_config;
    u8 m_changed = 0;
};

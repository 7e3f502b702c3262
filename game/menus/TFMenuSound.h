#pragma once

#include "game/interface/TFWidgetCellBar.h"
#include "game/interface/TFWidgetMenuButton.h"
#include "game/interface/TFWidgetToggleButton.h"
#include "game/menus/TFMenuScreen.h"
#include "game/menus/TFWidgetLevelCell.h"
#include "game/menus/TFWidgetMenuText.h"
#include "game/sound/TFSoundConfig.h"

class VXWidgetManager;

// The current player's sound settings: 3D sound and quality (two choices each) and five levels
// of 0 to 9 (effects, dialogue, music and speech volumes, the remark level), edited on a copy that
// OK writes back into the profile in memory. The sound device is not touched here.
class TFMenuSound : public TFMenuScreen
{
public:
    static constexpr u32 kBackgroundPicture = 186;
    static constexpr u32 kCellPicture = 210;
    static constexpr u32 kCells = 10;
    static constexpr u32 kBars = 5;

    explicit TFMenuSound(TFMenuLayout* layout);
    ~TFMenuSound() override;

    // Builds, runs and closes the menu on a layout of its own; true when anything was clicked.
    static bool Run(VXWidgetManager* caller);

    bool Initialize();
    void OnEvent(const VXWidgetEvent* event) override;
    bool IsChanged() const { return m_changed != 0; }
    const TFSoundConfig& GetEditedConfig() const { return m_config; }

    TFWidgetMenuButton& GetOkButton() { return m_ok; }
    TFWidgetMenuButton& GetCancelButton() { return m_cancel; }
    TFWidgetToggleButton& Get3DChoice(u32 i) { return m_3d[i]; }
    TFWidgetToggleButton& GetQualityChoice(u32 i) { return m_quality[i]; }
    TFWidgetCellBar& GetBar(u32 i) { return m_bars[i]; }
    TFWidgetLevelCell* GetCell(u32 bar, u32 cell);

private:
    void ShowConfig();
    // The configuration field of a bar: effects, dialogue, music, speech, remark level.
    u16& Level(u32 bar);

    TFWidgetMenuButton m_ok;
    TFWidgetMenuButton m_cancel;
    TFWidgetToggleButton m_3d[2];
    TFWidgetToggleButton m_quality[2];
    TFWidgetCellBar m_bars[kBars];
    TFWidgetMenuText m_title;
    TFWidgetMenuText m_labels[kBars];
    TFSoundConfig m_config;
    u8 m_changed = 0;
};

#pragma once

#include "game/interface/TFWidgetMenuButton.h"
#include "game/menus/TFMenuScreen.h"
#include "game/menus/TFWidgetMenuText.h"

#include <string>

class VXSystemInfo;
class VXWidgetManager;

// The options screen of the front end and of the paused game: the machine's processor and memory,
// and the way to the graphics, sound and key settings. A new resolution is applied at once and
// the screen is built again in the new size.
class TFMenuOptions : public TFMenuScreen
{
public:
    static constexpr u32 kBackgroundPicture = 188;
    // The information text is cut to this many characters.
    static constexpr size_t kInfoCharacters = 511;

    explicit TFMenuOptions(TFMenuLayout* layout);
    ~TFMenuOptions() override;

    // Opens the menu until it is left with back; true when the graphics or the sound settings
    // were touched during any opening. The profiles are stored then.
    static bool Run(VXWidgetManager* caller);

    bool Initialize();
    void OnEvent(const VXWidgetEvent* event) override;
    bool IsChanged() const { return m_changed != 0; }

    // The two lines of machine information.
    static std::u16string GetSystemInfoText();
    static std::u16string FormatSystemInfo(const VXSystemInfo& info, u32 memoryMB);
    // Sets the display, the cursor area and a running game's views to the profile's resolution.
    static void ApplyResolution(u16 width, u16 height);
    // How many times the menu was built in this process (a rebuild after a new resolution counts).
    static u32 GetBuildCount() { return s_buildCount; }

    TFWidgetMenuButton& GetGraphicsButton() { return m_graphics; }
    TFWidgetMenuButton& GetSoundButton() { return m_sound; }
    TFWidgetMenuButton& GetKeysButton() { return m_keys; }
    TFWidgetMenuButton& GetBackButton() { return m_back; }
    const std::u16string& GetInfoText() const { return m_info.GetText(); }

private:
    void OnGraphics();
    void OnSound();

    TFWidgetMenuText m_title;
    TFWidgetMenuText m_info;
    TFWidgetMenuButton m_graphics;
    TFWidgetMenuButton m_sound;
    TFWidgetMenuButton m_keys;
    TFWidgetMenuButton m_back;
    u8 m_changed = 0;
    static u8 s_reopen;
    static u32 s_buildCount;
};

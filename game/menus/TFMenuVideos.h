#pragma once

#include "game/interface/TFWidgetMenuButton.h"
#include "game/menus/TFMenuScreen.h"
#include "game/menus/TFWidgetMenuText.h"

#include <functional>
#include <string>

class VXWidgetManager;

// The two movies watched again from the main menu: the intro always, the outro once the current
// player finished the campaign. A movie plays at 640 x 480 with the sound paused.
class TFMenuVideos : public TFMenuScreen
{
public:
    static constexpr u32 kBackgroundPicture = 188;
    static constexpr u32 kIntroPicture = 297;
    static constexpr u32 kOutroPicture = 298;

    explicit TFMenuVideos(TFMenuLayout* layout);
    ~TFMenuVideos() override;

    using Player = std::function<void(const std::string& path)>;

    static void ShowVideoMenu(VXWidgetManager* caller);
    // What plays a movie; null puts the full-screen player back (tools on a virtual clock print).
    static void SetPlayer(Player player);

    bool Initialize();
    void OnEvent(const VXWidgetEvent* event) override;
    // Plays a movie of the cinematics folder and comes back at the profile's resolution.
    void PlayVideo(const std::string& fileName);

    TFWidgetMenuButton& GetBackButton() { return m_back; }
    TFWidgetMenuButton& GetIntroButton() { return m_intro; }
    TFWidgetMenuButton& GetOutroButton() { return m_outro; }

private:
    TFWidgetMenuText m_title;
    TFWidgetMenuButton m_back;
    TFWidgetMenuButton m_intro;
    TFWidgetMenuButton m_outro;
};

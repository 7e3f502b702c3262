#pragma once

#include "game/interface/TFWidgetMenuButton.h"
#include "game/menus/TFMenuScreen.h"
#include "game/menus/TFWidgetMenuText.h"

#include <string>
#include <utility>
#include <vector>

class TFMissionStat;
class TFSaveGame;

// The pages after a mission: the text the level's script chose for a won or lost mission, on as
// many pages as it needs, then the mission's statistics. With the offer the player may restart
// from the "Restart" savegame or load another one; the choice is left as a request (code 7 and
// the savegame) that the running game carries out.
class TFMenuDebriefing : public TFMenuScreen
{
public:
    static constexpr u32 kBackground = 147;
    static constexpr u32 kNextPicture = 145;
    static constexpr u32 kRestartPicture = 278;
    static constexpr u32 kLoadPicture = 277;
    static constexpr u32 kNextTip = 332;
    static constexpr u32 kRestartTip = 336;
    static constexpr u32 kLoadTip = 10;
    static constexpr u32 kWonTitle = 24;
    static constexpr u32 kLostTitle = 25;
    static constexpr u32 kLoadRequest = 7;

    // A page of text.
    TFMenuDebriefing(TFMenuLayout* layout, const std::u16string& text, bool won, bool offer);
    // The statistics page.
    TFMenuDebriefing(TFMenuLayout* layout, const TFMissionStat* statistics, bool won, bool offer);
    ~TFMenuDebriefing() override;

    bool Initialize();
    void OnEvent(const VXWidgetEvent* event) override;
    const std::u16string& GetRemainingText() const { return m_remaining; }
    TFWidgetMenuButton& GetNextButton() { return m_next; }
    TFWidgetMenuButton& GetRestartButton() { return m_restart; }
    TFWidgetMenuButton& GetLoadButton() { return m_load; }
    const std::u16string& GetTitleText() const { return m_titleText; }
    const std::u16string& GetBodyText() const { return m_bodyText; }

    // The whole debriefing after a mission; offer shows restart and load.
    static void ShowDebriefing(u32 index, bool won, bool offer);
    static void ShowTextPages(TFMenuLayout* layout, const std::u16string& text, bool won, bool offer);
    static void ShowStatistics(TFMenuLayout* layout, const TFMissionStat* statistics, bool won, bool offer);
    static std::u16string GetDebriefingText(u32 index, bool won);
    static void ShowDebriefingList(const std::vector<u32>& indices, bool won, bool offer);
    // Every lost text, then every won text of the level (the console's review).
    static void ShowAllDebriefings();
    static std::pair<u32, TFSaveGame*> GetRequest();
    static bool IsLeaveRequested();

private:
    TFMenuDebriefing(TFMenuLayout* layout, std::u16string body, const char* bodyStyle, bool won, bool offer);

    VXFont* m_titleFont;
    VXFont* m_bodyFont;
    TFWidgetMenuButton m_next;
    TFWidgetMenuButton m_restart;
    TFWidgetMenuButton m_load;
    TFWidgetMenuText m_title;
    TFWidgetMenuText m_body;
    std::u16string m_titleText;
    std::u16string m_bodyText;
    u8 m_won;
    u8 m_offer;
    std::u16string m_remaining;
};

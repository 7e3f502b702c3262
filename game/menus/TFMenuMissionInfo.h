#pragma once

#include "game/interface/TFWidgetMenuButton.h"
#include "game/interface/VXWidgetPicture.h"
#include "game/menus/TFMenuScreen.h"
#include "game/menus/TFWidgetMenuText.h"
#include "game/menus/TFWidgetSpacedLabel.h"

#include <memory>
#include <string>

class TFBlazonRow;
class TFMission;
struct TFLevelRecord;

// The mission screen of the campaign map: title, picture and description of one mission and the
// button that starts it; for a pseudo or attack mission also its blazon row and the buttons that
// buy a blazon, trade peasants for blazons and show further missions (a pseudo mission has no
// start button). Its result tells the map what happens next.
class TFMenuMissionInfo : public TFMenuScreen
{
public:
    enum Result : u32
    {
        kChosen = 0,    // start or trade: the mission is chosen
        kReveal = 1,    // show the missions that became accessible
        kClosed = 2,
    };
    static constexpr u32 kPicture = 147;
    static constexpr u32 kNoRecordPicture = 164;

    // owner: the campaign map.
    TFMenuMissionInfo(void* owner, TFMenuLayout* layout, TFMission* mission);
    ~TFMenuMissionInfo() override;

    bool Initialize();
    u32 GetResult() const { return m_result; }
    void SetButtonsEnabled(bool reveal, bool buy, bool trade);
    void OnEvent(const VXWidgetEvent* event) override;

    // Text i of a mission's description ("Invalid resource ID..." when it cannot be had; the
    // given fallback without a description).
    static std::u16string MissionText(const TFMission* mission, u32 index, const char16_t* withoutRecord);
    // The mission's description, from the running level's database; null without either.
    static const TFLevelRecord* MissionRecord(const TFMission* mission);

    TFMission* GetMission() const { return m_mission; }
    TFBlazonRow* GetBlazonRow() const { return m_blazons.get(); }
    bool HasStartButton() const { return HasChild(&m_start); }
    bool HasBlazonButtons() const { return HasChild(&m_buy); }
    TFWidgetMenuButton& GetStartButton() { return m_start; }
    TFWidgetMenuButton& GetCloseButton() { return m_close; }
    TFWidgetMenuButton& GetBuyButton() { return m_buy; }
    TFWidgetMenuButton& GetTradeButton() { return m_trade; }
    TFWidgetMenuButton& GetRevealButton() { return m_reveal; }
    TFWidgetSpacedLabel& GetDescription() { return m_description; }

private:
    void OnBuy();

    TFWidgetMenuButton m_buy;
    TFWidgetMenuButton m_trade;
    TFWidgetMenuButton m_reveal;
    TFWidgetMenuButton m_start;
    TFWidgetMenuButton m_close;
    VXWidgetPicture m_picture;
    TFWidgetMenuText m_title;
    TFWidgetSpacedLabel m_description;
    TFMission* m_mission;
    std::unique_ptr<TFBlazonRow> m_blazons;
    u32 m_result = kClosed;
};

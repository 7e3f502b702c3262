#pragma once

#include "game/interface/TFWidgetMenuButton.h"
#include "game/menus/TFMenuScreen.h"
#include "game/menus/TFWidgetMenuText.h"

class TFMission;

// Offers one blazon of a mission for ransom money: the money, the price and the question; yes
// pays, adds the blazon, raises the mission's next price by its profile's step and has the running
// game refresh its blazons. Return and keypad Enter answer yes, Escape no.
class TFMenuBuyBlazon : public TFMenuScreen
{
public:
    static constexpr u32 kPicture = 237;

    // owner: the mission screen that opens it.
    TFMenuBuyBlazon(void* owner, TFMenuLayout* layout);
    ~TFMenuBuyBlazon() override;

    bool Initialize(TFMission* mission);
    void OnEvent(const VXWidgetEvent* event) override;
    // The price after a purchase: raised by the step, kept at 65535 rather than wrapping.
    static u16 NextPrice(u16 price, u16 step);

    const std::u16string& GetOffer() const { return m_text.GetText(); }
    TFWidgetMenuButton& GetYesButton() { return m_yes; }
    TFWidgetMenuButton& GetNoButton() { return m_no; }

private:
    TFWidgetMenuButton m_yes;
    TFWidgetMenuButton m_no;
    TFWidgetMenuText m_text;
    TFMission* m_mission = nullptr;
};

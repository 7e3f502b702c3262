#pragma once

#include "game/interface/TFWidgetMenuButton.h"
#include "game/interface/VXWidgetPicture.h"
#include "game/menus/TFMenuScreen.h"
#include "game/menus/TFWidgetSpacedLabel.h"

#include <string>
#include <vector>

class TFSequenceElement;

// One page of a text that stops the mission: a popup text of the level (with its picture) or a
// free text in a style of the caller's. The OK button (Return, keypad Enter, Escape) turns the
// page; what did not fit goes on the next page. Several popup texts shown in one engine tick
// share one dimmed picture of the game.
class TFMenuPopupText : public TFMenuScreen
{
public:
    static constexpr u32 kBackground = 147;
    static constexpr u32 kOkPicture = 145;
    static constexpr u32 kOkTip = 332;
    static constexpr u32 kDefaultPicture = 164;
    static constexpr u32 kPopupAlignment = 4;

    // A free text without picture; an empty style means "PopupScroll".
    TFMenuPopupText(TFMenuLayout* layout, const std::u16string& text, const std::string& style, u32 alignment);
    // A page of popup text `id`, with the id's picture.
    TFMenuPopupText(TFMenuLayout* layout, const std::u16string& text, u32 id, const std::string& style,
                    u32 alignment);
    ~TFMenuPopupText() override;

    bool Initialize();
    void OnEvent(const VXWidgetEvent* event) override;
    const std::u16string& GetRemainingText() const { return m_remaining; }
    u32 GetPictureResource() const { return m_pictureResource; }
    TFWidgetSpacedLabel& GetTextWidget() { return m_text; }
    VXWidgetPicture& GetPicture() { return m_picture; }

    static std::u16string GetPopupText(u32 id);
    static u32 GetPopupPicture(u32 id);
    // Pages of a free text over the game (the script's camp report: style "Debrief", alignment 1).
    static void ShowText(const std::u16string& text, const std::string& style, u32 alignment);
    static void ShowPopupText(u32 id);
    static void ShowPopupTexts(const std::vector<u32>& ids);
    // Every popup text of the level, by the ids of its picture table.
    static void ShowAllPopupTexts();
    // Shows the popup text of the element's parameter 20 and finishes the element.
    static void RunSequenceElement(TFSequenceElement* element);
    // True when no popup text ended in the engine's present tick.
    static bool IsFirstInTick();
    static void ResetLastShownTime();
    static i32 GetLastShownTime();

    static void ShowTextPages(TFMenuLayout* layout, const std::u16string& text, const std::string& style,
                              u32 alignment);
    static void ShowPopupTextPages(TFMenuLayout* layout, u32 id, const std::string& style, u32 alignment);

private:
    VXFont* m_font;
    TFWidgetMenuButton m_ok;
    TFWidgetSpacedLabel m_text;
    VXWidgetPicture m_picture;
    std::u16string m_pageText;
    std::u16string m_remaining;
    u32 m_pictureResource = 0;
    u32 m_alignment;
};

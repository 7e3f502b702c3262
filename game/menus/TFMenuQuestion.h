#pragma once

#include "game/interface/TFWidgetMenuButton.h"
#include "game/menus/TFMenuScreen.h"
#include "game/menus/TFWidgetMenuText.h"

#include <string>

// The game's yes/no popup: a framed box with the question, a yes and a no button. Return and
// keypad Enter answer yes, Escape no; the arrow keys do nothing. There is no way out without an
// answer.
class TFMenuQuestion : public TFMenuScreen
{
public:
    static constexpr u32 kPicture = 237;
    static constexpr u32 kYesPicture = 145;
    static constexpr u32 kNoPicture = 146;
    static constexpr u32 kYes = 1;
    static constexpr u32 kNo = 2;

    TFMenuQuestion(TFMenuLayout* layout, const std::u16string& question);
    ~TFMenuQuestion() override;

    bool Initialize();
    u32 GetResult() const { return m_result; }
    const std::u16string& GetQuestion() const { return m_text.GetText(); }
    void OnEvent(const VXWidgetEvent* event) override;

    // Asks on the caller's layout (a level above its windows); true for yes.
    static bool Ask(TFMenuLayout* layout, const std::u16string& question);
    // The file layer's not-found callback: asks on a layout of its own whether to look for the
    // file again; 1 for yes. Without a display nobody can answer, and it declines.
    static int AskRetryMissingFile(std::string& name);

    TFWidgetMenuButton& GetYesButton() { return m_yes; }
    TFWidgetMenuButton& GetNoButton() { return m_no; }

private:
    VXFont* m_font;
    TFWidgetMenuText m_text;
    TFWidgetMenuButton m_no;
    TFWidgetMenuButton m_yes;
    u32 m_result = 0;
};

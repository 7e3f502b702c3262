/*
 * Asks the user through an SDL message box and returns the chosen answer. The lowest four bits of
 * the style select the buttons and the next four the icon. Where no box can be seen, or showing it
 * fails, the text goes to stderr and a cautious answer is returned, so callers get an answer
 * either way.
 */
#include "platform/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform
{

namespace
{

struct ButtonSet
{
    std::vector<SDL_MessageBoxButtonData> buttons;
    // The answer used when nobody chose. It is the button that Escape presses in the same set:
    // Cancel, No, or OK when that is alone.
    int cautious;
};

ButtonSet ButtonsOf(uint32_t style)
{
    using MB = MessageBox;
    const int returnKey = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    const int escapeKey = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    switch (style & 0xF)
    {
    case MB::kOkCancel:
        return {{{returnKey, MB::kAnswerOk, "OK"}, {escapeKey, MB::kAnswerCancel, "Cancel"}},
                MB::kAnswerCancel};
    case MB::kYesNoCancel:
        return {{{returnKey, MB::kAnswerYes, "Yes"},
                 {0, MB::kAnswerNo, "No"},
                 {escapeKey, MB::kAnswerCancel, "Cancel"}},
                MB::kAnswerCancel};
    case MB::kYesNo:
        return {{{returnKey, MB::kAnswerYes, "Yes"}, {escapeKey, MB::kAnswerNo, "No"}}, MB::kAnswerNo};
    case MB::kRetryCancel:
        return {{{returnKey, MB::kAnswerRetry, "Retry"}, {escapeKey, MB::kAnswerCancel, "Cancel"}},
                MB::kAnswerCancel};
    // An unknown button style also gets the single OK, which answers to both Return and Escape.
    default:
        return {{{returnKey | escapeKey, MB::kAnswerOk, "OK"}}, MB::kAnswerOk};
    }
}

} // namespace

bool MessageBox::IsHeadless()
{
    // The variable is read first because a box may be needed before SDL's video subsystem has
    // started.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && std::strcmp(driver, "dummy") == 0)
        return true;
    if (SDL_WasInit(SDL_INIT_VIDEO))
    {
        const char* current = SDL_GetCurrentVideoDriver();
        return !current || std::strcmp(current, "dummy") == 0 || std::strcmp(current, "offscreen") == 0;
    }
    // Before video starts, a display is assumed when either an X11 or a Wayland variable exists.
    return !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
}

int MessageBox::Show(const std::string& text, const std::string& title, uint32_t style)
{
    ButtonSet set = ButtonsOf(style);
    if (!IsHeadless())
    {
        SDL_MessageBoxData data{};
        uint32_t icon = style & 0xF0;
        data.flags = icon == kIconError     ? SDL_MESSAGEBOX_ERROR
                     : icon == kIconWarning ? SDL_MESSAGEBOX_WARNING
                                            : SDL_MESSAGEBOX_INFORMATION;
        // SDL gets borrowed pointers here; the strings and the button list outlive the blocking
        // call.
        data.title = title.c_str();
        data.message = text.c_str();
        data.numbuttons = static_cast<int>(set.buttons.size());
        data.buttons = set.buttons.data();
        int answer = 0;
        // A zero or negative answer counts as no choice and takes the same way out as a failed
        // box.
        if (SDL_ShowMessageBox(&data, &answer) == 0 && answer > 0)
            return answer;
    }
    std::fprintf(stderr, "%s%s%s\n", title.c_str(), title.empty() ? "" : ": ", text.c_str());
    return set.cautious;
}

} // namespace platform

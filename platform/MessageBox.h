#pragma once

#include <cstdint>
#include <string>

namespace platform
{

// Modal message boxes through SDL; without a display (headless runs) the text goes to standard
// error and the box answers at once with its cautious choice (Cancel, No, or OK when that is all).
class MessageBox
{
public:
    // Button sets and icons, combined into one style word as the game's callers pass them.
    static constexpr uint32_t kOk = 0x0;
    static constexpr uint32_t kOkCancel = 0x1;
    static constexpr uint32_t kYesNoCancel = 0x3;
    static constexpr uint32_t kYesNo = 0x4;
    static constexpr uint32_t kRetryCancel = 0x5;
    static constexpr uint32_t kIconError = 0x10;
    static constexpr uint32_t kIconQuestion = 0x20;
    static constexpr uint32_t kIconWarning = 0x30;
    static constexpr uint32_t kIconInformation = 0x40;

    // Answers.
    static constexpr int kAnswerOk = 1;
    static constexpr int kAnswerCancel = 2;
    static constexpr int kAnswerRetry = 4;
    static constexpr int kAnswerYes = 6;
    static constexpr int kAnswerNo = 7;

    static int Show(const std::string& text, const std::string& title, uint32_t style);
    // True when no box can be shown (SDL's dummy video driver, no display).
    static bool IsHeadless();
};

} // namespace platform

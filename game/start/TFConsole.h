#pragma once

#include "game/start/TFConsoleCommand.h"

#include "VXLibNG/VXTypes.h"

#include <functional>
#include <string>
#include <vector>

class TFEngine;
class VXFile;

// The running game's typed-command console: a one-line editor with a ten-line history and word
// completion over a table of commands. It starts locked, knowing only the player cheats; typing
// the unlock code opens the full list.
class TFConsole
{
public:
    static constexpr u32 LINE_SIZE = 132; // 131 characters and the terminator
    static constexpr u32 HISTORY_SIZE = 10;

    // Key codes of the blocking key wait.
    enum : u16
    {
        KEY_BACKSPACE = 8,
        KEY_TAB = 9,
        KEY_ENTER = 13,
        KEY_UP = 257,
        KEY_DOWN = 258,
        KEY_LEFT = 259,
        KEY_RIGHT = 260,
        KEY_DELETE = 261,
    };

    // Where the console shows itself: by default the console surface and the draw manager of the
    // moment.
    struct Output
    {
        std::function<void(const char* line)> print;     // one plain reply line
        std::function<void(const char* line)> printRich; // a reply line with colour markup
        std::function<void(u16 caret, const char* line)> inputLine;
        std::function<void(bool shown)> show;
        std::function<u16()> bitDepth;
    };

    // The parts of the running game the console asks: whether one of the level's end flags is set
    // (the level engine installs it; without it no level has ended), and the binding of the debug
    // keys once the console is unlocked (by default the running game's keyboard translator).
    struct Game
    {
        std::function<bool()> levelEnded;
        std::function<void()> enableDebugKeys;
    };

    // Settings under the product key; absent or malformed values keep the defaults.
    static constexpr const char* UNLOCK_DIGEST_SETTING = "ConsoleUnlockDigest";
    static constexpr const char* CHEATS_SETTING = "ConsoleCheats";
    static const char* const DEFAULT_UNLOCK_DIGEST;
    static const char* const DEFAULT_CHEATS;

    static TFConsole* Instance();
    // The console when one exists (Instance would make one).
    static TFConsole* Existing();
    // Deletes the console with the running game; the next Instance starts locked again.
    static void Destroy();

    bool HandleKey(u16 key);
    bool Execute();
    void PrintHelp();
    void CompleteWord(char* line, const char* stem, u16& caret);
    void PrintHardwareReport();

    // Replies. The text of a typed line never becomes a format.
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void PrintRich(const char* text);
    void DrawInputLine();

    // Gives a command (by its words, e.g. "STATUS HARDWARE") its handler; the aliases that run
    // it follow. False for a text that names no command.
    bool SetHandler(const char* commandText, TFConsoleHandler handler);
    // True when the text names a command with a handler.
    bool HasHandler(const std::string& commandText) const;
    // Runs the handler of a command as its alias does.
    void RunHandlerOf(const std::string& commandText, u32 wordCount, char** words);

    void SetEngine(TFEngine* engine) { m_engine = engine; }
    TFEngine* GetEngine() const { return m_engine; }
    // Hooks left empty keep what they did before.
    void SetOutput(const Output& output);
    void SetGame(const Game& game);
    void RequestClose() { m_closeRequested = 1; }

    // Opens a file named in a typed line for reading. Names that could leave the game folder
    // (absolute, with a drive or "..") are refused.
    static bool OpenTypedFile(VXFile& file, const char* typedName);

    const char* GetLine() const { return m_line; }
    u16 GetCaret() const { return m_caret; }
    const char* GetHistory(u32 slot) const { return m_history[slot % HISTORY_SIZE]; }
    u16 GetHistoryIndex() const { return m_historyIndex; }
    bool IsLocked() const { return m_locked != 0; }
    const std::vector<TFConsoleCommand*>& GetCommands() const { return m_commands; }
    const std::vector<TFConsoleCommand*>& GetAliases() const { return m_aliases; }

private:
    TFConsole();
    ~TFConsole();
    TFConsole(const TFConsole&) = delete;
    TFConsole& operator=(const TFConsole&) = delete;

    void AddCommand(const char* text, TFConsoleHandler handler, const char* helpText);
    void AddAlias(const char* text, TFConsoleHandler handler, const char* helpText);
    void ReadSettings();
    const std::vector<TFConsoleCommand*>& ActiveList() const { return m_locked ? m_aliases : m_commands; }
    TFConsoleCommand* FindCommand(const std::string& text) const;
    void HandleStatus(u32 wordCount, char** words);

    TFEngine* m_engine = nullptr;
    char m_line[LINE_SIZE] = {};
    u16 m_caret = 0;
    char m_history[HISTORY_SIZE][LINE_SIZE] = {};
    u16 m_historyIndex = 0;
    u8 m_locked = 1;
    std::vector<TFConsoleCommand*> m_commands;
    std::vector<TFConsoleCommand*> m_aliases;
    char m_completionStem[LINE_SIZE] = {};
    u8 m_completionReset = 1;
    u32 m_completionIndex = 0;
    u8 m_closeRequested = 0;
    std::string m_unlockDigest;
    Output m_output;
    Game m_game;
};

/*
 * Runs a console for typed commands, with an editable line, a history, Tab completion, a command
 * table and a table of aliases read from the settings. HandleKey edits the shared line buffer and
 * on Enter passes it to Execute, which cuts it into words, checks the first against the unlock
 * digest while locked, and calls the handler of the first matching entry. Replies leave through
 * replaceable output functions. Apart from HELP and three STATUS reports, the built-in commands do
 * nothing until SetHandler gives them a handler.
 */
#include "game/start/TFConsole.h"

#include "game/start/TFKeyboardInput.h"
#include "game/start/TFVersionRecord.h"
#include "game/elements/TFElement.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFFrameHolder.h"
#include "game/engine/TFSprite.h"
#include "game/engine/TFSpriteLevel.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXConsoleSurface.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXMD5.h"
#include "VXLibNG/VXSystemInfo.h"
#include "platform/FileSystem.h"
#include "platform/Settings.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Stands in when the setting is missing or is not 32 hexadecimal digits.
const char* const TFConsole::DEFAULT_UNLOCK_DIGEST = "5c3a0e9d7b214f6a8e0c2d4b6f1a3e57";
// Pairs of typed word and command text: with CASH=EZB, typing CASH runs the handler of EZB. The
// right side may hold blanks, as in GLIM=GLITTER QUEEN, and must name an entry of the command
// table or the pair is skipped.
const char* const TFConsole::DEFAULT_CHEATS = "GOODLUCK=AMULETS,ZENOVAR=ZENOVAR,CASH=EZB,IMMUNITY=HIGHLANDER,"
                                              "FELLHAND=KOLKOZ,GLIM=GLITTER QUEEN,UNBLIP=UBIQUITY,WINNER=WIN,"
                                              "BINGO=FULLHOUSE";

namespace
{

// The one console, created by Instance and deleted by Destroy.
TFConsole* s_instance = nullptr;

struct CommandEntry
{
    // Blanks separate the words that Execute compares one by one, so "STATUS PC" is a command of
    // two words.
    const char* text;
    const char* help;
};

// The unlocked command list, in the order help and completion show it.
const CommandEntry kCommands[] = {
    {"AI", "Display AI information."},
    {"ALARM", "Reinforcement arriving..."},
    {"AMOR", "Increase the number of available arrows for all the selected PCs."},
    {"AMULETS", "Add amulets to the campaign."},
    {"ASSERTFALSE", "Ok !"},
    {"BABYLON", "Display all NPC remarks on screen."},
    {"BIG BROTHER", "Display some actor infos."},
    {"IRON KNUCKLE", "Stun all oponents."},
    {"CALL", "Call a PC's method"},
    {"COMA", "Put a PC in the coma"},
    {"COMPANIES", "Display the company numbers"},
    {"DIES IRAE", "Divine intervention against enemies."},
    {"ZENOVAR", "Show all 3D-obstacles !"},
    {"ELEVATION", "Display bonds (yellow, red when crossed), character elevation (blue) and character "
                  "movement (white)."},
    {"GRAPHUS", "Show the graph of the pathfinder."},
    {"EZB", "Gives money"},
    {"FPS", "Display the FPS rate"},
    {"FORGET", "Check the current state of the memory"},
    {"FREEZE", "Freeze / unfrost all NPCs in the level."},
    {"FULLHOUSE", "Give all PCs ammunition for all actions."},
    {"GOLDENEYE", "Make all PCs invisible for other characters."},
    {"HADES", "Kill selected NPC"},
    {"HELP", "Display this help."},
    {"HIGHLANDER", "All PCs become invulnerable."},
    {"HIGHLANDER2", "All adversaries become invulnerable."},
    {"HONOLULU", "Beam the selected NPC to Honolulu"},
    {"KOLKOZ", "Add a new peasant to the gang."},
    {"LAST MAN STANDING", "Beam all but the selected NPC to Honolulu"},
    {"LEVEL TEXT", "Display all texts for the current level"},
    {"LOOSE", "Loose this mission !"},
    {"MISTER SANDMAN", "The PCs make a little nap."},
    {"MORPHEUS", "Knock out selected NPC"},
    {"MOTION", "Show all motion obstacles & doors."},
    {"NOISE", "Display ranges of walk noise of the PCs."},
    {"NUKE", "Kill all opponent in the level."},
    {"GLITTER QUEEN", "Make the soldiers stupid in close combat."},
    {"PROJECTION", "Show all 3D-projection areas."},
    {"RAILROAD", "Display railroads."},
    {"ROTER ALARM", "Alert all NPCs in the level"},
    {"SAN ALDRIC", "Make all selected PC go to paradise."},
    {"SHADOW", "Display the free shadow polygon."},
    {"SPHERE", "Display the shadow polygon sphere."},
    {"STATUS FRAMECACHE", "Get information about the current sprite caching system."},
    {"STATUS HARDWARE", "Get information about the hardware used."},
    {"STATUS SHADOW", "Get Information about the sprite cache."},
    {"STATUS PC", "Display the current status of all PC"},
    {"UBIQUITY", "Unblip all actors."},
    {"WAKEUP", "When the currently selected NPC is sleeping, he wakes up."},
    {"WASP MASTER", "Increases the number of available wasp nets for all the selected PCs."},
    {"WIN", "Win this mission !"},
    {"WAPPEN", "Give blazons"},
    {"TOLVAN", "Knock out a PC."},
    {"ANIM", "Show all animation polylines."},
    {"ZORBEK", "Securization of all memory allocation !"},
    {"SEEKANDDESTROY", "Display all seek points"},
    {"REPORT", "Complete campaign state report"},
    {"LIGHT", "Display light zones"},
    {"PCSIGHT", "Enable PC view cone"},
    {"CAMPAIGN", "Load campaign values (CAMPAIGN FILENAME)"},
    {"I AM THE WINNER", "Win the campaign !"},
    {"CESTLAZONE", "Display script zones."},
    {"OPTIMIZE", "Try to optimize the custom memory manager."},
    {"CHROMA", "Change the color of one PC on the fly."},
};

// Splits a text at its blanks, as a typed line is split: n blanks make n + 1 words.
std::vector<std::string> SplitWords(const std::string& text)
{
    // Starting with one empty word makes an empty text give one word, as it does when Execute cuts
    // a typed line.
    std::vector<std::string> words(1);
    for (char c : text)
    {
        if (c == ' ')
            words.emplace_back();
        else
            words.back() += char(std::toupper(static_cast<unsigned char>(c)));
    }
    return words;
}

std::string Trim(const std::string& text)
{
    // A text of nothing but blanks has no first character to keep and gives an empty string.
    size_t first = text.find_first_not_of(" \t\r\n");
    size_t last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

bool IsHexDigest(const std::string& text)
{
    // An MD5 digest has 16 bytes, hence 32 hexadecimal digits.
    if (text.size() != 32)
        return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

} // namespace

TFConsole* TFConsole::Instance()
{
    if (!s_instance)
        s_instance = new TFConsole;
    return s_instance;
}

// Unlike Instance this creates nothing: the result is null before the first Instance call and
// after Destroy.
TFConsole* TFConsole::Existing()
{
    return s_instance;
}

void TFConsole::Destroy()
{
    delete s_instance;
    // Cleared so that a later Instance builds a new console, which reads the settings again.
    // Pointers obtained earlier are invalid from here on.
    s_instance = nullptr;
}

TFConsole::TFConsole()
{
    // Replies go to the draw manager's console surface of the moment; without one they are lost.
    m_output.print = [](const char* line)
    {
        // The surface is looked up at each call and not kept, so a replaced surface is picked up.
        // The "%s" keeps percent signs in a reply from being read as format codes.
        if (VXConsoleSurface* surface = VXConsoleSurface::GetInstance())
            surface->ConsolePrintf("%s", line);
    };
    m_output.printRich = [](const char* line)
    {
        if (VXConsoleSurface* surface = VXConsoleSurface::GetInstance())
            surface->ConsolePrintRich("%s", line);
    };
    m_output.inputLine = [](u16 caret, const char* line)
    {
        if (VXConsoleSurface* surface = VXConsoleSurface::GetInstance())
            surface->ConsoleInputLine(caret, "%s", line);
    };
    m_output.show = [](bool shown)
    {
        if (VXDrawManager* drawManager = VXDrawManager::GetInstance())
            drawManager->ShowConsole(shown);
    };
    m_output.bitDepth = []() -> u16
    {
        VXDrawManager* drawManager = VXDrawManager::GetInstance();
        return drawManager ? drawManager->GetBitDepth() : 0;
    };
    m_game.enableDebugKeys = []()
    {
        if (g_keyboardInput)
            g_keyboardInput->EnableDebugKeys();
    };
    // The table must be filled first, because SetHandler and ReadSettings below both look commands
    // up by their text. The null handlers mark commands that are listed but have no action yet.
    for (const CommandEntry& entry : kCommands)
        AddCommand(entry.text, nullptr, entry.help);
    SetHandler("HELP", [](TFConsole& console, u32, char**) { console.PrintHelp(); });
    // One handler serves three commands; HandleStatus tells them apart by the second typed word.
    TFConsoleHandler status = [](TFConsole& console, u32 count, char** words)
    { console.HandleStatus(count, words); };
    SetHandler("STATUS FRAMECACHE", status);
    SetHandler("STATUS HARDWARE", status);
    SetHandler("STATUS SHADOW", status);
    ReadSettings();
}

TFConsole::~TFConsole()
{
    // Both tables own their entries, which AddCommand and AddAlias allocate.
    for (TFConsoleCommand* command : m_commands)
        delete command;
    for (TFConsoleCommand* alias : m_aliases)
        delete alias;
}

// Replaces just the functions that are set in 'output'. An empty one keeps the current function,
// so a caller can redirect a single channel but cannot switch one off this way.
void TFConsole::SetOutput(const Output& output)
{
    if (output.print)
        m_output.print = output.print;
    if (output.printRich)
        m_output.printRich = output.printRich;
    if (output.inputLine)
        m_output.inputLine = output.inputLine;
    if (output.show)
        m_output.show = output.show;
    if (output.bitDepth)
        m_output.bitDepth = output.bitDepth;
}

// Merges like SetOutput: an empty function leaves the present one in place.
void TFConsole::SetGame(const Game& game)
{
    if (game.levelEnded)
        m_game.levelEnded = game.levelEnded;
    if (game.enableDebugKeys)
        m_game.enableDebugKeys = game.enableDebugKeys;
}

// Takes ownership of a new entry at the end of the table. Duplicates are not rejected, but the
// lookups stop at the first match, so a later entry with the same words is not reached.
void TFConsole::AddCommand(const char* text, TFConsoleHandler handler, const char* helpText)
{
    TFConsoleCommand* command = new TFConsoleCommand;
    command->words = SplitWords(text);
    command->wordCount = u32(command->words.size());
    command->helpText = helpText;
    command->handler = std::move(handler);
    m_commands.push_back(command);
}

void TFConsole::AddAlias(const char* text, TFConsoleHandler handler, const char* helpText)
{
    TFConsoleCommand* alias = new TFConsoleCommand;
    alias->words = SplitWords(text);
    alias->wordCount = u32(alias->words.size());
    alias->helpText = helpText;
    alias->handler = std::move(handler);
    m_aliases.push_back(alias);
}

// Starts from the built-in digest and alias list and lets the settings override each on its own.
// If the settings cannot be opened, both defaults stand. Called after the command table is filled,
// since each alias target is checked against it.
void TFConsole::ReadSettings()
{
    std::string digest = DEFAULT_UNLOCK_DIGEST;
    std::string cheats = DEFAULT_CHEATS;
    platform::Settings settings;
    if (settings.Open(kProductKey, false))
    {
        std::string value;
        if (settings.QueryString(UNLOCK_DIGEST_SETTING, value))
        {
            value = Trim(value);
            if (IsHexDigest(value))
                digest = value;
            else
                DebugPrintf("Console unlock digest setting is not 32 hexadecimal digits, default kept");
        }
        // A stored list replaces the default one as a whole; the two are not merged. An empty list
        // leaves no aliases.
        if (settings.QueryString(CHEATS_SETTING, value))
            cheats = value;
    }
    // Execute compares digests character by character, so the letter case of the setting is evened
    // out here.
    for (char& c : digest)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    m_unlockDigest = digest;

    // "ALIAS=COMMAND" pairs separated by commas; each alias runs the handler of its command.
    size_t start = 0;
    // With the end at the text's length, start becomes size + 1 and the loop stops. An empty
    // piece, as after a trailing comma, is passed over without a message.
    while (start <= cheats.size())
    {
        size_t end = cheats.find(',', start);
        if (end == std::string::npos)
            end = cheats.size();
        std::string pair = cheats.substr(start, end - start);
        start = end + 1;
        size_t equals = pair.find('=');
        if (Trim(pair).empty())
            continue;
        // A piece without an equals sign leaves both names empty and is reported and skipped
        // below.
        std::string alias = equals == std::string::npos ? std::string() : Trim(pair.substr(0, equals));
        std::string target = equals == std::string::npos ? std::string() : Trim(pair.substr(equals + 1));
        for (char& c : target)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        if (alias.empty() || !FindCommand(target))
        {
            DebugPrintf("Console cheat setting entry '%s' names no command, skipped", pair.c_str());
            continue;
        }
        // The alias keeps the command's text, not its handler, because most handlers are attached
        // after the constructor has run. The lookup at call time finds whichever handler is set by
        // then.
        AddAlias(
            alias.c_str(),
            [target](TFConsole& console, u32 count, char** words)
            { console.RunHandlerOf(target, count, words); },
            "");
    }
}

// Needs the complete word list to agree, in any letter case: "status pc" finds STATUS PC, while
// "STATUS" alone finds nothing. Execute is looser and accepts a shortened line.
TFConsoleCommand* TFConsole::FindCommand(const std::string& text) const
{
    std::vector<std::string> words = SplitWords(text);
    for (TFConsoleCommand* command : m_commands)
        if (command->words == words)
            return command;
    return nullptr;
}

// Returns false when no command has this text. A null handler takes the action away but leaves the
// command listed.
bool TFConsole::SetHandler(const char* commandText, TFConsoleHandler handler)
{
    TFConsoleCommand* command = FindCommand(commandText);
    if (!command)
        return false;
    command->handler = std::move(handler);
    return true;
}

bool TFConsole::HasHandler(const std::string& commandText) const
{
    const TFConsoleCommand* command = FindCommand(commandText);
    return command && command->handler;
}

// Does nothing when the command is unknown or has no handler. The words are passed on as typed, so
// for an alias words[0] is the alias and not the command.
void TFConsole::RunHandlerOf(const std::string& commandText, u32 wordCount, char** words)
{
    TFConsoleCommand* command = FindCommand(commandText);
    if (command && command->handler)
        command->handler(*this, wordCount, words);
}

void TFConsole::Printf(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    // Longer replies are cut to 1023 characters and still end in a NUL.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (m_output.print)
        m_output.print(text);
}

void TFConsole::PrintRich(const char* text)
{
    if (m_output.printRich)
        m_output.printRich(text);
}

void TFConsole::DrawInputLine()
{
    if (m_output.inputLine)
        m_output.inputLine(m_caret, m_line);
}

// Returns true while the console stays open. It returns false after Enter on an empty line, or
// after a command that ended the level or asked for closing. Edits that change the text set
// m_completionReset, so the next Tab takes a new stem.
bool TFConsole::HandleKey(u16 key)
{
    u16 length = u16(std::strlen(m_line));
    if (key >= 32 && key <= 128)
    {
        // A full line takes no more characters.
        if (length < LINE_SIZE - 1)
        {
            // The count includes the closing NUL. With "AC" and the caret at 1, two bytes move
            // right, the typed b is stored as B, and the line is "ABC" with the caret at 2.
            std::memmove(m_line + m_caret + 1, m_line + m_caret, length - m_caret + 1);
            m_line[m_caret++] = char(std::toupper(key));
        }
        m_completionReset = 1;
        DrawInputLine();
    }
    else if (key == KEY_UP || key == KEY_DOWN)
    {
        // The history is a ring: stepping up from slot 0 leads to the last slot, stepping down
        // from the last one to slot 0.
        if (key == KEY_UP)
            m_historyIndex = m_historyIndex == 0 ? HISTORY_SIZE - 1 : m_historyIndex - 1;
        else
            m_historyIndex = m_historyIndex == HISTORY_SIZE - 1 ? 0 : m_historyIndex + 1;
        std::memcpy(m_line, m_history[m_historyIndex], LINE_SIZE);
        m_caret = u16(std::strlen(m_line));
        m_completionReset = 1;
        DrawInputLine();
    }
    else if (key == KEY_LEFT || key == KEY_RIGHT)
    {
        if (key == KEY_LEFT && m_caret > 0)
            m_caret--;
        else if (key == KEY_RIGHT && m_line[m_caret] != 0)
            m_caret++;
        DrawInputLine();
    }
    else if (key == KEY_DELETE)
    {
        if (m_line[m_caret] != 0)
        {
            std::memmove(m_line + m_caret, m_line + m_caret + 1, length - m_caret);
            m_completionReset = 1;
        }
        DrawInputLine();
    }
    else if (key == KEY_BACKSPACE)
    {
        if (m_caret > 0)
        {
            // The caret steps back first, so the move closes the gap it left: "ABC" with the caret
            // at 2 moves "C" and its NUL to position 1 and becomes "AC".
            m_caret--;
            std::memmove(m_line + m_caret, m_line + m_caret + 1, length - m_caret);
        }
        m_completionReset = 1;
        DrawInputLine();
    }
    else if (key == KEY_TAB)
    {
        // The first Tab after an edit saves the line as the stem. Further Tabs search with that
        // stem and not with the completed line, which lets them step through the candidates.
        if (m_completionReset)
        {
            m_completionIndex = 0;
            m_completionReset = 0;
            std::memcpy(m_completionStem, m_line, LINE_SIZE);
        }
        CompleteWord(m_line, m_completionStem, m_caret);
        DrawInputLine();
    }
    else if (key == KEY_ENTER)
    {
        m_completionReset = 1;
        if (m_line[0] == 0)
        {
            if (m_output.show)
                m_output.show(false);
            return false;
        }
        // Saved before Execute, which cuts the line with NULs and then clears it. The slot is the
        // one last shown by Up or Down, so a recalled line is overwritten in place.
        std::memcpy(m_history[m_historyIndex], m_line, LINE_SIZE);
        m_historyIndex = m_historyIndex == HISTORY_SIZE - 1 ? 0 : m_historyIndex + 1;
        Execute();
        // Asked after the command has run, because the command itself may have ended the level.
        bool levelEnded = m_game.levelEnded && m_game.levelEnded();
        if (levelEnded || m_closeRequested)
        {
            // Reset here, or the next command typed after reopening would close the console again.
            m_closeRequested = 0;
            if (m_output.show)
                m_output.show(false);
            return false;
        }
        DrawInputLine();
    }
    else if (key >= 262)
    {
        DrawInputLine();
    }
    return true;
}

bool TFConsole::Execute()
{
    // Chosen before the unlock test, so the line that unlocks is still matched against the list in
    // force when Enter was pressed.
    const std::vector<TFConsoleCommand*>& list = ActiveList();

    // The words point into m_line, which therefore must stay untouched until the handler has
    // returned. Two blanks in a row give an empty word between them.
    std::vector<char*> words{m_line};
    for (char* c = m_line; *c; c++)
    {
        if (*c == ' ')
        {
            *c = 0;
            words.push_back(c + 1);
        }
        else
            *c = char(std::toupper(static_cast<unsigned char>(*c)));
    }
    u32 wordCount = u32(words.size());

    // The digest is computed only while locked, and from the first word in capitals; later words
    // do not count.
    if (m_locked && ComputeStringDigest(words[0]).GetHexDigest() == m_unlockDigest)
    {
        m_locked = 0;
        if (m_game.enableDebugKeys)
            m_game.enableDebugKeys();
        Printf("%s", "Praised be His Name.");
    }

    for (TFConsoleCommand* record : list)
    {
        bool matches = true;
        // Compares as many words as both sides have. Extra typed words become arguments, as in
        // "CAMPAIGN FILENAME", and a shortened line fits as well: "BIG" runs BIG BROTHER. With
        // several candidates the first in the list wins, so table order matters.
        for (u32 i = 0; i < wordCount && i < record->wordCount && matches; i++)
            matches = record->words[i] == words[i];
        if (matches)
        {
            // A match without a handler still ends the search; later entries are not tried.
            if (record->handler)
                record->handler(*this, wordCount, words.data());
            break;
        }
    }

    std::memset(m_line, 0, LINE_SIZE);
    m_caret = 0;
    return true;
}

void TFConsole::PrintHelp()
{
    Printf("%s", "Tavish Fenn Console Help File.");
    Printf("%s", "Available command in this release:");
    for (const TFConsoleCommand* record : ActiveList())
    {
        std::string line;
        for (const std::string& word : record->words)
            line += word + " ";
        line += record->helpText;
        // Keeps a help line within 255 characters, command words included.
        if (line.size() > 255)
            line.resize(255);
        Printf("%s", line.c_str());
    }
    Printf("%s", "");
}

// Replaces the word at the caret by the first word of the next fitting command. The text before
// that word is kept, and whatever followed the caret is dropped. Does nothing while the console is
// locked or when no command fits.
void TFConsole::CompleteWord(char* line, const char* stem, u16& caret)
{
    if (m_locked)
        return;
    size_t stemLength = std::strlen(stem);
    size_t wordStart = 0;
    // Walks back from the caret to the nearest blank of the stem. For the stem "X FR" with the
    // caret at 4 the word starts at 2 and the prefix is "FR". Testing before decrementing lets the
    // unsigned index stop at 0.
    for (size_t i = caret; i-- > 0;)
    {
        if (i < stemLength && stem[i] == ' ')
        {
            wordStart = i + 1;
            break;
        }
    }
    // After a completion the caret stands at the end of the longer word, so it is held to the
    // stem's length; otherwise the second Tab would read past the stem.
    size_t prefixEnd = std::min<size_t>(caret, stemLength);
    std::string prefix = wordStart < prefixEnd ? std::string(stem + wordStart, prefixEnd - wordStart) : "";

    const std::vector<TFConsoleCommand*>& list = ActiveList();
    size_t count = list.size();
    for (size_t step = 1; step <= count; step++)
    {
        // Starts one past the last hit and wraps round. With the built-in table, repeated Tabs on
        // "F" give FPS, FORGET, FREEZE, FULLHOUSE and then FPS again.
        size_t index = (m_completionIndex + step) % count;
        const std::string& word = list[index]->words[0];
        if (word.compare(0, prefix.size(), prefix) != 0)
            continue;
        // The line before the word, then the word; a line that would overflow is cut.
        std::string completed = std::string(line, std::min(wordStart, std::strlen(line))) + word;
        if (completed.size() > LINE_SIZE - 1)
            completed.resize(LINE_SIZE - 1);
        std::memset(line, 0, LINE_SIZE);
        std::memcpy(line, completed.data(), completed.size());
        caret = u16(completed.size());
        m_completionIndex = u32(index);
        return;
    }
}

void TFConsole::HandleStatus(u32 wordCount, char** words)
{
    // "STATUS" typed alone reaches this point too, since Execute accepts a shortened line; there
    // is then no words[1] to read.
    if (wordCount < 2)
        return;
    // The frame holder lives as long as the program, the console only as long as its game: each
    // report asks for the holder when it runs.
    TFFrameHolder* holder = TFFrameHolder::GetInstance();
    if (std::strcmp(words[1], "HARDWARE") == 0)
        PrintHardwareReport();
    else if (std::strcmp(words[1], "FRAMECACHE") == 0 && holder)
        holder->PrintCacheStatus(*this);
    else if (std::strcmp(words[1], "SHADOW") == 0)
    {
        Printf("Used color for shadow ... %x", TFSpriteLevel::ShadowColour());
        // The first blipped NPC: its shadow is on while its sprite shows the blip profile.
        const TFElement* blipped = nullptr;
        // Without an engine, or with no blipped NPC, the shadow line is left out and the rest of
        // the report still prints.
        if (m_engine)
        {
            const auto found = std::find_if(m_engine->npcs.begin(), m_engine->npcs.end(),
                                             [](const TFElement* npc) { return npc->blip != 0; });
            if (found != m_engine->npcs.end())
                blipped = *found;
        }
        if (blipped)
        {
            const TFSprite* sprite = blipped->GetSprite();
            PrintRich(sprite && sprite->IsReplacementActive()
                          ? "Shadow enabled on NPC ..... <COLOR=FF4488>yes<COLOR=FFFFFF>"
                          : "Shadow enabled on NPC ..... <COLOR=FF0000>no<COLOR=FFFFFF>");
        }
        if (holder)
            holder->DumpDictionaries([this](const char* text) { Printf("%s", text); });
    }
}

void TFConsole::PrintHardwareReport()
{
    VXSystemInfo info;
    Printf("%s", "=> CPU Information");
    Printf("%s", "");
    Printf("Vendor String................. %s", info.GetVendor().c_str());
    const char* name = nullptr;
    switch (info.GetType())
    {
    case VXSystemInfo::TYPE_PENTIUM:
        name = "Pentium ";
        break;
    case VXSystemInfo::TYPE_PENTIUM_MMX:
        name = "Pentium MMX ";
        break;
    case VXSystemInfo::TYPE_PENTIUM_PRO:
        name = "Pentium Pro ";
        break;
    case VXSystemInfo::TYPE_PENTIUM_II:
        name = "Pentium II ";
        break;
    case VXSystemInfo::TYPE_PENTIUM_III:
        name = "Pentium III ";
        break;
    case VXSystemInfo::TYPE_K5:
        name = "K5 ";
        break;
    case VXSystemInfo::TYPE_K6:
        name = "K6 ";
        break;
    case VXSystemInfo::TYPE_K6_II:
        name = "K6-II ";
        break;
    case VXSystemInfo::TYPE_K6_III:
        name = "K6-III ";
        break;
    case VXSystemInfo::TYPE_ATHLON:
        name = "Athlon ";
        break;
    case VXSystemInfo::TYPE_6X86:
        name = "6x86 ";
        break;
    case VXSystemInfo::TYPE_6X86MX:
        name = "6x86MX ";
        break;
    default:
        name = "Unknown";
        break;
    }
    Printf("Processor..................... %s", name);
    u32 speed = info.GetSpeed();
    // A speed of 0 counts as not measured and is printed as Unknown.
    if (speed != 0)
    {
        // Measured speeds land one off the rated one (399, 401 for 400).
        if (speed % 10 == 9)
            speed++;
        // Tested after the step above without undoing it: 399 has become 400, whose last digit is
        // 0.
        if (speed % 10 == 1)
            speed--;
        Printf("Processor Speed............... %d Mhz", int(speed));
    }
    else
        Printf("%s", "Processor Speed............... Unknown");
    auto detected = [](u8 flag) { return flag ? "Detected" : "Not Detected"; };
    Printf("Architecture.................. %s", info.IsMultiprocessor() ? "Multiprocessor" : "Monoprocessor");
    Printf("FPU........................... %s", detected(info.HasFPU()));
    Printf("Multi Media eXtension......... %s", detected(info.HasMMX()));
    Printf("3DNow!! Extension............. %s", detected(info.Has3DNow()));
    Printf("Extended 3DNow!! Extension.... %s", detected(info.HasExtended3DNow()));
    Printf("Streaming SIMD Extension...... %s", detected(info.HasSSE()));
    auto cache = [this](const char* label, u16 size)
    {
        // CACHE_UNKNOWN is a marker and not a size, so it must be caught before the number is
        // printed.
        if (size == VXSystemInfo::CACHE_UNKNOWN)
            Printf("%sUnknown", label);
        else
            Printf("%s%d", label, int(size));
    };
    cache("Level 1 Instruction Cache..... ", info.GetL1InstructionCache());
    cache("Level 1 Data Cache............ ", info.GetL1DataCache());
    cache("Level 2 Cache................. ", info.GetL2Cache());
    Printf("%s", "");
    Printf("%s", "=> Memory Information");
    Printf("%s", "");
    Printf("Total Physical Memory........ %d MBytes", int(GetTotalPhysicalMemoryMB()));
    Printf("Free Physical Memory......... %d MBytes", int(GetFreePhysicalMemoryMB()));
    Printf("Total Page Memory............ %d MBytes", int(GetTotalPageFileMB()));
    Printf("Free Page Memory............. %d MBytes", int(GetFreePageFileMB()));
    Printf("%s", "");
    Printf("%s", "=> Display Information");
    Printf("%s", "");
    // Prints 0 when no bit depth function is set; the default function also gives 0 while there is
    // no draw manager.
    Printf("Current display bit depth ... %d bits", m_output.bitDepth ? int(m_output.bitDepth()) : 0);
}

// Opens a file whose name was typed by the player, for reading. A null or empty name, or one that
// IsConfined rejects, returns false before the file is touched; otherwise the result tells whether
// Open succeeded.
bool TFConsole::OpenTypedFile(VXFile& file, const char* typedName)
{
    if (!typedName || !*typedName || !platform::FileSystem::IsConfined(typedName))
        return false;
    return file.Open(typedName, VXFILE_READ) == VXFILE_OK;
}

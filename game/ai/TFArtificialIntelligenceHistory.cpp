// The event history of an NPC and the two debug texts: the dump of the inspected NPC's history
// and the log of every NPC's remarks, drawn through the titbits' text.

#include "game/ai/TFArtificialIntelligence.h"

#include "game/engine/TFEngine.h"
#include "VXLibNG/VXWideFormat.h"

#include <cstdio>

namespace
{

// The format must take exactly one int. Text beyond 255 characters is cut off.
std::string HistoryFormat(const char* format, i32 value)
{
    char line[256];
    std::snprintf(line, sizeof line, format, value);
    return line;
}

i32 DebugScreenWidth()
{
    // Leaves 30 pixels free: a width of 1024 gives 994.
    return static_cast<i32>(static_cast<u16>(static_cast<i32>(TFEngine::ProfileGraphics().resolution.x - 30.0f)));
}

void DrawDebugLines(const std::vector<TFArtificialIntelligence::DebugLine>& lines)
{
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
        return;
    for (const TFArtificialIntelligence::DebugLine& line : lines)
        engine->titbits.DrawText(VXWiden(line.text),
                                 VXGeoBoundingBox2D(static_cast<float>(line.left), static_cast<float>(line.top),
                                                    static_cast<float>(line.right), static_cast<float>(line.top + 20)),
                                 line.layout);
}

} // namespace

u32 TFArtificialIntelligence::AppendEventHistory(u32 kind, u16 value)
{
    HistoryEntry entry;
    entry.kind = kind;
    entry.value = value;
    entry.frame = Now();
    eventHistory.Append(entry);
    ++historyTotal;
    // Trimming after the append keeps the newest kHistorySize entries, while historyTotal goes on
    // counting those dropped.
    if (eventHistory.GetCount() >= static_cast<i32>(kHistorySize) + 1)
        eventHistory.RemoveAt(0);
    return static_cast<u32>(eventHistory.GetCount());
}

// Turns one entry into text. The speech clock carries the start of a remark over to later entries,
// so entries have to be passed in order, oldest first.
std::string TFArtificialIntelligence::GetHistoryLineText(const HistoryEntry& entry, SpeechClock& speech)
{
    switch (entry.kind)
    {
    case HistoryEvent:
    {
        char line[256];
        std::snprintf(line, sizeof line, "Event in frame %i: %s", static_cast<i32>(entry.frame),
                      GetEventName(entry.value).c_str());
        return line;
    }
    case HistoryRefused:
        return HistoryFormat("     refused! Code #%i", static_cast<i32>(entry.value));
    case HistoryStateChange:
        return "State change: " + GetSubstateName(entry.value);
    case HistoryDecision:
        return "Decision: " + GetDecisionName(static_cast<i32>(entry.value));
    case HistorySpeak:
        // The previous start is saved in case the next entry says that this remark could not be
        // spoken.
        speech.beforeLastSpeak = speech.start;
        speech.start = entry.frame;
        return "Speak: \"" + GetRemarkText(entry.value) + "\"";
    case HistorySpeakImpossible:
        // A refusal follows its own "Speak" entry: a speech that was going on (refused with code
        // 4) still ends after its own start, not after the remark that was not said.
        speech.start = speech.beforeLastSpeak;
        return HistoryFormat("Speak impossible! Code #%i", static_cast<i32>(entry.value));
    case HistorySpeakFinished:
        // A start of 0 counts as unknown. A remark begun in frame 500 and finished in frame 560 is
        // reported with 60 frames.
        if (speech.start != 0)
            return HistoryFormat("Speak finished after %i frames", static_cast<i32>(entry.frame - speech.start));
        return "Speak finished after ??? frames";
    case HistoryTimer:
        return HistoryFormat("Timer launched: %i frames", static_cast<i32>(entry.value));
    default:
        return "unknown log entry";
    }
}

std::vector<TFArtificialIntelligence::DebugLine> TFArtificialIntelligence::GetEventHistoryLines(i32 screenWidth)
{
    std::vector<DebugLine> lines;
    const i32 count = eventHistory.GetCount();
    bool stateChange = false;
    // Looks for any state change still in the history. If there is one, the lines themselves tell
    // the state; if not, the current substate is put on top as a heading.
    for (i32 i = 0; i < count && !stateChange; ++i)
        stateChange = eventHistory.GetAt(i)->kind == HistoryStateChange;
    i32 y = 30;
    if (!stateChange)
    {
        lines.push_back({20, 30, screenWidth, 1, "[" + GetSubstateName(substate) + "]"});
        y = 46;
    }
    SpeechClock speech;
    for (i32 i = stateChange ? 0 : 1; i < count; ++i)
    {
        const HistoryEntry& entry = *eventHistory.GetAt(i);
        // Events stand at the left edge and whatever follows from them is indented, so each event
        // and its consequences read as a group.
        const i32 left = entry.kind == HistoryEvent ? 20 : 50;
        lines.push_back({left, y, screenWidth, 1, GetHistoryLineText(entry, speech)});
        y += 16;
    }
    const u32 now = Now();
    if (timer0Armed)
    {
        // The cast to a signed value makes an overdue timer show as negative: due at 100 and now
        // at 103 gives -3.
        lines.push_back({5, y, screenWidth, 1, HistoryFormat("Timer: %i", static_cast<i32>(timer0Due - now))});
        y += 16;
    }
    if (timer1Armed)
        lines.push_back({5, y, screenWidth, 1, HistoryFormat("Macro Timer: %i", static_cast<i32>(timer1Due - now))});
    return lines;
}

void TFArtificialIntelligence::DumpEventHistory()
{
    DrawDebugLines(GetEventHistoryLines(DebugScreenWidth()));
}

// Builds the lines to draw and also ages the log, so it should run once per drawn frame. While the
// log is switched off, nothing ages.
std::vector<TFArtificialIntelligence::DebugLine> TFArtificialIntelligence::TakeRemarkLogLines(i32 screenWidth)
{
    std::vector<DebugLine> lines;
    Globals& g = Global();
    if (!g.showRemarkLog)
        return lines;
    i32 y = 30;
    for (size_t i = 0; i < g.remarkLog.size();)
    {
        RemarkLogLine& record = g.remarkLog[i];
        // Tested before it is lowered: a countdown of 3 is shown in three calls and removed in the
        // fourth.
        if (record.countdown-- == 0)
        {
            // The next record moves into this index, so i stays as it is. The reference is no
            // longer valid after the erase, and the loop goes on without using it.
            g.remarkLog.erase(g.remarkLog.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        lines.push_back({20, y, screenWidth - 20, 2, "(" + record.speaker + ") " + GetRemarkText(record.remark)});
        y += 16;
        ++i;
    }
    return lines;
}

void TFArtificialIntelligence::DrawRemarkLog()
{
    // The lines are taken before DrawDebugLines looks for the engine, so the countdowns advance
    // even if nothing can be drawn.
    DrawDebugLines(TakeRemarkLogLines(DebugScreenWidth()));
}

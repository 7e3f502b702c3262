/*
 * Turns one mission's counters and recruit names into the debriefing text, and streams the same
 * data to or from a save. GetReportText adds its lines in display order and formats numbers and
 * play time only after FitsArguments has accepted the text-table format. Serialize runs the same
 * statements in both directions, so the order of its calls is the record's layout.
 */
#include "game/campaign/TFMissionStat.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"
#include "VXLibNG/VXWideFormat.h"
#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFSaveFields.h"
#include "game/characters/TFGangMember.h"

#include <algorithm>
#include <cstdarg>

namespace
{

// Texts of the statistics lines, in the order they are shown.
constexpr u32 kMoneyGainedText = 73;
constexpr u32 kSoldiersText = 74;
constexpr u32 kRecruitedText = 75;
constexpr u32 kRecruitNameText = 76;
constexpr u32 kLostText = 77;
constexpr u32 kScoreText = 78;
constexpr u32 kPlayTimeText = 80;
constexpr u32 kSoldiersLeftText = 84;
constexpr u32 kMoneyFoundText = 85;

// A name, its count and the characters: the least a stored name takes.
constexpr u32 kNameBytes = 2;

// The arguments after count must be exactly count 32-bit integers. With count 3 the text has to
// fit "ddd"; one that does not is returned unformatted, before any argument is touched.
std::u16string IntegerLine(u32 text, u32 count, ...)
{
    const std::u16string format = GetText(text);
    if (!TFMissionStat::FitsArguments(format, std::string(count, 'd')))
        return format + u"\n";
    va_list args;
    va_start(args, count);
    std::u16string line = VXFormatWideV(format.c_str(), args);
    va_end(args);
    return line + u"\n";
}

} // namespace

void TFMissionStat::AddRecruit(const TFGangMember& member)
{
    recruitNames.push_back(member.GetName());
}

void TFMissionStat::RemoveRecruit(const TFGangMember& member)
{
    const auto at = std::find(recruitNames.begin(), recruitNames.end(), member.GetName());
    if (at != recruitNames.end())
        recruitNames.erase(at);
}

// Walks the format once and pairs each conversion with the next kind. For "%%: %-3d" and "d", the
// doubled sign is skipped, '-' and '3' are passed over, and 'd' uses up the one kind: true.
bool TFMissionStat::FitsArguments(const std::u16string& format, std::string_view kinds)
{
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i)
    {
        if (format[i] != u'%')
            continue;
        ++i;
        if (i < format.size() && format[i] == u'%')
            continue;
        // Flags, width and precision; a '*' would take an argument of its own.
        while (i < format.size() && std::u16string_view(u"-+ #0123456789.").find(format[i]) != std::u16string_view::npos)
            ++i;
        if (i >= format.size() || next >= kinds.size())
            return false;
        const bool integer = std::u16string_view(u"diuxX").find(format[i]) != std::u16string_view::npos;
        const bool text = format[i] == u's';
        // Length letters are not skipped above, so "%ld" stops at 'l' and is refused, which keeps
        // conversions to the integer size the callers pass.
        if (!(kinds[next] == 'd' ? integer : kinds[next] == 's' && text))
            return false;
        ++next;
    }
    return next == kinds.size();
}

std::u16string TFMissionStat::GetReportText(u32 playSeconds) const
{
    std::u16string text;
    if (moneyGained != 0)
        text += IntegerLine(kMoneyGainedText, 1, moneyGained);
    if (moneyInBonuses != 0 || moneyCarried != 0)
        text += IntegerLine(kMoneyFoundText, 3, moneyInBonuses + moneyCarried, moneyInBonuses, moneyCarried);
    text += u"\n";
    text += IntegerLine(kSoldiersText, 2, soldiersAlive, soldiersInMission);
    // The cast keeps the sum an i32; a size_t would not match the integer conversion in the
    // variadic call.
    text += IntegerLine(kRecruitedText, 1, peasantsRecruited + static_cast<i32>(recruitNames.size()));
    for (const std::u16string& name : recruitNames)
        text += name + u" " + GetText(kRecruitNameText) + u"\n";
    text += IntegerLine(kLostText, 1, peasantsLost);
    if (soldiersLeft != 0)
        text += IntegerLine(kSoldiersLeftText, 1, soldiersLeft);
    text += u"\n";
    text += IntegerLine(kScoreText, 1, scoreGained);
    const std::u16string timeFormat = GetText(kPlayTimeText);
    if (FitsArguments(timeFormat, "s"))
        text += VXFormatWide(timeFormat.c_str(), FormatHoursMinutes(playSeconds).c_str()) + u"\n";
    else
        text += timeFormat + u"\n";
    return text;
}

bool TFMissionStat::Serialize(VXFile& file)
{
    // The 40 bytes asked for are the nine counters and the name count, which even a record without
    // names has.
    if (file.IsReading() && !PeekClassSignature(file, "TFMissionStat", 9 * 4 + 4))
        return TFSaveFields::Refuse("TFMissionStat signature", "not a mission statistics record");
    if (!SerializeClassSignature(file, "TFMissionStat"))
        return false;
    // Free counters of the debriefing: any number is one.
    TFSaveFields f(file);
    for (i32* counter : {&moneyGained, &moneyInBonuses, &moneyCarried, &soldiersAlive, &soldiersInMission,
                         &peasantsRecruited, &peasantsLost, &soldiersLeft, &scoreGained})
        if (!f.Plain("TFMissionStat counter", *counter))
            return false;
    u32 count = static_cast<u32>(recruitNames.size());
    if (!f.Count("TFMissionStat recruitNames", count, kNameBytes))
        return false;
    // Reading replaces the old names with empty strings for the loop below to fill. It must follow
    // the count's check, or a damaged count would size the list.
    if (file.IsReading())
        recruitNames.assign(count, std::u16string());
    for (std::u16string& name : recruitNames)
    {
        if (!SerializeWideString(file, name))
            return false;
    }
    return true;
}

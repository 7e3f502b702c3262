/*
 * Runs the camp's worker records between missions and words their results for the player.
 * RunProduction lets the records yield, and BuildDebriefText later reads from the same records
 * what they yielded and who worked there, changing nothing. Both walk the records kind by kind, so
 * the text follows the order of production. The helpers return an empty string for a record with
 * nothing to tell, which is how the debriefing knows when to print its nothing-to-report text.
 */
#include "game/campaign/TFCampaign.h"

#include "VXLibNG/VXWideFormat.h"
#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFMissionStat.h"
#include "game/campaign/TFPlayerProfile.h"

// Camp production across the records, and the camp's debriefing text built from them.

namespace
{

constexpr u32 kDebriefHeadingText = 72;
constexpr u32 kNothingToReportText = 329;
// Yield sentences of worker kinds 0 to 8, then the sentences of kinds 9 to 11.
constexpr u32 kYieldTexts[9] = {89, 97, 94, 90, 95, 92, 93, 96, 91};
constexpr u32 kTrainingTexts[3] = {69, 68, 70};
constexpr u32 kWorkersWordText = 86;
constexpr u32 kOneWorkerText = 98;
constexpr u32 kWorkersText = 99;
constexpr u32 kHeroRemarkText = 87;
constexpr u32 kFullText = 71;
constexpr u32 kScoreLineText = 79;
constexpr u32 kSparedLineText = 81;
constexpr u32 kPlayTimeLineText = 83;
// Each line is formatted into a buffer of this many characters, its end included.
constexpr size_t kDebriefLineLimit = 512;

// Leaves room for the end character: a text of 600 characters is cut to 511, while one of 511
// stays whole.
std::u16string CutToLine(std::u16string text)
{
    if (text.size() >= kDebriefLineLimit)
        text.resize(kDebriefLineLimit - 1);
    return text;
}

// A text of the table formatted with one integer; a text whose conversions do not fit prints as
// it stands.
std::u16string DebriefInteger(u32 textId, i32 value)
{
    const std::u16string format = GetText(textId);
    if (!TFMissionStat::FitsArguments(format, "d"))
        return CutToLine(format);
    return CutToLine(VXFormatWide(format.c_str(), value));
}

std::u16string DebriefString(u32 textId, const std::u16string& value)
{
    const std::u16string format = GetText(textId);
    if (!TFMissionStat::FitsArguments(format, "s"))
        return CutToLine(format);
    return CutToLine(VXFormatWide(format.c_str(), value.c_str()));
}

// The yield alone decides whether there is a sentence: workers who produced nothing leave no line.
// kind must be 0 to 8, as it indexes kYieldTexts directly.
std::u16string ItemLine(const TFSectorProduction& production)
{
    if (production.GetLastYield() == 0)
        return std::u16string();
    std::u16string line = DebriefInteger(kYieldTexts[production.kind], production.GetLastYield());
    const u32 workers = production.GetWorkerCount();
    if (workers >= 1)
        line += CutToLine(VXFormatWide(u" %s %i %s", GetText(kWorkersWordText).c_str(), static_cast<i32>(workers),
                                       GetText(workers == 1 ? kOneWorkerText : kWorkersText).c_str()));
    // The count above includes the hero, so he is named only when others worked beside him.
    if (const TFGangMember* hero = production.FindHeroWorker(); hero && workers > 1)
        line += DebriefString(kHeroRemarkText, hero->GetName());
    if (production.IsFull())
        line += u" " + GetText(kFullText);
    return line + u".\n";
}

// Here the number of workers decides, not the yield. kind must be 9 to 11: kind 10 takes entry 1,
// text 68.
std::u16string TrainingLine(const TFSectorProduction& production)
{
    const u32 workers = production.GetWorkerCount();
    if (workers == 0)
        return std::u16string();
    const TFGangMember* hero = production.FindHeroWorker();
    // The hero is left out of the number and named after it: three workers with a hero among them
    // print 2, a hero alone prints 0.
    std::u16string line =
        DebriefInteger(kTrainingTexts[production.kind - 9], static_cast<i32>(workers - (hero ? 1 : 0)));
    if (hero)
        line += u" " + DebriefString(kHeroRemarkText, hero->GetName());
    return line + u".\n";
}

} // namespace

TFSectorProduction* TFCampaign::GetProduction(u32 index)
{
    // The pointer goes into the vector, so it must not be kept across a load, which assigns the
    // records anew.
    return index < m_productions.size() ? &m_productions[index] : nullptr;
}

void TFCampaign::ResetProductionSectors(TFProductionWorld& world)
{
    for (TFSectorProduction& production : m_productions)
        production.Leave(world);
}

void TFCampaign::RunProduction(TFProductionWorld& world)
{
    // Records of kinds 4, 0, 4 run as 0, then the first 4, then the second.
    for (u32 kind = 0; kind < TFSectorProduction::kKindCount; ++kind)
        for (TFSectorProduction& production : m_productions)
            if (production.kind == kind)
                production.RunStep(m_previous, m_relics, world);
}

std::u16string TFCampaign::BuildDebriefText(const TFPlayerProfile* profile) const
{
    std::u16string text = GetText(kDebriefHeadingText);
    std::u16string lines;
    for (u32 kind = 0; kind < TFSectorProduction::kKindCount; ++kind)
        for (const TFSectorProduction& production : m_productions)
        {
            if (production.kind != kind)
                continue;
            // These bounds keep both helpers inside their text tables; a higher kind adds no line.
            if (kind <= 8)
                lines += ItemLine(production);
            else if (kind <= 11)
                lines += TrainingLine(production);
        }
    // Each line already ends in a line break, so the one added here leaves a blank line before the
    // statistics.
    if (!lines.empty())
        text += u"\n" + lines + u"\n";
    else
        text += u" " + GetText(kNothingToReportText) + u"\n\n";

    const i32 score = profile ? profile->score : 0;
    const i32 spared = profile ? static_cast<i32>(profile->sparedPercent) : 0;
    const u32 seconds = profile ? profile->playTime : 0;
    text += DebriefInteger(kScoreLineText, score) + u"\n";
    text += DebriefInteger(kSparedLineText, spared) + u"\n";
    text += DebriefString(kPlayTimeLineText, FormatHoursMinutes(seconds)) + u"\n";
    return text;
}

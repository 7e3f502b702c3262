// The debug names of the AI's vocabularies (substates, events, decisions) and the debug texts of
// the remarks, looked up by id in the lists of TFArtificialIntelligenceCodes.h.

#include "game/ai/TFArtificialIntelligence.h"

#include <array>

namespace
{

#define TF_AI_NAME_ENTRY(name, id, text) {id, text},

struct NameEntry
{
    u32 id;
    const char* text;
};

constexpr NameEntry kSubstateEntries[] = {TF_AI_SUBSTATES(TF_AI_NAME_ENTRY)};
constexpr NameEntry kEventEntries[] = {TF_AI_EVENTS(TF_AI_NAME_ENTRY)};
constexpr NameEntry kDecisionEntries[] = {TF_AI_DECISIONS(TF_AI_NAME_ENTRY)};
constexpr NameEntry kRemarkEntries[] = {TF_AI_REMARKS(TF_AI_NAME_ENTRY)};

#undef TF_AI_NAME_ENTRY

// Each list gives an id once, in rising order.
template <u32 Count> constexpr bool IdsRise(const NameEntry (&entries)[Count])
{
    for (u32 i = 1; i < Count; ++i)
        if (entries[i].id <= entries[i - 1].id)
            return false;
    return true;
}
static_assert(IdsRise(kSubstateEntries) && IdsRise(kEventEntries) && IdsRise(kDecisionEntries) &&
              IdsRise(kRemarkEntries));

// A table indexed by id from a list; ids without an entry are null.
template <u32 Size, u32 Count>
constexpr std::array<const char*, Size> IndexByIds(const NameEntry (&entries)[Count])
{
    std::array<const char*, Size> table{};
    for (const NameEntry& entry : entries)
        table[entry.id] = entry.text;
    return table;
}

// Substates 1 to 253.
constexpr auto kSubstateNames = IndexByIds<254>(kSubstateEntries);
constexpr auto kEventNames = IndexByIds<EventLastId + 1>(kEventEntries);
constexpr auto kDecisionNames = IndexByIds<DecisionLast + 1>(kDecisionEntries);
constexpr auto kRemarkTexts = IndexByIds<TFArtificialIntelligence::kRemarkCount>(kRemarkEntries);

// Every event id and remark id up to the last has its name.
constexpr bool HasEveryName(const char* const* names, u32 first, u32 last)
{
    for (u32 id = first; id <= last; ++id)
        if (!names[id])
            return false;
    return true;
}
static_assert(HasEveryName(kEventNames.data(), 0, EventLastId));
static_assert(HasEveryName(kDecisionNames.data(), DecisionFirst, DecisionLast));
static_assert(HasEveryName(kRemarkTexts.data(), 0, TFArtificialIntelligence::kRemarkCount - 1));

} // namespace

std::string TFArtificialIntelligence::GetSubstateName(u32 id)
{
    if (id >= 1 && id <= 253 && kSubstateNames[id])
        return kSubstateNames[id];
    return "SUBSTATE-???";
}

std::string TFArtificialIntelligence::GetEventName(u32 id)
{
    return id <= EventLastId ? kEventNames[id] : "EVENT-???";
}

std::string TFArtificialIntelligence::GetDecisionName(i32 id)
{
    return id >= static_cast<i32>(DecisionFirst) && id <= static_cast<i32>(DecisionLast)
               ? kDecisionNames[static_cast<u32>(id)]
               : "DECISION-???";
}

std::string TFArtificialIntelligence::GetRemarkText(u32 remark)
{
    return remark < kRemarkCount ? kRemarkTexts[remark] : " ........... ";
}

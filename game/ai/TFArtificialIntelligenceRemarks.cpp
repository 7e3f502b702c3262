// Remarks: who may say which line when, the program-wide memory that keeps a line from being
// repeated too soon, the log the debug overlay shows, and the completion the asker waits for.

#include "game/ai/TFArtificialIntelligence.h"

#include "game/ai/TFAIAudio.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/engine/TFSprite.h"
#include "game/world/TFPositionInterface.h"

namespace
{

// Decides whether an NPC may speak a line, starts the speech and tells the asker when it is over.
// PlayRemark tests the NPC's own state, its forbidden list and the memory shared through Global();
// a refusal still sends the completion event the flags ask for. An accepted line is held in
// currentRemark and talkFlags until OnSpeechFinished gets the matching index. RememberRemark
// writes the shared memory, and BlockedByMemory reads it and drops expired records.
bool RemarkInRanges(u32 id, std::initializer_list<std::pair<u32, u32>> ranges)
{
    for (const auto& [low, high] : ranges)
        if (id >= low && id <= high)
            return true;
    return false;
}

} // namespace

// Turns a remark id into its index within the block for VIPs, civilians or soldiers, the same
// number PlayRemark hands to PlaySpeech. OnSpeechFinished relies on the two agreeing.
u32 TFArtificialIntelligence::GetSpeechIndex(u32 remark) const
{
    const bool soldier = IsSoldier();
    const bool vip = Actor().IsVIP() && (soldier || IsCivilian());
    if (vip)
        return remark - RemarkFirstVIP;
    return soldier ? remark : remark - RemarkFirstCivilian;
}

// The first matching bit wins, so 0x0300 sends EventMyTalk1 alone. Flags with none of these bits
// send nothing.
void TFArtificialIntelligence::SendTalkDoneEvent(u32 flags)
{
    if (flags & 0x0100)
        SendEvent(EventMyTalk1);
    else if (flags & 0x0200)
        SendEvent(EventMyTalk2);
    else if (flags & 0x0400)
        SendEvent(EventMyTalk3);
    else if (flags & 0x1000)
        SendEvent(EventMyTalk0);
}

// The blocking bits say whom the record silences: 1 speakers of the same kind and voice, 2
// non-soldiers, 4 soldiers, 8 this NPC. They add up, so 6 silences both soldiers and non-soldiers.
void TFArtificialIntelligence::RememberRemark(u32 remark, u32 frames, u32 blocking)
{
    RemarkMemory record;
    record.remark = remark;
    record.blocking = static_cast<u16>(blocking);
    record.voice = owner->GetVoiceCode();
    record.serial = static_cast<u16>(Actor().serial);
    record.soldier = IsSoldier() ? 1 : 0;
    // Counted in Now() units with frames cut to 16 bits. Stored at 1000 with 200 frames, a record
    // still blocks at 1200 and is dropped from 1201 on.
    record.expiry = Now() + (frames & 0xFFFF);
    Global().remarkMemory.push_back(record);
}

void TFArtificialIntelligence::ForgetRemarks()
{
    Global().remarkMemory.clear();
}

void TFArtificialIntelligence::ForbidRemark(u32 remark, u8 forbid)
{
    // An id is added only when absent, so a single call with forbid 0 lifts the ban however often
    // it was set.
    const i32 found = forbiddenRemarks.Find(remark, 1);
    if (forbid && found < 0)
        forbiddenRemarks.Append(remark);
    else if (!forbid && found >= 0)
        forbiddenRemarks.RemoveAt(found);
}

bool TFArtificialIntelligence::BlockedByMemory(u32 remark) const
{
    std::vector<RemarkMemory>& memory = Global().remarkMemory;
    const u32 now = Now();
    const bool soldier = IsSoldier();
    const u32 voice = owner->GetVoiceCode();
    const u16 serial = static_cast<u16>(Actor().serial);
    // Records last for different times and are not sorted by expiry, so the scan cannot stop at
    // the first live one. After an erase the index stays, as the next record has moved into it.
    for (size_t i = 0; i < memory.size();)
    {
        const RemarkMemory& record = memory[i];
        if (record.expiry < now)
        {
            memory.erase(memory.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (record.remark == remark &&
            (((record.blocking & 1) && (record.soldier != 0) == soldier && record.voice == voice) ||
             ((record.blocking & 8) && record.serial == serial) || (soldier && (record.blocking & 4)) ||
             (!soldier && (record.blocking & 2))))
            return true;
        ++i;
    }
    return false;
}

void TFArtificialIntelligence::PlayRemark(u32 remark, u32 flags)
{
    TFElementActorHuman& actor = Actor();
    // Leaves currentRemark and talkFlags alone: on refusal 4 the line being spoken keeps its own
    // flags and completion.
    auto refuse = [&](u32 code)
    {
        AppendEventHistory(HistorySpeakImpossible, static_cast<u16>(code));
        SendTalkDoneEvent(flags);
    };
    AppendEventHistory(HistorySpeak, static_cast<u16>(remark));
    if (actor.blip)
        return refuse(0);
    if (forbiddenRemarks.Find(remark, 1) >= 0)
        return refuse(1);
    if (!(flags & 0x0008) && BlockedByMemory(remark))
        return refuse(2);
    // Out of sight, in a doorway or a building, an NPC keeps quiet unless a script insists.
    if (!(flags & 0x0001) && actor.IsInHiddenArea())
        return refuse(3);
    u32 variant = 0;
    if (flags & 0x0800)
    {
        // One counter shared by all speakers, running 0, 1, 2, 0. It has already advanced if the
        // line is then refused because another is being spoken.
        Global().remarkVariant = static_cast<u16>((Global().remarkVariant + 1) % 3);
        variant = Global().remarkVariant;
    }
    if (currentRemark != kNoRemark)
    {
        if (!(flags & 0x0002))
            return refuse(4);
        TFAIAudio::Get().StopSpeech(&actor);
    }
    const VXGeoPoint2D position = actor.GetPlacement().mapPoint;
    // Set before the speech starts, because OnSpeechFinished compares against it.
    currentRemark = remark;
    talkFlags = static_cast<u16>(flags);
    const u32 voice = owner->GetVoiceCode();
    if (voice != 0)
    {
        const bool soldier = IsSoldier();
        const bool civilian = IsCivilian();
        const char* speaker = (flags & 0x0004) ? "Script error" : "AI error";
        // Undoes the two fields just set. Its callers return with it, so a line of the wrong class
        // reaches neither the log nor the memory.
        auto classError = [&](u32 code, const char* what, bool eventFirst)
        {
            if (what)
                Report("%s: Trying to play %s [%s] for %s at (%u,%u)", speaker, what,
                       GetRemarkText(remark).c_str(),
                       soldier ? (remark >= RemarkFirstVIP ? "non-VIP soldier" : "soldier")
                               : (remark >= RemarkFirstVIP ? "non-VIP civilian" : "civilian"),
                       static_cast<unsigned>(static_cast<u16>(static_cast<i32>(position.x))),
                       static_cast<unsigned>(static_cast<u16>(static_cast<i32>(position.y))));
            if (eventFirst)
            {
                SendTalkDoneEvent(flags);
                AppendEventHistory(HistorySpeakImpossible, static_cast<u16>(code));
            }
            else
            {
                AppendEventHistory(HistorySpeakImpossible, static_cast<u16>(code));
                SendTalkDoneEvent(flags);
            }
            currentRemark = kNoRemark;
            talkFlags = 0;
        };
        TFAIAudio& audio = TFAIAudio::Get();
        // The blocks are tested from the highest ids down, so each branch needs just its lower
        // bound.
        if (remark >= RemarkFirstVIP)
        {
            if (soldier && !actor.IsVIP())
                return classError(5, "VIP remark", false);
            if (civilian && !actor.IsVIP())
                return classError(6, "VIP remark", false);
            audio.PlaySpeech(3, voice, remark - RemarkFirstVIP, variant, position, &actor);
        }
        else if (remark >= RemarkFirstCivilian)
        {
            if (soldier)
                return classError(7, "civilian remark", false);
            if (civilian && actor.IsVIP())
                return classError(8, nullptr, true);
            audio.PlaySpeech(2, voice, remark - RemarkFirstCivilian, variant, position, &actor);
        }
        else
        {
            if (!soldier)
                return classError(9, "soldier remark", true);
            if (actor.IsVIP())
                return classError(10, nullptr, false);
            audio.PlaySpeech(2, voice, remark, variant, position, &actor);
        }
    }
    // The log grows only while it is shown: hidden, nothing would ever age its lines out.
    if (Global().showRemarkLog)
    {
        RemarkLogLine line;
        line.speaker = actor.GetSprite() ? actor.GetSprite()->GetSpriteName() : std::string();
        line.remark = remark;
        Global().remarkLog.push_back(line);
    }
    // Lines matched by no branch of this chain leave no record and may be repeated at once.
    if (RemarkInRanges(remark, {{0, 11}, {25, 28}, {32, 35}, {37, 49}, {51, 56}, {61, 61}, {73, 76}, {80, 83},
                                {86, 97}, {103, 108}, {111, 119}}))
        RememberRemark(remark, 200, 1);
    else if (remark == RemarkOuch)
        RememberRemark(remark, 10, 1);
    else if (remark == RemarkNoDrinkingOnDutyHiccup)
    {
        // Two records for one line: after 500 frames another NPC with this voice may say it again,
        // while this one waits until 1000 have passed.
        RememberRemark(remark, 200, 1);
        RememberRemark(remark, 1000, 8);
    }
    else if (remark == RemarkPoorMan || remark == RemarkButHeIsDead)
        RememberRemark(remark, 200, 6);
    // Without a voice no speech is queued to end it: it ends at once, as with the sound off, so
    // that the asker gets its completion and the NPC may speak again.
    if (voice == 0)
        OnSpeechFinished(static_cast<u16>(GetSpeechIndex(remark)));
}

void TFArtificialIntelligence::OnSpeechFinished(u16 index)
{
    // An end notice whose index differs from the current line's, such as one for a line since
    // replaced, changes nothing.
    if (currentRemark == kNoRemark || static_cast<u16>(GetSpeechIndex(currentRemark)) != index)
        return;
    // The flags are saved and the fields cleared before the event goes out, so a handler that
    // starts another remark finds the NPC free and its new line is not wiped.
    const u32 flags = talkFlags;
    currentRemark = kNoRemark;
    talkFlags = 0;
    AppendEventHistory(HistorySpeakFinished, 0);
    SendTalkDoneEvent(flags);
}

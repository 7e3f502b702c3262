// Each member that the member list marks saved, for the characters' classes, comes back through
// its class's record: an object with every such member varied is written and read into a fresh
// one, made as the load makes it, on the demo level with its tables.

#include "game/campaign/support/SavedMembersRoundTrip.h"
#include "game/engine/DemoLevelFixture.h"

#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFProfileManager.h"
#include "game/characters/TFBow.h"
#include "game/characters/TFElementActorCivilian.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFElementActorSoldier.h"
#include "game/characters/TFGangMember.h"
#include "game/characters/TFHeldWeapon.h"
#include "game/characters/TFHumanStatus.h"
#include "game/characters/TFNoiseRecord.h"
#include "game/characters/TFOrder.h"
#include "game/characters/TFSword.h"
#include "game/characters/TFTimedSilhouette.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFFastFindGrid.h"

using saved_members::Context;
using saved_members::Custom;
using saved_members::Record;

namespace
{

// A row of the table other than `current`.
template <class P> P* OtherRow(const std::vector<P*>& table, const P* current)
{
    // The search goes in table order and takes the first row whose address differs. With the front
    // row as current, the second row comes back, unless the table repeats a pointer.
    for (P* row : table)
        if (row != current)
            return row;
    // Reached when the table is empty or holds nothing but the current row. The varied member then
    // becomes null, so a table needs two distinct rows for the round trip to swap one real row for
    // another.
    return nullptr;
}

// A member that points at a table's row, compared by the row.
template <class T, class Get, class Table>
saved_members::Member<T> Row(std::string name, Get get, Table table)
{
    // Equality is decided on the pointer the getter reaches, not on the row's contents: both
    // objects must end up pointing at the very same row of the loaded table.
    saved_members::Member<T> member = saved_members::Compared<T>(std::move(name), get);
    // The getter has to return a reference, because the same call is read for the current row and
    // then assigned the new one. The table is fetched when the member is varied, not when the list
    // is built. The callers' table lambdas return the vector by value, but that copy holds
    // pointers, so the chosen row outlives it.
    member.vary = [get, table](T& t, Context&) { get(t) = OtherRow(table(), get(t)); };
    return member;
}

// The instance is dereferenced unchecked, so this may run only once the profile tables are loaded.
// The fixture loads the level before any test body asks for a row.
TFProfileManager& Tables()
{
    return *TFProfileManager::GetInstance();
}

// The element whose record holds the orders read here.
TFSequenceElement& OrderHolder()
{
    // A function static gives one address for the whole run. The owner written into the varied
    // order and the owner handed to Serialize by the order test are therefore the same pointer,
    // which is what the comparison of the owner member relies on.
    static TFSequenceElementGeneric holder;
    return holder;
}

} // namespace

template <> struct TFSavedMembersProbe<TFOrder>
{
    static constexpr const char* kListed = "TFOrder";
    static std::vector<saved_members::Member<TFOrder>> Members()
    {
        // Members with a fixed value get the one named here. That value has to differ from what a
        // fresh object starts with, since otherwise a member lost by the record would still
        // compare equal. When a default changes in the class, look at its fixed value here too.
        return {
            TF_SAVED_FIELD(TFOrder, value),
            TF_SAVED_FIELD(TFOrder, point3D),
            TF_SAVED_FIELD(TFOrder, point),
            TF_SAVED_FIELD(TFOrder, vector),
            TF_SAVED_FIXED(TFOrder, code, 120u),
            TF_SAVED_FIXED(TFOrder, flag0, u8(1)),
            TF_SAVED_FIXED(TFOrder, reverse, u8(1)),
            TF_SAVED_FIXED(TFOrder, faceTravel, u8(0)),
            TF_SAVED_FIXED(TFOrder, flag3, u8(1)),
            TF_SAVED_FIXED(TFOrder, flag4, u8(1)),
            TF_SAVED_FIXED(TFOrder, flag5, u8(1)),
            TF_SAVED_FIELD(TFOrder, target),
            TF_SAVED_FIXED(TFOrder, serial, 999999u),
            // The element whose record holds the order's: the reader hands it over.
            TF_SAVED_FIXED(TFOrder, owner, &OrderHolder()),
        };
    }
};

template <> struct TFSavedMembersProbe<TFNoiseRecord>
{
    static constexpr const char* kListed = "TFNoiseRecord";
    static std::vector<saved_members::Member<TFNoiseRecord>> Members()
    {
        return {
            TF_SAVED_FIELD(TFNoiseRecord, point),  TF_SAVED_FIXED(TFNoiseRecord, layer, u16(1)),
            TF_SAVED_FIELD(TFNoiseRecord, kind),   TF_SAVED_FIELD(TFNoiseRecord, radius),
            TF_SAVED_FIELD(TFNoiseRecord, height), TF_SAVED_FIELD(TFNoiseRecord, emitter),
        };
    }
};

template <> struct TFSavedMembersProbe<TFTimedSilhouette>
{
    static constexpr const char* kListed = "TFTimedSilhouette";
    static std::vector<saved_members::Member<TFTimedSilhouette>> Members()
    {
        // The two counters keep a plausible relation, 12 frames left out of 30, and being
        // different numbers they would also reveal a record that swaps them.
        return {
            TF_SAVED_FIXED(TFTimedSilhouette, framesLeft, 12u),
            TF_SAVED_FIXED(TFTimedSilhouette, framesTotal, 30u),
            TF_SAVED_FIELD(TFTimedSilhouette, alpha),
            TF_SAVED_FIXED(TFTimedSilhouette, fading, u8(0)),
            TF_SAVED_FIELD(TFTimedSilhouette, seconds),
        };
    }
};

template <> struct TFSavedMembersProbe<TFHumanStatus>
{
    static constexpr const char* kListed = "TFHumanStatus";
    static std::vector<saved_members::Member<TFHumanStatus>> Members()
    {
        return {TF_SAVED_FIELD(TFHumanStatus, m_progress), TF_SAVED_FIELD(TFHumanStatus, m_level)};
    }
};

template <> struct TFSavedMembersProbe<TFPCStatus>
{
    static constexpr const char* kListed = "TFPCStatus";
    static std::vector<saved_members::Member<TFPCStatus>> Members()
    {
        // The name is a 14-character wide string, so the record has to carry a variable-length
        // text ahead of the start slot's value or after it without shifting its neighbours. The
        // numbers 37, 1 and 2 differ from one another for the same reason.
        return {
            TF_SAVED_FIXED(TFPCStatus, m_health, u16(37)),
            TF_SAVED_FIXED(TFPCStatus, m_knockedOut, u8(1)),
            TF_SAVED_FIELD(TFPCStatus, m_ammunition),
            TF_SAVED_FIXED(TFPCStatus, m_name, std::u16string(u"Wenna Tallowby")),
            TF_SAVED_FIXED(TFPCStatus, m_startSlot, u16(2)),
        };
    }
};

template <> struct TFSavedMembersProbe<TFGangMember>
{
    static constexpr const char* kListed = "TFGangMember";
    static std::vector<saved_members::Member<TFGangMember>> Members()
    {
        // The test makes its gang member from the front character row, so varying moves the
        // profile to the first row that is not the front one. The getter's explicit auto& return
        // type matters: without it the lambda would return a copy of the pointer, which could not
        // be assigned through.
        return {
            Row<TFGangMember>(
                "profile", [](TFGangMember & m) -> auto& { return m.profile; },
                [] { return Tables().GetCharacters(); }),
            TF_SAVED_FIXED(TFGangMember, placed, u8(1)),
        };
    }
};

template <> struct TFSavedMembersProbe<TFSword>
{
    static constexpr const char* kListed = "TFSword";
    static std::vector<saved_members::Member<TFSword>> Members()
    {
        // The sword starts on the front weapon row, and varying picks another row from that same
        // table. The bow below works alike but draws from the shoot weapons, since its profile is
        // a row of a different table.
        return {Row<TFSword>(
            "m_profile", [](TFSword & s) -> auto& { return s.m_profile; },
            [] { return Tables().GetWeapons(); })};
    }
};

template <> struct TFSavedMembersProbe<TFBow>
{
    static constexpr const char* kListed = "TFBow";
    static std::vector<saved_members::Member<TFBow>> Members()
    {
        return {Row<TFBow>(
            "m_profile", [](TFBow & b) -> auto& { return b.m_profile; },
            [] { return Tables().GetShootWeapons(); })};
    }
};

template <> struct TFSavedMembersProbe<TFHeldWeapon<TFSword>>
{
    using Held = TFHeldWeapon<TFSword>;
    // The listed name is the bare template name, without the weapon type, although the probe
    // itself is specialised for the holder of a sword.
    static constexpr const char* kListed = "TFHeldWeapon";
    static std::vector<saved_members::Member<Held>> Members()
    {
        // The weapon comes back as a weapon of the same profile, owned by its holder.
        return {Custom<Held>(
            "m_weapon",
            [](Held& h, Context&)
            {
                // The sword is static because the holder still points at it after this lambda
                // returns, when the record is written and compared. It is built once, on the last
                // weapon row, so the weapon table must not be empty at that moment.
                static TFSword sword(Tables().GetWeapons().back());
                h.Borrow(&sword);
            },
            [](const Held& a, const Held& b)
            {
                // The two holders are not expected to share a weapon object, so comparing the
                // addresses would fail on a correct load. The profile rows are shared by both
                // sides and can be compared by pointer.
                const TFSword* sa = a.m_weapon;
                const TFSword* sb = b.m_weapon;
                // With at least one side empty the pointers are equal just when both are null, so
                // two empty holders match and one empty holder is reported. This check also has to
                // come before the profiles are read through the pointers.
                if (!sa || !sb)
                    return sa == sb ? std::string() : std::string("a weapon against none");
                return sa->m_profile == sb->m_profile ? std::string()
                                                      : std::string("weapons of other profiles");
            })};
    }
};

// A sub-record's one member, varied and compared: the class's own round trip holds the rest.
template <class T, class Get> saved_members::Member<T> Part(std::string name, Get get)
{
    // The name given is that of the whole sub-record, while the getter reaches a single field in
    // it. For example "noise" is varied and compared through its radius alone, so a failure under
    // that name speaks of the radius.
    return saved_members::Field<T>(std::move(name), get);
}

template <> struct TFSavedMembersProbe<TFElementActorHuman>
{
    static constexpr const char* kListed = "TFElementActorHuman";
    static TFSequenceElement*& Waiting()
    {
        // Null until the fixture's suite setup stores the launched element here. Returning a
        // reference to the pointer is what lets the setup assign it from outside the probe.
        static TFSequenceElement* element = nullptr;
        return element;
    }
    static std::vector<saved_members::Member<TFElementActorHuman>> Members()
    {
        using H = TFElementActorHuman;
        // Building this list needs a loaded level: the engine is dereferenced, its first soldier
        // is read and the waiting element is copied out of Waiting(). Called before the suite
        // setup, it would have no engine to read and would put a null into the pending list.
        TFEngine& engine = *TFEngine::GetInstance();
        // The level's own soldier plays every other human this record can name: strike candidate,
        // carrier, opponent and follow-up target. It is a different object from the one under
        // test, which is newly made, and the cast down to a human holds because the entry is a
        // soldier.
        auto* other = static_cast<H*>(engine.soldiers[0]);
        return {
            TF_SAVED_FIXED(H, pendingElements, std::vector<TFSequenceElement*>{Waiting()}),
            TF_SAVED_FIELD(H, knockOutLevel),
            TF_SAVED_FIELD(H, regenerationCountdown),
            TF_SAVED_FIELD(H, fatigue),
            TF_SAVED_FIXED(H, knockedOut, u8(1)),
            Part<H>(
                "noise", [](H & h) -> auto& { return h.noise.radius; }),
            TF_SAVED_FIXED(H, strikeCandidates, std::vector<H*>{other}),
            TF_SAVED_FIELD(H, sweepAngles),
            TF_SAVED_FIELD(H, netCount),
            TF_SAVED_FIELD(H, flagBytes),
            TF_SAVED_FIELD(H, choiceWeights),
            TF_SAVED_FIXED(H, carrier, other),
            Custom<H>(
                "links",
                [other](H& h, Context&) {
                    // One link is appended with no jump line, so the record must cope with a null
                    // in the second pointer as well as with a real opponent in the first.
                    h.links.push_back({other, nullptr});
                },
                [](const H& a, const H& b)
                {
                    // An empty string means equal in each of these comparisons, and other text is
                    // the failure message. Equal sizes are established first because the loop
                    // indexes both lists with one counter.
                    bool same = a.links.size() == b.links.size();
                    for (size_t i = 0; same && i < a.links.size(); ++i)
                        same = a.links[i].opponent == b.links[i].opponent &&
                               a.links[i].jumpLine == b.links[i].jumpLine;
                    // The message gives the sizes alone. "1 links against 1" therefore means that
                    // the link came back but with another opponent or jump line.
                    return same ? std::string()
                                : std::to_string(a.links.size()) + " links against " +
                                      std::to_string(b.links.size());
                }),
            TF_SAVED_FIELD(H, initiative),
            TF_SAVED_FIELD(H, justGained),
            TF_SAVED_FIELD(H, share),
            TF_SAVED_FIELD(H, followUpCode),
            TF_SAVED_FIXED(H, followUpTarget, other),
            saved_members::Fixed<H>(
                "sightObstacle", [](H & h) -> auto& { return h.sightObstacle.box3D.minX; }, 12.5f),
            Part<H>(
                "obstacleLine", [](H & h) -> auto& { return h.obstacleLine.outer; }),
            TF_SAVED_FIXED(H, piled, u8(1)),
            Part<H>(
                "silhouette", [](H & h) -> auto& { return h.silhouette.alpha; }),
            TF_SAVED_FIELD(H, savedByte),
            TF_SAVED_FIELD(H, lockStepCounter),
            TF_SAVED_FIELD(H, savedWord),
            TF_SAVED_FIXED(H, invulnerable, u8(1)),
            TF_SAVED_FIXED(H, stateMachineFlag, u8(1)),
            TF_SAVED_FIXED(H, gridReference, engine.grid.GetSector(1)),
            TF_SAVED_FIXED(H, m_fallStep, VXGeoVector3D(1.5f, -2.0f, 0.5f)),
        };
    }
};

template <> struct TFSavedMembersProbe<TFElementActorNPC>
{
    static constexpr const char* kListed = "TFElementActorNPC";
    static std::vector<saved_members::Member<TFElementActorNPC>> Members()
    {
        using N = TFElementActorNPC;
        // The level's hero serves as the scroll, the cone's target and the detected element. The
        // fixture puts exactly one PC into the level, so index 0 is there once the suite is set
        // up.
        TFElement* someone = TFEngine::GetInstance()->pcs[0];
        return {
            TF_SAVED_FIXED(N, health, i16(60)),
            TF_SAVED_FIELD(N, arrows),
            TF_SAVED_FIELD(N, reservedWords),
            TF_SAVED_FIXED(N, announceBody, u8(1)),
            TF_SAVED_FIELD(N, money),
            TF_SAVED_FIXED(N, waspAttack, u8(1)),
            TF_SAVED_FIELD(N, ambientNoise),
            TF_SAVED_FIELD(N, ambientNoiseTick),
            TF_SAVED_FIXED(N, scroll, someone),
            TF_SAVED_FIELD(N, awareness),
            TF_SAVED_FIXED(N, robbed, u8(1)),
            TF_SAVED_FIXED(N, unmasked, u8(1)),
            // Its block's own fields: here how far the cone sweeps, and what it looks at.
            Custom<N>(
                "viewCone",
                [someone](N& n, Context&)
                {
                    n.viewCone.sweepLimit = 0.6f;
                    n.viewCone.lookTarget = someone;
                },
                [](const N& a, const N& b)
                {
                    // The sweep limit is compared exactly, without a tolerance: a record that
                    // rounded 0.6 on the way would count as a difference. The target is compared
                    // by address, so it must have been resolved to the level's element again.
                    return a.viewCone.sweepLimit == b.viewCone.sweepLimit &&
                                   a.viewCone.lookTarget == b.viewCone.lookTarget
                               ? std::string()
                               : std::string("another cone");
                }),
            Custom<N>(
                "detectionLists",
                [someone](N& n, Context&)
                {
                    // The entry's own list number is 2 and it goes into list 2, so the entry
                    // agrees with the place it is stored in. Keep the two in step when changing
                    // either.
                    TFDetectable seen;
                    seen.element.Set(someone);
                    seen.list = 2;
                    seen.visible = 1;
                    seen.score = 3.5f;
                    n.detectionLists[2].push_back(seen);
                },
                [](const N& a, const N& b)
                {
                    // All six lists are compared although a single one was changed, so an entry
                    // that came back in the wrong list is found as well. The first differing list
                    // is the one reported: if the added entry were lost from a list that began
                    // empty, the text would be "list 2: 1 against 0".
                    for (u32 list = 0; list < 6; ++list)
                    {
                        const auto &la = a.detectionLists[list], &lb = b.detectionLists[list];
                        bool same = la.size() == lb.size();
                        for (size_t i = 0; same && i < la.size(); ++i)
                            same = la[i].element == lb[i].element && la[i].list == lb[i].list &&
                                   la[i].visible == lb[i].visible && la[i].score == lb[i].score;
                        if (!same)
                            return "list " + std::to_string(list) + ": " + std::to_string(la.size()) +
                                   " against " + std::to_string(lb.size());
                    }
                    return std::string();
                }),
        };
    }
};

template <> struct TFSavedMembersProbe<TFElementActorSoldier>
{
    static constexpr const char* kListed = "TFElementActorSoldier";
    static std::vector<saved_members::Member<TFElementActorSoldier>> Members()
    {
        using S = TFElementActorSoldier;
        // Just what the soldier adds is listed here. The members it shares with other humans and
        // NPCs have their own probes above, each run by a separate test.
        return {
            TF_SAVED_FIELD(S, company),
            TF_SAVED_FIELD(S, firstPartner),
            TF_SAVED_FIELD(S, secondPartner),
            TF_SAVED_FIXED(S, alertStance, u8(1)),
            TF_SAVED_FIXED(S, combatTrainer, u8(1)),
            TF_SAVED_FIELD(S, appleHitTime),
        };
    }
};

template <> struct TFSavedMembersProbe<TFElementActorCivilian>
{
    static constexpr const char* kListed = "TFElementActorCivilian";
    static std::vector<saved_members::Member<TFElementActorCivilian>> Members()
    {
        return {TF_SAVED_FIXED(TFElementActorCivilian, nextHintList, 4u)};
    }
};

template <> struct TFSavedMembersProbe<TFElementActorPC>
{
    static constexpr const char* kListed = "TFElementActorPC";
    static std::vector<saved_members::Member<TFElementActorPC>> Members()
    {
        using P = TFElementActorPC;
        // A soldier stands in for every element a PC can point at, from the drop pile to the
        // captor. What matters is that it is an element of the loaded level, so that a pointer to
        // it can be found again after reading.
        TFElement* someone = TFEngine::GetInstance()->soldiers[0];
        // Another member of the roster than the one the fresh PC stands for.
        auto otherMember = [](const P& p)
        {
            // The walk ends at the first index for which the roster gives null. The suite setup
            // adds a second member so that there is one to find besides the PC's own.
            for (i32 i = 0; TFGangMember* m = TFCampaign::GetInstance()->GetRosterMember(i); ++i)
                if (m != p.gangMember)
                    return m;
            // The cast gives the null the same type as the other return, which the lambda's
            // deduced return type requires.
            return static_cast<TFGangMember*>(nullptr);
        };
        // Turns a yes or no into the form the comparisons must return: empty when equal, otherwise
        // the given text. It is captured by value below because the comparisons run after this
        // function has returned.
        auto same = [](bool equal, const char* what) { return equal ? std::string() : std::string(what); };
        return {
            Custom<P>(
                "recentRemarks",
                [](P& p, Context&) {
                    // Four different numbers in two entries, so that swapped fields, swapped
                    // entries or a dropped entry all change the result.
                    p.recentRemarks = {{7, 30}, {12, 4}};
                },
                [same](const P& a, const P& b)
                {
                    bool equal = a.recentRemarks.size() == b.recentRemarks.size();
                    for (size_t i = 0; equal && i < a.recentRemarks.size(); ++i)
                        equal = a.recentRemarks[i].remark == b.recentRemarks[i].remark &&
                                a.recentRemarks[i].countdown == b.recentRemarks[i].countdown;
                    return same(equal, "other remarks");
                }),
            TF_SAVED_FIXED(P, selectable, u8(0)),
            TF_SAVED_FIELD(P, startSlot),
            TF_SAVED_FIELD(P, dropPoint),
            TF_SAVED_FIXED(P, dropPile, someone),
            TF_SAVED_FIELD(P, mergeByte),
            TF_SAVED_FIELD(P, dropFacing),
            // The hero aiming with every button locked: the armed action stays armed.
            TF_SAVED_FIXED(P, selectedAction, 1u),
            TF_SAVED_FIXED(P, pendingAction, 2u),
            Custom<P>(
                "actionDisabled", [](P& p, Context&) { p.actionDisabled[1] = 1; },
                [same](const P& a, const P& b) {
                    // All three buttons are compared, not just the changed one, so a flag that
                    // came back at a neighbouring index is caught.
                    return same(std::equal(a.actionDisabled, a.actionDisabled + 3, b.actionDisabled),
                                "other disabled");
                }),
            Custom<P>(
                "actionLocked", [](P& p, Context&) { p.actionLocked[0] = p.actionLocked[2] = 1; },
                [same](const P& a, const P& b) {
                    // Buttons 0 and 2 are locked while the disabled mark above goes to button 1,
                    // the selected action. The two arrays thus get different patterns, and a
                    // record that exchanged them would not compare equal.
                    return same(std::equal(a.actionLocked, a.actionLocked + 3, b.actionLocked),
                                "other locks");
                }),
            Custom<P>(
                "slots",
                [someone](P& p, Context&)
                {
                    // Slot 0 is filled with distinct small numbers, an element and a first
                    // sequence. The second sequence is left as the fresh PC has it, so the record
                    // is tried with a slot whose two sequences are not treated alike.
                    TFActionSlot& slot = p.slots[0];
                    slot.word = 5;
                    slot.kind = 1;
                    slot.markId = 3;
                    slot.useMode = 2;
                    slot.element = someone;
                    // The slot owns its sequence through a unique pointer, so it is freed with the
                    // PC or when the slot is reassigned. The sequence gets one generic element to
                    // make it more than an empty shell.
                    slot.first = std::make_unique<TFSequence>();
                    u16 level = 1;
                    slot.first->Add(new TFSequenceElementGeneric(1, 44, nullptr), level);
                },
                [same](const P& a, const P& b)
                {
                    bool equal = true;
                    for (u32 i = 0; i < P::kSlotCount; ++i)
                    {
                        const TFActionSlot &sa = a.slots[i], &sb = b.slots[i];
                        // Sequences are compared by presence alone, since each PC owns its own and
                        // the addresses differ by design. What is inside them is not looked at
                        // here.
                        equal = equal && sa.word == sb.word && sa.kind == sb.kind && sa.markId == sb.markId &&
                                sa.useMode == sb.useMode && sa.element == sb.element &&
                                (sa.first == nullptr) == (sb.first == nullptr) &&
                                (sa.second == nullptr) == (sb.second == nullptr);
                    }
                    return same(equal, "other slots");
                }),
            TF_SAVED_FIELD(P, displayBytes),
            TF_SAVED_FIXED(P, afterimageCount, u16(5)),
            TF_SAVED_FIXED(P, afterimageLength, u16(20)),
            TF_SAVED_FIELD(P, afterimagePoint),
            TF_SAVED_FIXED(P, frozen, u8(1)),
            TF_SAVED_FIXED(P, heldActor, someone),
            TF_SAVED_FIELD(P, heldActorState),
            TF_SAVED_FIELD(P, partnerPoint),
            TF_SAVED_FIXED(P, partner, someone),
            TF_SAVED_FIXED(P, helpedBy, someone),
            TF_SAVED_FIXED(P, captor, someone),
            TF_SAVED_FIELD(P, tickTimer),
            TF_SAVED_FIXED(P, zone, 3u),
            TF_SAVED_FIXED(P, pcInvulnerable, u8(1)),
            Custom<P>(
                "gangMember",
                [otherMember](P& p, Context&)
                {
                    // Without another member the PC is left as it was, and the member pointer then
                    // proves nothing about the record. This is why the roster needs its second
                    // entry.
                    TFGangMember* m = otherMember(p);
                    if (!m)
                        return;
                    // These four move together because the gang member is itself the status: the
                    // same object goes into both status pointers, and the profile is that member's
                    // row. Changing one alone would leave a PC whose health and profile belong to
                    // different people.
                    p.gangMember = m;
                    p.pcStatus = m;
                    p.profile = m->profile;
                    p.status = m;
                },
                [same](const P& a, const P& b)
                { return same(a.gangMember == b.gangMember, "another member"); }),
            Custom<P>(
                "pcStatus", [](P& p, Context&) { p.pcStatus->m_knockedOut = 1; },
                [same](const P& a, const P& b) { return same(a.pcStatus == b.pcStatus, "another status"); }),
            saved_members::Unprobed<P>("portrait", "a portrait of the party bar, which this level has not"),
            TF_SAVED_FIXED(P, selectionFlashStarted, u8(1)),
            Custom<P>(
                "spareByte",
                [](P& p, Context&)
                {
                    // Both bytes are raised, but the comparison below looks at the spare byte
                    // only.
                    p.spareByte = 1;
                    p.scriptInvisible = 1;
                },
                [same](const P& a, const P& b)
                { return same(a.spareByte == b.spareByte, "another spare byte"); }),
            saved_members::Unprobed<P>("portraitInBar",
                                       "a portrait of the party bar, which this level has not"),
            TF_SAVED_FIXED(P, m_finishedVictim, someone),
            TF_SAVED_FIXED(P, m_finishingVictim, someone),
        };
    }
};

namespace
{

// The demo level with a PC and a soldier, loaded once for the suite, with the campaign's tables.
class CharacterRoundTrip : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The level is created before its contents are loaded, and both come before anything else
        // in this setup, since the sequence manager, the campaign and the tables are used further
        // down.
        s_level = new DemoLevelFixture();
        level::LevelCharacter hero;
        hero.x = 400;
        hero.y = 700;
        hero.direction = 4;
        hero.character = 1;
        // One hero and the first of the demo soldiers: these become index 0 of the engine's PC and
        // soldier lists, which the probes read without checking for an empty list.
        s_level->LoadContents({.pcs = {hero}, .soldiers = {demo_level::Soldiers()[0]}});
        // A shot waiting in the level's sequences, for a human's waiting list to name.
        auto* waiting = new TFSequenceElementGeneric(1, 44, nullptr);
        TFSequenceManager::GetInstance()->LaunchElement(waiting);
        // The same pointer is kept for the probe after the launch, so the human's pending list
        // names an element the manager already knows and can find when it resolves pointers.
        TFSavedMembersProbe<TFElementActorHuman>::Waiting() = waiting;
        // A second member of the roster, for a PC to stand for another.
        TFCampaign::GetInstance()->AddToRoster(new TFGangMember(Tables().GetCharacters().back(), false));
    }
    static void TearDownTestSuite()
    {
        // The level outlives every test of the suite and is freed here once. Tests share it, so
        // whatever one of them changes in the roster or the level is still there for the next.
        delete s_level;
        s_level = nullptr;
    }

    template <class T> Record<T> Make(std::function<T*()> make)
    {
        // The level's element list goes along with the maker, taken from the shared fixture, so
        // this can be called only between suite setup and teardown. The probes' element pointers
        // refer to that same level.
        return saved_members::RecordOf<T>(std::move(make), s_level->engine->allElements.items);
    }

    static inline DemoLevelFixture* s_level = nullptr;
};

} // namespace

TEST_F(CharacterRoundTrip, OrdersNoisesAndSilhouettes)
{
    Record<TFOrder> order = Make<TFOrder>([] { return new TFOrder(); });
    // An order's Serialize wants its owner as a second argument, so the call is supplied by hand.
    // It has to be set before the round trip starts, and has to pass the same holder the probe
    // expects.
    order.serialize = [](TFOrder& o, VXFile& file) { return o.Serialize(file, &OrderHolder()); };
    saved_members::ExpectRoundTrip(order);
    saved_members::ExpectRoundTrip(Make<TFNoiseRecord>([] { return new TFNoiseRecord(); }));
    saved_members::ExpectRoundTrip(Make<TFTimedSilhouette>([] { return new TFTimedSilhouette(); }));
}

TEST_F(CharacterRoundTrip, StatusesAndGangMembers)
{
    Record<TFHumanStatus> human = Make<TFHumanStatus>([] { return new TFHumanStatus(); });
    // The two status classes are given their own record function explicitly, whereas the gang
    // member below goes through the default one.
    human.serialize = saved_members::OwnRecord<TFHumanStatus>;
    saved_members::ExpectRoundTrip(human);
    Record<TFPCStatus> pc = Make<TFPCStatus>([] { return new TFPCStatus(); });
    pc.serialize = saved_members::OwnRecord<TFPCStatus>;
    saved_members::ExpectRoundTrip(pc);
    saved_members::ExpectRoundTrip(
        Make<TFGangMember>([] { return new TFGangMember(Tables().GetCharacters().front(), false); }));
}

TEST_F(CharacterRoundTrip, Weapons)
{
    // Sword and bow start on the front row so that their probes can move them to another. The
    // holder starts without a given weapon and receives one from its probe.
    saved_members::ExpectRoundTrip(Make<TFSword>([] { return new TFSword(Tables().GetWeapons().front()); }));
    saved_members::ExpectRoundTrip(Make<TFBow>([] { return new TFBow(Tables().GetShootWeapons().front()); }));
    saved_members::ExpectRoundTrip(Make<TFHeldWeapon<TFSword>>([] { return new TFHeldWeapon<TFSword>(); }));
}

// A human's record: the actor's record inside it, its waiting shots resolved by the level's
// manager as a load resolves them.
TEST_F(CharacterRoundTrip, Human)
{
    // The object made is a soldier, handled as a human. Choosing the human's own record keeps the
    // soldier's further fields out of this round trip.
    Record<TFElementActorHuman> human = Make<TFElementActorHuman>([] { return new TFElementActorSoldier(); });
    human.serialize = saved_members::OwnRecord<TFElementActorHuman>;
    // Runs on the manager, not on the human passed in, because the manager is what knows the
    // launched elements. The pending list can match the waiting element only after this step.
    human.resolve = [](TFElementActorHuman&) { TFSequenceManager::GetInstance()->ResolvePointers(); };
    saved_members::ExpectRoundTrip(human);
}

// An NPC's record, a soldier's mind after it.
TEST_F(CharacterRoundTrip, NPC)
{
    Record<TFElementActorNPC> npc = Make<TFElementActorNPC>([] { return new TFElementActorSoldier(); });
    npc.serialize = saved_members::OwnRecord<TFElementActorNPC>;
    npc.resolve = [](TFElementActorNPC&) { TFSequenceManager::GetInstance()->ResolvePointers(); };
    saved_members::ExpectRoundTrip(npc);
}

// A soldier's and a civilian's records: each kind's own fields after the NPC's.
TEST_F(CharacterRoundTrip, SoldierAndCivilian)
{
    // The object's class and the record's class are the same here, so no record function is named
    // and the default is used, unlike in the two tests above.
    Record<TFElementActorSoldier> soldier =
        Make<TFElementActorSoldier>([] { return new TFElementActorSoldier(); });
    soldier.resolve = [](TFElementActorSoldier&) { TFSequenceManager::GetInstance()->ResolvePointers(); };
    saved_members::ExpectRoundTrip(soldier);
    Record<TFElementActorCivilian> civilian =
        Make<TFElementActorCivilian>([] { return new TFElementActorCivilian(); });
    civilian.resolve = [](TFElementActorCivilian&) { TFSequenceManager::GetInstance()->ResolvePointers(); };
    saved_members::ExpectRoundTrip(civilian);
}

// A PC's record: the gang member it stands for, its buttons and slots, the remarks it made.
TEST_F(CharacterRoundTrip, PC)
{
    // The cast fits because the fixture's entry is a PC. Its gang member is captured by value, so
    // each PC the maker builds starts from this same member, and the probe's switch to the other
    // one has to come from the record.
    TFGangMember* member = static_cast<TFElementActorPC*>(s_level->engine->pcs[0])->gangMember;
    Record<TFElementActorPC> pc = Make<TFElementActorPC>([member] { return new TFElementActorPC(member); });
    pc.resolve = [](TFElementActorPC&) { TFSequenceManager::GetInstance()->ResolvePointers(); };
    saved_members::ExpectRoundTrip(pc);
}

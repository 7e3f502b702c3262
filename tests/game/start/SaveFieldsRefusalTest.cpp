// Damaged fields of a savegame of the running demo mission, each set where the game would read it:
// the load is refused naming the record, the field and the reason, and the game goes on as it
// stood. Also what no single field shows: two bodies or two motion states of one element, two
// sequence elements of one id, a fight link one side holds.

#include "DemoSavegameSuite.h"
#include "TempDir.h"
#include "VXLibNG/VXFile.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFSaveGame.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/characters/TFElementActorPC.h"
#include "game/elements/TFElementProjectile.h"
#include "game/engine/TFEngine.h"
#include "game/script/TFSequenceElement.h"
#include "game/start/TFGame.h"
#include "game/world/TFPositionInterface.h"
#include "platform/FileSystem.h"
#include "tools/SavegameSweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{

// The argument's type sets the width that is searched for or patched: u16{999} gives two bytes,
// u32{9999} four, a float its four raw bytes. The bytes are in the machine's own order, so the
// tests match only fields the savegame stores the same way.
template <typename T> std::string BytesOf(const T& value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// The helpers name a savegame by its entry name, so a test can save, read the bytes, write damaged
// ones back and load them while the mission runs.
class SaveFieldsRefusalTest : public DemoSavegameSuite
{
protected:
    // Asks the profile anew on each call. Write, Bytes and Serialize work on one file only as long
    // as the same name leads to the same path.
    TFSaveGame& Entry(const std::string& name) { return *m_profile->AddSaveGame(u"test", name); }
    std::string Bytes(const std::string& name)
    {
        return TempDir::Read(platform::FileSystem::ToNative(Entry(name).GetFilePath()));
    }
    void Write(const std::string& name, const std::string& bytes)
    {
        // Opening for output empties the file first, and the unnamed stream closes at the end of
        // the statement, so a load on the next line reads the full new content.
        std::ofstream(platform::FileSystem::ToNative(Entry(name).GetFilePath()), std::ios::binary) << bytes;
    }
    // With `saving` false it loads into the running game. A false result means a refusal, whose
    // text the tests read from g.lastRefusal.
    bool Serialize(TFGame& g, const std::string& name, bool saving)
    {
        return g.SerializeGame(g.CurrentMissionId(), &Entry(name), saving);
    }

    // Plays the demo mission to frame 40 with its gang walking, then calls `atFrame`.
    void RunDemo(const std::function<void(TFGame&)>& atFrame)
    {
        TFGame* game = m_run->StartDemoMission();
        ASSERT_NE(game, nullptr);
        game->frameHook = [&](TFGame& g)
        {
            const u32 frame = g.GetActiveFrameCount();
            TFEngine& engine = *g.GetEngine();
            engine.waitForPaths = 1;
            // The order at frame 2 gives the gang 38 frames to get under way, so that the save at
            // frame 40 has running actions to look up and damage.
            if (frame == 2 && !engine.pcs.items.empty())
                engine.MoveGroupTo(VXGeoPoint2D(900, 950), 6, 0, nullptr, nullptr);
            // Compared for equality, so the callback runs at one frame count only, and all its
            // saves and loads happen inside that single hook call.
            if (frame == 40)
            {
                atFrame(g);
                // A failed ASSERT inside the callback returns only from the callback, so this line
                // is still reached and the mission ends instead of running on.
                g.requestCode = GameRequestLeave;
            }
        };
        game->Run();
    }
};

// One good save is taken in the running mission. Each case then overwrites a few bytes of a copy,
// loads it into the same game and compares the whole refusal text. No patch changes the length, so
// every offset found in the good save also holds in the copies.
TEST_F(SaveFieldsRefusalTest, ADamagedFieldIsRefusedNamingItsRecordFieldAndReason)
{
    ASSERT_NE(m_profile, nullptr);
    RunDemo(
        [&](TFGame& g)
        {
            TFEngine& engine = *g.GetEngine();
            // A copy is sorted, as the engine's own list must keep its order. The lookups below
            // count records and indices by ascending serial, the order in which they expect the
            // save to hold the elements.
            std::vector<TFElement*> sorted = engine.allElements.items;
            std::sort(sorted.begin(), sorted.end(),
                      [](const TFElement* a, const TFElement* b) { return a->serial < b->serial; });
            ASSERT_FALSE(engine.pcs.items.empty());
            TFElement* pc = engine.pcs.items.front();
            // Two humans in a sword fight, and a third: their links are set both ways, as a fight
            // starts them.
            std::vector<TFElementActorHuman*> humans;
            // Both masks must match: the low three bits for a human, the class mask for an actor.
            // The static_cast below relies on it.
            for (TFElement* element : sorted)
                if ((element->kind & 7) == ElementHuman && (element->kind & ElementClassMask) == ElementActor)
                    humans.push_back(static_cast<TFElementActorHuman*>(element));
            ASSERT_GE(humans.size(), 3u);
            TFElementActorHuman* a = humans[humans.size() - 1];
            TFElementActorHuman* b = humans[humans.size() - 2];
            TFElementActorHuman* c = humans[humans.size() - 3];
            // Clearing first leaves each of the two with exactly one link. The search in `link`
            // needs that, because it looks for a count of 1 followed directly by the opponent's
            // serial.
            for (TFElementActorHuman* human : {a, b})
                human->links.clear();
            a->links.push_back({b, nullptr});
            b->links.push_back({a, nullptr});
            // An NPC that looks out for the PC, with the PC in its first list.
            TFElementActorNPC* watcher = nullptr;
            for (TFElement* element : engine.npcs.items)
                if (auto* npc = dynamic_cast<TFElementActorNPC*>(element); npc && npc->TakesInFirstList(pc))
                    watcher = npc;
            ASSERT_NE(watcher, nullptr);
            // Guarantees that the save holds at least one list 0 record naming the PC, which the
            // detection search below looks for.
            watcher->AddDetectable(pc, 0);
            // Values whose bytes are found in the level's record.
            engine.followLastPoint = VXGeoPoint2D(321.125f, 654.375f);
            // Both coordinates are searched for as one run of eight bytes, and such uneven
            // fractions are unlikely to turn up elsewhere in the save.
            engine.followVelocity = VXGeoVector2D(1.0625f, -2.0625f);
            engine.recordedNoises.assign(1, {});
            const float ringX = 411.125f, ringY = 522.375f;
            // memcpy keeps the float's bit pattern in the slot, where an assignment could convert
            // the number. Slot 5, the radius, starts at byte 20 of the ring, which is where its
            // case patches.
            std::memcpy(&engine.recordedNoises[0][0], &ringX, 4);
            std::memcpy(&engine.recordedNoises[0][1], &ringY, 4);
            engine.recordedNoises[0][5] = 120;
            engine.noiseAges.assign(1, 0);
            engine.spareProjectile->startPoint = VXGeoVector3D(712.125f, 833.375f, 0.0f);

            // The save must come after all the settings above, since the searches look for those
            // very values in its bytes.
            ASSERT_TRUE(Serialize(g, "QuickSave", true)) << g.lastRefusal;
            const std::string good = Bytes("QuickSave");
            // Searches that start here skip what the file holds before the level, such as the
            // campaign's record, where a like signature or number could match first.
            const size_t level = good.find(savegame_sweep::Signature("TFGame"));
            ASSERT_NE(level, std::string::npos);
            // EXPECT is used because ASSERT cannot stand in a function that returns a value. A
            // miss marks the test as failed and returns the file's size, an offset at which
            // `patched` changes nothing.
            auto find = [&](const std::string& bytes, size_t from = 0)
            {
                const size_t at = good.find(bytes, from);
                EXPECT_NE(at, std::string::npos);
                return at == std::string::npos ? good.size() : at;
            };
            // Returns the offset just behind the 16-byte signature, that is, the record's first
            // field. Passing the result back as `from` therefore finds the next record of that
            // kind.
            auto signature = [&](const char* kind, size_t from = 0)
            { return find(savegame_sweep::Signature(kind), from) + 16; };
            // Overwrites in place, so no later field moves. A patch that would run past the end is
            // left out and the copy stays equal to the good save.
            auto patched = [&](size_t at, const std::string& bytes)
            {
                std::string copy = good;
                if (at + bytes.size() <= copy.size())
                    copy.replace(at, bytes.size(), bytes);
                return copy;
            };
            const float nan = std::nanf("");
            const VXGeoVector3D& w = pc->GetPlacement().worldPoint;
            // The PC's sprite record, after the element record that carries his serial.
            const size_t body = find(savegame_sweep::Signature("TFElement") + BytesOf(pc->serial), level);
            // The three floats take 12 bytes, and the layer case patches 24 bytes after this
            // offset. The search starts in the PC's own sprite record, so another element at the
            // same point cannot match.
            const size_t position =
                find(BytesOf(w.x) + BytesOf(w.y) + BytesOf(w.z), signature("TFSprite", body));
            // A human's fight link: its count (1) and the opponent's serial.
            auto link = [&](const TFElementActorHuman* from, const TFElementActorHuman* to)
            {
                // Steps through one TFElementActorHuman record per human in serial order, so the
                // third human takes three steps. The closing + 2 skips the u16 count, and the
                // result points at the opponent's serial itself.
                size_t record = level;
                for (const TFElementActorHuman* human : humans)
                {
                    record = signature("TFElementActorHuman", record);
                    if (human == from)
                        break;
                }
                return find(BytesOf(u16{1}) + BytesOf(to->serial), record) + 2;
            };
            // The watcher's first-list record of the PC: list 0, four flags and the score, then the
            // element's index among the saved elements.
            const u16 pcIndex =
                static_cast<u16>(std::find(sorted.begin(), sorted.end(), pc) - sorted.begin());
            // The detection case writes index 0 over the PC's. That is a wrong entry for the first
            // list only if the element at index 0 is neither PC nor soldier.
            ASSERT_FALSE(TFElementActorNPC::IsPC(sorted[0]) || TFElementActorNPC::IsSoldier(sorted[0]));
            size_t detection = level;
            for (;;)
            {
                detection = signature("TFDetectable", detection);
                // Ends the search when no record matches: `find` then gives the file's size and
                // `signature` adds 16, which fails here before the bytes are read. The index sits
                // at 12, after the list's 4 bytes, the 4 flags and the 4 of the score.
                ASSERT_LT(detection, good.size());
                u32 list = 7;
                u16 index = 0;
                std::memcpy(&list, good.data() + detection, 4);
                std::memcpy(&index, good.data() + detection + 12, 2);
                if (list == 0 && index == pcIndex)
                    break;
            }
            // The motion states: their count, then for each element with a sprite its serial and
            // 151 bytes more.
            const size_t motion = signature("TFMotionState") + 4;
            std::vector<u32> moving;
            for (const TFElement* element : sorted)
                if (element->GetSprite())
                    moving.push_back(element->serial);
            ASSERT_GE(moving.size(), 2u);
            // One entry is 4 + 151 = 155 bytes, so the second serial is at motion + 155. This
            // checks the layout before a case writes the first serial there to make a duplicate.
            ASSERT_EQ(good.compare(motion + 155, 4, BytesOf(moving[1])), 0);
            // Two running sequence elements: the id follows the action, state, level and priority.
            const size_t first = signature("TFSequenceElement::Serialize", signature("TFSequenceManager"));
            // `first` already lies behind its own signature, so the search from there finds the
            // next element and not the same one again.
            const size_t second = signature("TFSequenceElement::Serialize", first);
            ASSERT_LT(second, good.size());
            // An actor's running sequence element: its owner follows the id, the two start states
            // and three flags.
            const TFElementActor* player = nullptr;
            for (const TFElement* element : sorted)
                if (const auto* actor = dynamic_cast<const TFElementActor*>(element);
                    actor && actor->currentElement && !player)
                    player = actor;
            ASSERT_NE(player, nullptr);
            // Finds the player's record by its id at + 14. The id's 4 bytes and 11 bytes of start
            // states and flags follow, which puts the owner at 14 + 4 + 11 = 29, checked below the
            // loop.
            size_t played = signature("TFSequenceManager");
            for (;;)
            {
                played = signature("TFSequenceElement::Serialize", played);
                ASSERT_LT(played, good.size());
                if (good.compare(played + 14, 4, BytesOf(player->currentElement->id)) == 0)
                    break;
            }
            ASSERT_EQ(good.compare(played + 29, 4, BytesOf(player->serial)), 0);
            // The false owner has to be a real element of the level. An unknown serial would be
            // refused as a bad reference, not for its ownership.
            const TFElement* otherActor = player == humans.front() ? humans.back() : humans.front();
            // The first civilian's directory entry, and the entry before it.
            TFElement* civilian = nullptr;
            // The first element is passed over because the case needs a neighbour in front of the
            // civilian, whose serial it copies.
            for (TFElement* element : sorted)
                if (!civilian && (element->kind & 31) == ElementCivilian && element != sorted.front())
                    civilian = element;
            ASSERT_NE(civilian, nullptr);
            const TFElement* before = *(std::find(sorted.begin(), sorted.end(), civilian) - 1);
            // Code and serial are searched together to hit the directory entry; + 2 skips the code
            // and leaves the offset of the serial.
            const size_t entry = find(BytesOf(civilian->code) + BytesOf(civilian->serial), level) + 2;
            // The first walker on his path: his path's status (indices, direction, set id, track
            // count and points), then his onPath flag.
            size_t walkerPath = level;
            for (;;)
            {
                walkerPath = signature("TFPath::SerializeStatus", walkerPath);
                ASSERT_LT(walkerPath, good.size());
                u16 setId = 0, points = 0;
                std::memcpy(&setId, good.data() + walkerPath + 3, 2);
                std::memcpy(&points, good.data() + walkerPath + 5, 2);
                // The flag's place depends on the track: 7 fixed bytes and 15 for each point, so
                // two points put it at 7 + 30 = 37. A record with set id 0xFFFF has no waypoint
                // set and is passed over.
                const size_t onPath = walkerPath + 7 + points * 15u;
                if (setId != 0xFFFF && onPath < good.size() && good[onPath] == 1)
                    break;
            }

            struct Case
            {
                const char* what;
                std::string bytes;
                const char* refusal; // "<record>: <field>: <reason>"
            };
            // Each case holds a full copy of the save with one place damaged. Where a link or
            // owner is changed, the new serial mostly belongs to a real element, so the intended
            // check answers: with b's link renamed to c, a still names b but b no longer names a.
            const Case cases[] = {
                {"a position that is no number", patched(position, BytesOf(nan) + BytesOf(nan)),
                 "elements: position: not a finite point"},
                {"a position off the map", patched(position, BytesOf(-90000.0f)),
                 "elements: position: a point off the map"},
                {"a layer the level lacks", patched(position + 24, BytesOf(u16{999})),
                 "elements: layer: a layer the level does not have"},
                {"an order code no actor plays", patched(signature("TFOrder", level), BytesOf(u32{9999})),
                 "sequences: order code: an order no actor plays"},
                {"an order's point that is no number",
                 patched(signature("TFOrder", level) + 18, BytesOf(nan)),
                 "sequences: order point: not a finite number"},
                {"a PC's health of 0xFFFF", patched(signature("TFPCStatus", level), BytesOf(u16{0xFFFF})),
                 "elements: PC health: out of its range"},
                {"an NPC's health of -30000",
                 patched(signature("TFElementActorNPC", level), BytesOf(i16{-30000})),
                 "elements: NPC health: out of its range"},
                {"a detection record of the first list naming what it does not take",
                 patched(detection + 12, BytesOf(u16{0})),
                 "elements: detection element: an element the first list does not take"},
                {"a fight link to himself", patched(link(a, b), BytesOf(a->serial)),
                 "elements: fight link: a fight link to himself"},
                {"a reference to no element of the level", patched(link(a, b), BytesOf(u32{0x7FFFFF00})),
                 "elements: TFElement reference: a serial no element of the level carries"},
                {"a fight link one side holds", patched(link(b, a), BytesOf(c->serial)),
                 "elements: fight link: a fight link the opponent does not hold"},
                {"an element body of another element",
                 patched(signature("TFElement", level), BytesOf(sorted.back()->serial)),
                 "elements: TFElement serial: a body whose directory entry names another element"},
                {"a civilian's serial changed to its neighbour's", patched(entry, BytesOf(before->serial)),
                 "elements: element serial: an element listed twice"},
                {"a motion state of another element", patched(motion + 155, BytesOf(moving[0])),
                 "TFMotionState: motion state serial: a second motion state for one element"},
                {"a sequence element id changed to its neighbour's",
                 patched(second + 14, good.substr(first + 14, 4)),
                 "sequences: sequence element id: an id given twice"},
                {"an actor's sequence element owned by another",
                 patched(played + 29, BytesOf(otherActor->serial)),
                 "elements: current sequence element: a sequence element of another element"},
                {"a follow point that is no number",
                 patched(find(BytesOf(321.125f) + BytesOf(654.375f)), BytesOf(nan)),
                 "camera: follow point: not a finite number"},
                {"a follow velocity that is no number",
                 patched(find(BytesOf(1.0625f) + BytesOf(-2.0625f)) + 4, BytesOf(nan)),
                 "camera: follow velocity: not a finite number"},
                {"a noise ring of radius 65535",
                 patched(find(BytesOf(ringX) + BytesOf(ringY)) + 20, BytesOf(u32{65535})),
                 "camera: noise ring radius: wider than any noise"},
                {"a walker on his path with no waypoint set", patched(walkerPath + 3, BytesOf(u16{0xFFFF})),
                 "elements: TFArtificialIntelligenceLocalAI onPath: on a path with no waypoint set"},
                {"a path's set the level lacks", patched(walkerPath + 3, BytesOf(u16{999})),
                 "elements: TFPath setId: a waypoint set the level does not have"},
                {"a path's waypoint past its set", patched(walkerPath, std::string(1, '\xfe')),
                 "elements: TFPath current: a waypoint past the end of its set"},
                {"a projectile's start point that is no number",
                 patched(find(BytesOf(712.125f) + BytesOf(833.375f), level), BytesOf(nan)),
                 "spare projectile: TFElementProjectile startPoint: not a finite number"},
            };
            const std::string path = Entry("QuickSave").GetFilePath();
            for (const Case& c : cases)
            {
                SCOPED_TRACE(c.what);
                Write("QuickSave", c.bytes);
                EXPECT_FALSE(Serialize(g, "QuickSave", false));
                // The whole text is compared, so a refusal for another field or by another record
                // fails the case even though the load was refused.
                EXPECT_EQ(g.lastRefusal, "load refused: " + path + ": " + c.refusal);
            }
            // The game stood where it was: its save is the one before.
            Write("QuickSave", good);
            // No frame passes between the two saves, so any state a refused load had changed would
            // show as a difference. EXPECT_TRUE on the comparison keeps a failure from printing
            // both binary files.
            ASSERT_TRUE(Serialize(g, "Savegame_000", true)) << g.lastRefusal;
            EXPECT_TRUE(Bytes("Savegame_000") == good);
            // A dead NPC is saved with health 0: that loads.
            Write("QuickSave", patched(signature("TFElementActorNPC", level), BytesOf(i16{0})));
            // The load that succeeds comes last, because it changes the running game, which the
            // comparison above needs untouched.
            EXPECT_TRUE(Serialize(g, "QuickSave", false)) << g.lastRefusal;
        });
}

// The campaign record read before a game is built for the savegame: one that is over names its
// field and reason, not only the campaign's last words.
TEST_F(SaveFieldsRefusalTest, ACampaignThatIsOverIsRefusedWithItsReason)
{
    ASSERT_NE(m_profile, nullptr);
    RunDemo(
        [&](TFGame& g)
        {
            ASSERT_TRUE(Serialize(g, "QuickSave", true)) << g.lastRefusal;
            std::string bytes = Bytes("QuickSave");
            // The backup image: header, signature, the pool flag, the 27 values, then ARES.
            const size_t ares = 16 + 16 + 1 + 4 * TFCampaign::kValueCount;
            ASSERT_EQ(bytes.compare(16, 16, savegame_sweep::Signature("TFCampaign")), 0);
            // Zero marks the campaign as over, which contradicts a savegame made in the middle of
            // a mission.
            bytes[ares] = 0;
            Write("QuickSave", bytes);
            TFCampaign& campaign = *TFCampaign::GetInstance();
            // Calls the campaign's own load directly, not through Serialize, so the reason is read
            // from GetLoadRefusal and not from the game's lastRefusal.
            EXPECT_FALSE(campaign.LoadSaveGame(Entry("QuickSave")));
            EXPECT_EQ(campaign.GetLoadRefusal(),
                      "load refused: " + Entry("QuickSave").GetFilePath() +
                          ": campaign backup: ARES: a campaign that is over, in a savegame of "
                          "a mission under way");
        });
}

} // namespace

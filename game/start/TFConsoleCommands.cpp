/*
 * Gives the console's commands what they do: each one gets a lambda through SetHandler, filed
 * under the words the player types. Install is the entry point and ends by calling the two other
 * install functions, so one call on a console sets up the whole set. A handler looks up the
 * engine, the campaign or the game afresh when it runs and tests the pointer before using it,
 * because the console can be used with no level loaded. It then changes flags and values in those
 * objects, or launches damage and state changes on actors, and replies through the console's print
 * calls. The only changing state kept here between two commands is the handle of the NPC that
 * HONOLULU sent away.
 */
#include "game/start/TFConsoleCommands.h"

#include "VXLibNG/VXFile.h"
#include "game/ai/TFArtificialIntelligence.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFCharacterProfile.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/campaign/TFPlayerProfile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFSaveGame.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFElementActorSoldier.h"
#include "game/elements/TFElementObject.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFFrameDictionary.h"
#include "game/engine/TFFrameHolder.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequenceElementDamage.h"
#include "game/script/TFSequenceManager.h"
#include "game/start/TFConsole.h"
#include "game/start/TFGame.h"
#include "game/start/TFMessenger.h"
#include "game/start/TFStartupRecord.h"
#include "platform/FileSystem.h"
#include <strings.h>

#include "VXLibNG/ReportError.h"
#include "VXLibNG/WinToolbox.h"

#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace
{

// Campaign values the commands change.
constexpr u32 kAmulets = 0;
// Like the other two constants, this is the first argument of the campaign's AddValue and
// GetValue, so it must agree with the numbering used there.
constexpr u32 kRansomMoney = 1;
constexpr u32 kBlazonsValue = 3;

// A typed word as an unsigned decimal number: 0 when it is none, clamped to what a campaign value
// holds.
i32 TypedAmount(const char* word)
{
    // A missing or empty word counts as 0, so callers can add the result without testing the word
    // first.
    if (!word || !*word)
        return 0;
    // Every character must be a digit. That refuses signs, blanks and points: "-5" and "12A" both
    // give 0, and no command can take a value away by typing a negative amount.
    for (const char* c = word; *c; ++c)
        if (*c < '0' || *c > '9')
            return 0;
    // strtoull sets errno when a number is too long but never clears it. Without this line an
    // ERANGE left over from an earlier call would turn a typed 5 into the maximum.
    errno = 0;
    const unsigned long long value = std::strtoull(word, nullptr, 10);
    // Two kinds of too large end here. "3000000000" fits the 64-bit result but not an i32, while a
    // word of thirty nines overflows strtoull itself and is seen through ERANGE; both give
    // 2147483647.
    if (errno == ERANGE || value > static_cast<unsigned long long>(std::numeric_limits<i32>::max()))
        return std::numeric_limits<i32>::max();
    // The value lies between 0 and 2147483647 at this point, so the cast cannot change it.
    return static_cast<i32>(value);
}

// A display switch of the engine: toggled, and the reply follows the new state.
struct DisplaySwitch
{
    // The exact words SetHandler looks up in the console's table.
    const char* command;
    // A pointer to member: the row names the flag without needing an engine, and the handler
    // applies it with ->* to whichever engine is running when the command is typed.
    u8 TFEngine::*field;
    // Flipped from its own value, not copied from the main flag. If the two start out different
    // they stay opposite: 1 and 0 become 0 and 1.
    u8 TFEngine::*companion; // toggled with it (null: none)
    const char* first;       // printed before the switch (null: none)
    // Either reply may be null, and then the switch changes without a word in that state.
    const char* on;
    const char* off;
    // The smallest typed word count that works, with the command's own words included: 2 for BIG
    // BROTHER, 1 for the single-word commands.
    u32 minWords;
};

// The handlers made in Install keep references to these rows, so the table has to live as long as
// the program and must not become a local or a growing container.
const DisplaySwitch kSwitches[] = {
    {"BIG BROTHER", &TFEngine::showActorInfos, nullptr, nullptr, "Actor infos displayed !", "Actors infos hidden !", 2},
    {"COMPANIES", &TFEngine::showCompanies, nullptr, nullptr, "Company number displayed", "Company number hidden", 1},
    {"ELEVATION", &TFEngine::showElevation, nullptr, nullptr, "Elevation display enabled.",
     "Elevation display disabled.", 1},
    {"ZENOVAR", &TFEngine::show3DObstacles, nullptr, nullptr, "3D-obstacles displayed.", "3D-obstacles hidden.", 1},
    {"GRAPHUS", &TFEngine::showPathGraph, nullptr, nullptr, "The seven bridges of Koenigsberg.", "Graph hidden.", 1},
    {"MOTION", &TFEngine::showMotionObstacles, &TFEngine::showDoors, nullptr, "Motion obstacles displayed.",
     "Motion obstacles hidden.", 1},
    {"PROJECTION", &TFEngine::showProjectionAreas, nullptr, nullptr, "Projection areas displayed.",
     "Projection areas hidden.", 1},
    {"RAILROAD", &TFEngine::showRailroads, nullptr, nullptr, "Railroads displayed.", "Railroads hidden.", 1},
    {"ANIM", &TFEngine::showAnimationLines, nullptr, nullptr, nullptr, nullptr, 1},
    {"LIGHT", &TFEngine::showLightZones, nullptr, "Light zones\n", nullptr, nullptr, 1},
    {"NOISE", &TFEngine::showNoises, nullptr, "noise", "Noise display enabled.", "Noise display disabled.", 1},
    {"CESTLAZONE", &TFEngine::showScriptZones, nullptr, "Zone", "Script zone display enabled.",
     "Script zone display disabled.", 1},
    {"SEEKANDDESTROY", &TFEngine::showDebugMarkers, nullptr, nullptr, "Seek points displayed", "Seek points hidden", 1},
    {"PCSIGHT", &TFEngine::showPCSight, nullptr, nullptr, "PCs can see\n", "PCs can't see\n", 1},
};

// The mission location at which WIN does nothing.
constexpr u32 kConsoleHomeCamp = 8;
// Shared by MORPHEUS, HADES and LAST MAN STANDING, which all need a current actor to work on.
constexpr const char* kNoViewCone = "Please enable view cone of a NPC before using this command.";

// The NPC sent away by "HONOLULU", kept apart from the console so that it outlives it: its handle
// (0 none), found again among the level's NPCs.
u32 s_absentNPC = 0;

// Turns the engine's current actor into the NPC that a command should act on. The result is null
// when there is no current actor, when it is of another kind, or when it is not a human actor, so
// callers need only one test.
TFElementActorHuman* ViewConeNPC(const TFEngine& engine)
{
    // The low four bits of kind are compared for the broad family. The soldier tests further down
    // use five bits (kind & 31), so the two masks must not be exchanged.
    TFElement* actor = engine.currentActor;
    return actor && (actor->kind & 15) == ElementNPC ? dynamic_cast<TFElementActorHuman*>(actor) : nullptr;
}

// Sends an NPC to sleep (or to death) at once, as the debug commands do.
void PutDown(TFElementActorHuman& npc, u32 actionState)
{
    // State 12 comes from HADES and takes the health down to zero. The other state used here, 3,
    // comes from MORPHEUS and IRON KNUCKLE and goes through a knock-out instead.
    if (actionState == 12)
        npc.SetHealth(0, 0, 0);
    else
        npc.KnockOut(100, nullptr, 0);
    // The action state is set after the health or knock-out call and before the idle element is
    // launched, so the idle element starts with the new state already requested.
    npc.SetActionState(actionState);
    npc.LaunchIdleElement();
}

// Takes an NPC out of the world or puts it back. The world flag and bit 4 of its mind's flags
// change together, so going away and coming back are exact opposites as far as these two are
// concerned.
void SendAway(TFElement& npc, bool away)
{
    npc.inWorld = away ? 0 : 1;
    // Not every element needs to have a mind; without one only the world flag changes.
    if (TFArtificialIntelligence* mind = TFArtificialIntelligence::Of(&npc))
    {
        // Coming back clears just the bit with value 4 and leaves the others alone: flags of 6
        // become 2.
        if (away)
            mind->AddFlags(4);
        else
            mind->busyFlags = static_cast<u8>(mind->busyFlags & ~4u);
    }
}

// Hands the text over as an argument of "%s" and not as the format, so a percent sign in a reply
// is printed as it stands.
void PrintLine(TFConsole& console, const char* line)
{
    console.Printf("%s", line);
}

// Hurts a PC as the game's own damage does (action code 38), with no attacker.
void Hurt(TFElement* pc, u16 amount, u16 second)
{
    // The damage is launched as a sequence element, not taken off the PC directly. With no manager
    // nothing is created; otherwise the new element is handed over and neither kept nor deleted
    // here.
    if (TFSequenceManager* manager = TFSequenceManager::GetInstance())
        manager->LaunchElement(new TFSequenceElementDamage(1, 38, pc, amount, second));
}

// Accepts a null profile, so the result of CharacterNamed can be passed straight in: an unknown
// name and a character with no PC on the level both come out as null.
TFElementActorPC* PCOfCharacter(const TFEngine& engine, const TFCharacterProfile* profile)
{
    return profile ? engine.FindPCByCharacter(profile) : nullptr;
}

// Walks the campaign's character table in order and returns the first exact match, capitals and
// blanks included. Null means no campaign or no such name.
const TFCharacterProfile* CharacterNamed(const char* lookupName)
{
    TFCampaign* campaign = TFCampaign::GetInstance();
    if (!campaign)
        return nullptr;
    for (const TFCharacterProfile* character : campaign->GetProfiles().GetCharacters())
        if (character->lookupName == lookupName)
            return character;
    return nullptr;
}

// The PC a letter names: the hero (or its town form), or a character by its table name; null
// for a character without a PC on the level. 'known' is false for a letter that names nobody.
TFElementActorPC* PCOfLetter(const TFEngine& engine, char letter, bool& known)
{
    // Set at the start so that each early return counts as a known letter. Only running past the
    // whole table sets it to false, which lets the caller tell a wrong letter from a character who
    // is not on this level.
    known = true;
    // T is the one letter found by position and not by name: the first two table entries are tried
    // in turn, and the first with a PC on the level wins.
    if (letter == 'T')
    {
        TFCampaign* campaign = TFCampaign::GetInstance();
        if (!campaign)
            return nullptr;
        const auto& characters = campaign->GetProfiles().GetCharacters();
        // The size test comes first so that a table with fewer than two characters is not read
        // past its end.
        for (size_t i = 0; i < characters.size() && i < 2; ++i)
            if (TFElementActorPC* pc = PCOfCharacter(engine, characters[i]))
                return pc;
        return nullptr;
    }
    // Letters are upper case and compared exactly, so the caller has to convert what it passes.
    // The names must equal the lookupName of the campaign's characters.
    static const struct
    {
        char letter;
        const char* name;
    } kNames[] = {{'K', "Petit Bram"}, {'H', "Frere Hobb"}, {'Y', "Wystan"},   {'O', "Orrin Ashby"},
                  {'E', "Elsbeth"},    {'A', "Paysan A"},   {'B', "Paysan B"}, {'C', "Paysan C"}};
    // The first row with the letter decides, even if its character has no PC here; the result is
    // then null with 'known' still true.
    for (const auto& n : kNames)
        if (n.letter == letter)
            return PCOfCharacter(engine, CharacterNamed(n.name));
    known = false;
    return nullptr;
}

// Copies the PCs out of the engine's selection, in selection order, and drops everything else.
// Callers that work on a single PC take the front of this list, and those that loop over it are
// not disturbed if the selection itself changes meanwhile.
std::vector<TFElementActorPC*> SelectedPCs(const TFEngine& engine)
{
    std::vector<TFElementActorPC*> chosen;
    for (TFElement* e : engine.selection)
        if (auto* pc = dynamic_cast<TFElementActorPC*>(e))
            chosen.push_back(pc);
    return chosen;
}

} // namespace

// Recolours a 5-6-5 colour table in place and returns how many entries it rewrote. Both ends of
// the hue range belong to it, and a start above the end selects nothing. Rotation is in degrees;
// saturation and value are percentages, so 100 leaves them as they are.
u32 TFConsoleCommands::RotateHues(std::vector<u16>& colours, float startHue, float endHue, float rotation,
                                  float saturation, float value)
{
    u32 patched = 0;
    for (u16& c : colours)
    {
        // Entries with the key colour must keep their exact value, since they are recognised by
        // comparing with it; they are neither changed nor counted.
        if (c == TFFrameDictionary::kKey565)
            continue;
        float h = 0.0f, s = 0.0f, v = 0.0f;
        // Red is the top five bits, green the middle six and blue the low five. Dividing by 32 and
        // 64 means a full channel comes out just under 1: for 0xF800 red is 31 / 32 = 0.96875 and
        // the others are 0.
        RgbToHsv(static_cast<float>(c >> 11) / 32.0f, static_cast<float>((c >> 5) & 63) / 64.0f,
                 static_cast<float>(c & 31) / 32.0f, h, s, v);
        // The test uses the hue before rotation, so the range names the colours to change and not
        // the colours wanted.
        if (h < startHue || h > endHue)
            continue;
        h += rotation;
        // Hue 300 turned by 120 gives 420, which becomes 60. Taking off one turn is enough for a
        // hue below 360 because CHROMA lets no rotation above 360 through.
        if (h >= 360.0f)
            h -= 360.0f;
        // The factor 0.01 turns the percentage into a multiplier, and the limit holds the result
        // at full strength: 0.5 at 150 percent is 0.75, while 0.8 at 150 percent would be 1.2 and
        // becomes 1.
        s = std::min(1.0f, s * saturation * 0.01f);
        v = std::min(1.0f, v * value * 0.01f);
        float r = 0.0f, g = 0.0f, b = 0.0f;
        HsvToRgb(h, s, v, r, g, b);
        // A full channel (1.0) is the brightest step, not a wrap to 0.
        auto channel = [](float f, int steps) { return std::clamp(static_cast<int>(f * steps), 0, steps - 1); };
        // Packs the channels back in the layout they were read from. With red at 1.0 the product
        // is 32, held to 31; left at 32 it would spill out of its five bits. The shifts bind
        // tighter than the bars, so no brackets are needed.
        c = static_cast<u16>(channel(r, 32) << 11 | channel(g, 64) << 5 | channel(b, 32));
        // Counts every entry whose hue was in range, even if the new colour happens to equal the
        // old one.
        ++patched;
    }
    return patched;
}

// The console must already know its commands when this runs, because SetHandler attaches a handler
// to an existing command and does not create one.
void TFConsoleCommands::Install(TFConsole& console)
{
    // One handler shape serves the whole table. Capturing s by reference is sound because it
    // refers to a row of kSwitches, not to a copy that ends with the loop.
    for (const DisplaySwitch& s : kSwitches)
        console.SetHandler(s.command,
                           [&s](TFConsole& out, u32 wordCount, char**)
                           {
                               // Too few words end the command before anything is printed or
                               // switched.
                               if (wordCount < s.minWords)
                                   return;
                               // Printed ahead of the engine test, so this line appears even when
                               // no level is running.
                               if (s.first)
                                   PrintLine(out, s.first);
                               TFEngine* engine = out.GetEngine();
                               if (!engine)
                                   return;
                               // The new state is worked out once and used for both the flag and
                               // the reply, so the two cannot disagree. Any value other than 0
                               // counts as on and becomes 0.
                               const u8 now = (engine->*s.field) ? 0 : 1;
                               engine->*s.field = now;
                               if (s.companion)
                                   engine->*s.companion = (engine->*s.companion) ? 0 : 1;
                               // The graph's details go off whenever the graph is switched, in
                               // either direction, so it always reappears without them.
                               if (s.field == &TFEngine::showPathGraph)
                                   engine->showPathGraphDetails = 0;
                               // ANIM and LIGHT have no replies in the table, and the null test
                               // keeps a null pointer from reaching "%s".
                               if (const char* reply = now ? s.on : s.off)
                                   PrintLine(out, reply);
                               // The noise rings need their legend to be read.
                               if (now && s.field == &TFEngine::showNoises)
                                   for (const char* line :
                                        {"  White circles: Noises",
                                         "  Black circles: Deafness because of covering noises, explosions etc...",
                                         "  A NPC can hear a nois when he resp. his black circle is entirely within a "
                                         "white circle."})
                                       PrintLine(out, line);
                           });

    // The command itself takes two words, so its option is words[2] and a count below 3 means none
    // was typed; the list of options is printed instead.
    console.SetHandler("LEVEL TEXT",
                       [](TFConsole& out, u32 wordCount, char** words)
                       {
                           if (wordCount < 3)
                           {
                               for (const char* line :
                                    {"Displayes all texts of the current level. Possible options are:",
                                     " DG for dialogues", " DB for debriefings", " PT for popup texts",
                                     " SB for short berinfings"})
                                   PrintLine(out, line);
                               return;
                           }
                           // The order of the rows matters: the row number is also the index into
                           // deferredInterfaceCalls, so DG sets entry 0, DB 1, PT 2 and SB 3.
                           // Moving a row would raise a different request.
                           static const struct
                           {
                               const char* word;
                               const char* reply;
                           } kTexts[4] = {{"DG", "Displaying all dialogues..."},
                                          {"DB", "Displaying all debriefings..."},
                                          {"PT", "Displaying all popup texts..."},
                                          {"SB", "Displaying all short briefings..."}};
                           for (u32 i = 0; i < 4; ++i)
                               if (std::strcmp(words[2], kTexts[i].word) == 0)
                               {
                                   // Only a request flag is set; the texts are not shown from
                                   // inside the handler. An option that matches no row sets
                                   // nothing and prints nothing.
                                   if (TFEngine* engine = out.GetEngine())
                                       engine->deferredInterfaceCalls[i] = 1;
                                   PrintLine(out, kTexts[i].reply);
                               }
                       });

    console.SetHandler("EZB",
                       [](TFConsole& out, u32 wordCount, char** words)
                       {
                           PrintLine(out, "Money !");
                           // The amount for the bare command, which adds 1000 and also lists the
                           // variants.
                           i32 amount = 1000;
                           if (wordCount < 2)
                               for (const char* line : {"Try also the following :", "CASH CENT", "CASH THOUSAND",
                                                        "CASH TENTHOUSAND", "CASH HUNDREDTHOUSAND"})
                                   PrintLine(out, line);
                           else if (std::strcmp(words[1], "HUNDRED") == 0)
                               amount = 100;
                           else if (std::strcmp(words[1], "THOUSAND") == 0)
                               amount = 1000;
                           else if (std::strcmp(words[1], "TENTHOUSAND") == 0)
                               amount = 10000;
                           else if (std::strcmp(words[1], "HUNDREDTHOUSAND") == 0)
                               amount = 100000;
                           else
                               amount = TypedAmount(words[1]);
                           // Reached by every branch above. "EZB 250" adds 250 through
                           // TypedAmount, and a word that is neither listed nor a number adds 0.
                           if (TFCampaign* campaign = TFCampaign::GetInstance())
                               campaign->AddValue(kRansomMoney, amount);
                       });

    console.SetHandler("AMULETS",
                       [](TFConsole& out, u32 wordCount, char** words)
                       {
                           PrintLine(out, "Amulets [amount]");
                           // Without an amount 100 are given. A typed word that is not a number
                           // gives 0, not the default.
                           const i32 amount = wordCount >= 2 ? TypedAmount(words[1]) : 100;
                           // TypedAmount never goes below 0, so the cast needed for %u keeps the
                           // number as it is.
                           out.Printf("%u amulets added to the campaign.", static_cast<u32>(amount));
                           if (TFCampaign* campaign = TFCampaign::GetInstance())
                               campaign->AddValue(kAmulets, amount);
                       });

    // Sets the flag to 1 each time instead of toggling it, so typing the command twice does not
    // take it back.
    console.SetHandler("FPS",
                       [](TFConsole& out, u32, char**)
                       {
                           TFMessenger::Instance().overlayPending = 1;
                           PrintLine(out, "FPS displayed.");
                       });

    // Asks for the loss through a flag on the engine, and for closing through a flag on the
    // console. Neither happens within the handler, which therefore returns to a console that is
    // still whole.
    console.SetHandler("LOOSE",
                       [](TFConsole& out, u32, char**)
                       {
                           PrintLine(out, "Mission lost !");
                           if (TFEngine* engine = out.GetEngine())
                               engine->endLostRequest = 1;
                           out.RequestClose();
                       });

    // The memory checks of a custom allocator this game does not have: the replies stay.
    console.SetHandler("FORGET", [](TFConsole& out, u32, char**) { out.Printf("Checking Memory result is %d", 1); });
    // The second line needs two words after the command, which makes three in all.
    console.SetHandler("ZORBEK",
                       [](TFConsole& out, u32 wordCount, char**)
                       {
                           PrintLine(out, "Valid");
                           if (wordCount >= 3)
                               PrintLine(out, "Calling the memory police...");
                       });

    // Invulnerability for one side's actors; nothing clears it again.
    for (const auto& [command, side, reply] : {std::tuple{"HIGHLANDER", 0u, "Friends invulnerable"},
                                               std::tuple{"HIGHLANDER2", 1u, "Foes invulnerable"}})
        console.SetHandler(command,
                           [side = side, reply = reply](TFConsole& out, u32, char**)
                           {
                               // Side 0 belongs to HIGHLANDER and side 1 to HIGHLANDER2. The
                               // captures copy the loop's values by name, since the tuples are
                               // gone once the loop ends and C++17 does not let a lambda capture
                               // structured bindings directly. Members that are not human actors
                               // are passed over.
                               if (TFEngine* engine = out.GetEngine())
                                   for (TFElement* member : engine->sideMembers[side])
                                       if (auto* human = dynamic_cast<TFElementActorHuman*>(member))
                                           human->invulnerable = 1;
                               PrintLine(out, reply);
                           });

    console.SetHandler("UBIQUITY",
                       [](TFConsole& out, u32, char**)
                       {
                           PrintLine(out, "Unblip !");
                           // The blip test limits the call to NPCs that are still shown as blips;
                           // the others are left untouched.
                           if (TFEngine* engine = out.GetEngine())
                               for (TFElement* npc : engine->npcs)
                                   if (npc->blip)
                                       npc->UnBlip();
                       });

    console.SetHandler("KOLKOZ",
                       [](TFConsole& out, u32, char**)
                       {
                           PrintLine(out, "New member !");
                           if (TFCampaign* campaign = TFCampaign::GetInstance())
                               campaign->RecruitMember(65535);
                       });

    console.SetHandler("ASSERTFALSE",
                       [](TFConsole& out, u32, char**)
                       {
                           PrintLine(out, "assert( false );");
                           // Sends the text through the error report with this place in the
                           // source. A real assert would abort the program or, in a build with
                           // NDEBUG, do nothing.
                           ReportError(1, __FILE__, __LINE__, "assert( false ) typed at the console");
                       });

    console.SetHandler("TOLVAN",
                       [](TFConsole& out, u32 wordCount, char** words)
                       {
                           PrintLine(out, "PCs knocked out !");
                           TFEngine* engine = out.GetEngine();
                           // The letters are the first argument. Without them, or without a level,
                           // only the line above is printed.
                           if (wordCount < 2 || !engine)
                               return;
                           // Each character of the word stands for one PC and is handled
                           // separately: "TK" reaches two PCs, and "KK" hurts the same one twice.
                           for (const char* c = words[1]; *c; ++c)
                           {
                               bool known = false;
                               // toupper is undefined for negative values, which a plain char can
                               // hold for accented letters, so the character goes through unsigned
                               // char first.
                               TFElementActorPC* pc = PCOfLetter(
                                   *engine, static_cast<char>(std::toupper(static_cast<unsigned char>(*c))), known);
                               // Three cases: a letter that names nobody gets the message, a known
                               // character without a PC on the level is skipped silently, and a PC
                               // that is present takes the pain.
                               if (!known)
                                   PrintLine(out, "Unknown character (use one or more of these : TKHYOEABS) !");
                               else if (pc)
                                   TFSequenceElementDamage::InflictPain(pc, 100, true);
                           }
                       });

    console.SetHandler("MISTER SANDMAN",
                       [](TFConsole& out, u32, char**)
                       {
                           // Goes through all elements of the level and picks PCs by the low four
                           // bits of kind, so neither the selection nor the list of PCs plays a
                           // part.
                           if (TFEngine* engine = out.GetEngine())
                               for (TFElement* e : engine->allElements)
                                   if ((e->kind & 15) == ElementPC)
                                       Hurt(e, 100, 0);
                           PrintLine(out, "Sweet dreams !");
                       });

    console.SetHandler("COMA",
                       [](TFConsole& out, u32, char**)
                       {
                           PrintLine(out, "Coma !");
                           TFEngine* engine = out.GetEngine();
                           // Without an engine the list is simply empty, so that case shares the
                           // reply for an empty selection and needs no branch of its own.
                           const std::vector<TFElementActorPC*> chosen =
                               engine ? SelectedPCs(*engine) : std::vector<TFElementActorPC*>{};
                           const TFCampaign* campaign = TFCampaign::GetInstance();
                           // The selection is tested before the amulets, so a player who has
                           // neither is told about the selection. Past both tests only the first
                           // selected PC is hurt, however many are selected.
                           if (chosen.empty())
                               PrintLine(out, "Please, select the PC to make sleep.");
                           else if (!campaign || campaign->GetValue(kAmulets) < 1)
                               PrintLine(out, "There not enough amulets left to put the selected PC in the coma.");
                           else
                               Hurt(chosen.front(), 10000, 0);
                       });

    console.SetHandler("SAN ALDRIC",
                       [](TFConsole& out, u32, char**)
                       {
                           PrintLine(out, "San Aldric");
                           TFEngine* engine = out.GetEngine();
                           // The loop below walks this copy, so it does not depend on what the
                           // damage does to the engine's own selection.
                           const std::vector<TFElementActorPC*> chosen =
                               engine ? SelectedPCs(*engine) : std::vector<TFElementActorPC*>{};
                           if (chosen.empty())
                               PrintLine(out, "You must select at least one PC.");
                           for (TFElementActorPC* pc : chosen)
                           {
                               // The same damage as COMA, but for each selected PC and with no
                               // look at the amulets.
                               Hurt(pc, 10000, 0);
                               // A PC may have no profile; the empty text stands in for its name
                               // because "%s" must not be given a null pointer.
                               out.Printf("%s has been recalled by San Aldric.",
                                          pc->GetProfile() ? pc->GetProfile()->lookupName.c_str() : "");
                           }
                       });

    // Ammunition for the selected PCs (arrows, wasp nets), or for every PC's three actions.
    for (const auto& [command, action, first, none] :
         {std::tuple{"AMOR", 1, "Arrows", "You must selected at meast one PC."},
          std::tuple{"WASP MASTER", 19, "Wasps", "You must selected at meast one PC which must go to paradise."}})
        console.SetHandler(command,
                           [action = action, first = first, none = none](TFConsole& out, u32, char**)
                           {
                               // The captured replies are pointers to string literals, which live
                               // for the whole program, so copying the pointers into the handler
                               // is enough.
                               PrintLine(out, first);
                               TFEngine* engine = out.GetEngine();
                               const std::vector<TFElementActorPC*> chosen =
                                   engine ? SelectedPCs(*engine) : std::vector<TFElementActorPC*>{};
                               // No return is needed after the message: with an empty list the
                               // loop below has nothing to do.
                               if (chosen.empty())
                                   PrintLine(out, none);
                               for (TFElementActorPC* pc : chosen)
                                   pc->SetAmmunitionPastMaximum(action, -1);
                           });
    console.SetHandler("FULLHOUSE",
                       [](TFConsole& out, u32, char**)
                       {
                           PrintLine(out, "Ammunition !");
                           // Works on every PC of the level, selected or not. Each of the three
                           // slots is first asked for its action, so each PC gets ammunition for
                           // what it can do itself, whereas AMOR and WASP MASTER name a fixed
                           // action.
                           if (TFEngine* engine = out.GetEngine())
                               for (TFElement* e : engine->pcs)
                                   if (auto* pc = dynamic_cast<TFElementActorPC*>(e))
                                       for (u32 slot = 0; slot < 3; ++slot)
                                           pc->SetAmmunitionPastMaximum(static_cast<i32>(pc->GetAction(slot)), 999);
                       });

    console.SetHandler("STATUS PC",
                       [](TFConsole& out, u32, char**)
                       {
                           if (TFEngine* engine = out.GetEngine())
                               for (TFElement* e : engine->pcs)
                                   if (auto* pc = dynamic_cast<TFElementActorPC*>(e))
                                   {
                                       // Coloured lines: the markup goes to the rich print.
                                       char line[96];
                                       // The handle is printed in hexadecimal because CALL reads
                                       // its first argument in that form: the number shown here
                                       // can be typed there as it stands. snprintf cuts a line
                                       // that is too long for the buffer instead of writing past
                                       // it.
                                       std::snprintf(line, sizeof line, "Actor ptr ....................... <COLOR=FF0000>%x",
                                                     pc->GetHandle());
                                       out.PrintRich(line);
                                       out.PrintRich(pc->IsPortraitShown()
                                                         ? "Interface Displayed ............. <COLOR=FF0000>YES"
                                                         : "Interface Displayed ............. <COLOR=FF0000>NO");
                                   }
                       });

    // Takes a PC's handle and then an action word, as in "CALL 1A2B HIDEINTERFACE". A missing
    // word, a malformed handle, a handle that fits no PC and an unknown action all end without a
    // reply.
    console.SetHandler("CALL",
                       [](TFConsole& out, u32 wordCount, char** words)
                       {
                           TFEngine* engine = out.GetEngine();
                           if (wordCount < 3 || !engine)
                               return;
                           // A handle is at most eight hexadecimal digits; anything else names no PC.
                           const std::string typed = words[1];
                           // Checking the characters first keeps out what strtoul would otherwise
                           // accept, such as a sign, leading blanks or "0x". Eight digits are the
                           // most that fit 32 bits, so the cast below loses nothing: "1A2B"
                           // becomes 6699.
                           if (typed.empty() || typed.size() > 8 ||
                               typed.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                               return;
                           const u32 handle = static_cast<u32>(std::strtoul(typed.c_str(), nullptr, 16));
                           TFElementActorPC* called = nullptr;
                           // The handle is only compared with those of the PCs on the level and
                           // never turned into a pointer, so a mistyped number finds nobody and
                           // does no harm.
                           for (TFElement* e : engine->pcs)
                               if (auto* pc = dynamic_cast<TFElementActorPC*>(e); pc && pc->GetHandle() == handle)
                                   called = pc;
                           if (!called)
                               return;
                           if (std::strcmp(words[2], "HIDEINTERFACE") == 0)
                           {
                               called->HidePortrait(false);
                               char line[96];
                               // The second colour tag returns to white, so only the handle itself
                               // is red and the closing bracket is not.
                               std::snprintf(line, sizeof line, "Hiding interface for ActorPC(<COLOR=FF0000>%x<COLOR=FFFFFF>)",
                                             handle);
                               out.PrintRich(line);
                           }
                           else if (std::strcmp(words[2], "DISPLAYINTERFACE") == 0)
                           {
                               called->ShowPortrait(true);
                               char line[96];
                               std::snprintf(line, sizeof line, "Displaying interface for ActorPC(<COLOR=FF0000>%x<COLOR=FFFFFF>)",
                                             handle);
                               out.PrintRich(line);
                           }
                       });

    // The mission profile gets its value before WinMission is called, because that value is to be
    // used when the mission ends won. A missing campaign, mission or profile skips only this step;
    // the win itself still goes ahead.
    console.SetHandler("I AM THE WINNER",
                       [](TFConsole& out, u32, char**)
                       {
                           // The campaign's state byte takes the winning value when this mission ends won.
                           if (TFCampaign* campaign = TFCampaign::GetInstance())
                               if (TFMission* mission = campaign->GetCurrentMission(); mission && mission->profile)
                                   mission->profile->aresOnWin = 9;
                           PrintLine(out, "Campaign won !");
                           out.RequestClose();
                           if (TFEngine* engine = out.GetEngine())
                               engine->WinMission(true);
                       });

    console.SetHandler("CHROMA",
                       [](TFConsole& out, u32 wordCount, char** words)
                       {
                           // Hues from 0 to 360, percentages up to 1000: other words are no numbers here.
                           float numbers[5] = {};
                           // In the order of the typed words: start hue, end hue, rotation,
                           // saturation, value. A new limit must keep to that order.
                           static const float kMaximum[5] = {360.0f, 360.0f, 360.0f, 1000.0f, 1000.0f};
                           // Six words are the command and its five numbers. As the loop runs only
                           // while this holds, words[i + 1] is never read past the last typed
                           // word.
                           bool valid = wordCount == 6;
                           for (u32 i = 0; valid && i < 5; ++i)
                           {
                               const char* word = words[i + 1];
                               // The word must be digits from start to end, with four at most,
                               // which keeps atoi far from overflow. "0090" is accepted as 90, but
                               // "-30", "1.5" and "00090" are refused.
                               valid = *word && std::strspn(word, "0123456789") == std::strlen(word) &&
                                       std::strlen(word) <= 4;
                               numbers[i] = valid ? static_cast<float>(std::atoi(word)) : 0.0f;
                               // The digit test alone would let 9999 through; this holds each
                               // number to its own limit. The first failure stops the loop and
                               // leads to the usage line.
                               valid = valid && numbers[i] <= kMaximum[i];
                           }
                           if (!valid)
                           {
                               PrintLine(out, "USAGE: CHROMA <start hue> <end hue> <rotation> <saturation> <value>");
                               return;
                           }
                           TFEngine* engine = out.GetEngine();
                           const std::vector<TFElementActorPC*> chosen =
                               engine ? SelectedPCs(*engine) : std::vector<TFElementActorPC*>{};
                           if (chosen.empty())
                           {
                               PrintLine(out, "You must select at least one PC.");
                               return;
                           }
                           // Only the first selected PC counts, and of its sprite only the frame
                           // shown at this moment decides which dictionary is edited.
                           TFSprite* sprite = chosen.front()->GetSprite();
                           TFFrameHolder* holder = TFFrameHolder::GetInstance();
                           // Stays null without a sprite or a holder, so the single test below
                           // covers those cases as well as a frame for which the holder returns no
                           // dictionary.
                           const TFFrameDictionary* dictionary =
                               sprite && holder
                                   ? holder->GetDictionary(sprite->GetFrameIdAt(sprite->GetSequence(), sprite->GetFrame()))
                                   : nullptr;
                           if (!dictionary)
                           {
                               PrintLine(out, "Current sprite is not dico based");
                               return;
                           }
                           // The holder keeps its dictionaries for the program: the edit lasts.
                           auto& colours = const_cast<TFFrameDictionary*>(dictionary)->colours;
                           // The edit is made on the colours as they are now, so repeating the
                           // command adds up: "CHROMA 0 360 30 100 100" typed twice turns the hues
                           // by 60 degrees, not 30.
                           const u32 patched = TFConsoleCommands::RotateHues(colours, numbers[0], numbers[1],
                                                                             numbers[2], numbers[3], numbers[4]);
                           out.Printf("Patching finished : %d pixels patched", static_cast<int>(patched));
                       });

    console.SetHandler("OPTIMIZE",
                       [](TFConsole& out, u32, char**)
                       {
                           TFFrameHolder* holder = TFFrameHolder::GetInstance();
                           if (!holder)
                               return;
                           TFFrameBlockPool& pool = holder->GetBlockPool();
                           // The free counts have to be taken before Compact changes them, because
                           // the report shows differences and not totals.
                           u32 before[TFFrameBlockPool::kClassCount] = {};
                           for (u32 i = 0; i < TFFrameBlockPool::kClassCount; ++i)
                               before[i] = pool.GetFreeCount(i);
                           const u32 merges = pool.Compact();
                           out.Printf("Free Blocks map after optimisation (%d merge)", static_cast<int>(merges));
                           // The label is the class's block size, doubling from 32: 00032, 00064,
                           // 00128 and so on. Both counts become int before the subtraction, since
                           // a class can lose free blocks: 5 before and 3 after gives -2, where
                           // unsigned numbers would wrap round to a huge value.
                           for (u32 i = 0; i < TFFrameBlockPool::kClassCount; ++i)
                               out.Printf("%05d: %d", static_cast<int>(32u << i),
                                          static_cast<int>(pool.GetFreeCount(i)) - static_cast<int>(before[i]));
                       });

    console.SetHandler("WAPPEN",
                       [](TFConsole& out, u32 wordCount, char** words)
                       {
                           PrintLine(out, "Blazons !");
                           // One blazon without an amount; as with the other amounts, a word that
                           // is not a number gives 0.
                           const i32 count = wordCount >= 2 ? TypedAmount(words[1]) : 1;
                           if (TFCampaign* campaign = TFCampaign::GetInstance())
                               campaign->AddValue(kBlazonsValue, count);
                           // Rebuilt after the value has been added, so that the panel is made
                           // from the new count.
                           if (TFGame* game = TFGame::GetInstance())
                               game->RebuildCampaignPanel();
                       });
    // The remaining commands are installed from here, so callers of Install must not call these
    // two as well.
    InstallCampaignCommands(console);
    InstallCharacterCommands(console);
}

// Commands that act on soldiers and other NPCs, together with those that raise alarms or win the
// mission. Most read the engine's lists directly; the ones for a single NPC go through the current
// actor.
void TFConsoleCommands::InstallCharacterCommands(TFConsole& console)
{
    console.SetHandler("NUKE",
                       [](TFConsole& out, u32, char**)
                       {
                           PrintLine(out, "Nuking ...");
                           int nuked = 0;
                           if (TFEngine* engine = out.GetEngine())
                               for (TFElement* e : engine->allElements)
                                   if ((e->kind & 31) == ElementSoldier)
                                   {
                                       // Uses the sequence manager held by this engine, not the
                                       // global instance that Hurt asks for. Both damage amounts
                                       // are 1000 here, while Hurt is called with 0 for the
                                       // second.
                                       engine->sequenceManager.LaunchElement(
                                           new TFSequenceElementDamage(1, 38, e, 1000, 1000));
                                       // Counts the damage elements launched, one for each soldier
                                       // found, and not the soldiers that die of them.
                                       ++nuked;
                                   }
                           out.Printf("Nuked %i soldiers", nuked);
                       });
    console.SetHandler("IRON KNUCKLE",
                       [](TFConsole& out, u32, char**)
                       {
                           // Narrower than NUKE: only soldiers of side 1 are put down, and with
                           // state 3, so they are knocked out and not killed.
                           if (TFEngine* engine = out.GetEngine())
                               for (TFElement* e : engine->npcs)
                                   if ((e->kind & 31) == ElementSoldier && e->GetSide() == 1)
                                       if (auto* soldier = dynamic_cast<TFElementActorHuman*>(e))
                                           PutDown(*soldier, 3);
                           PrintLine(out, "NPCs knocked out !");
                       });
    for (const auto& [command, state, reply] : {std::tuple{"MORPHEUS", 3u, "Sleep well..."},
                                                std::tuple{"HADES", 12u, "Sleep well... forever!"}})
        console.SetHandler(command,
                           [command = command, state = state, reply = reply](TFConsole& out, u32, char**)
                           {
                               // The command's own name is echoed first, which is why the lambda
                               // captures it along with the state and the reply.
                               PrintLine(out, command);
                               TFEngine* engine = out.GetEngine();
                               // A null engine leads to a null NPC, so the test below covers both,
                               // and the engine can be used without another test once an NPC has
                               // been found.
                               TFElementActorHuman* npc = engine ? ViewConeNPC(*engine) : nullptr;
                               if (!npc)
                               {
                                   PrintLine(out, kNoViewCone);
                                   return;
                               }
                               PutDown(*npc, state);
                               // The NPC is put down first and deselected afterwards; the local
                               // pointer keeps it reachable regardless of the current actor.
                               engine->SelectActor(nullptr, false);
                               PrintLine(out, reply);
                           });
    // One command for both directions: with an NPC as current actor it sends that one away, and
    // with no current actor it brings the last one back.
    console.SetHandler("HONOLULU",
                       [](TFConsole& out, u32, char**)
                       {
                           TFEngine* engine = out.GetEngine();
                           // A current actor that is not an NPC ends the command silently. Having
                           // no current actor at all must pass, because that is how an NPC is
                           // called back.
                           if (!engine || (engine->currentActor && !ViewConeNPC(*engine)))
                               return;
                           PrintLine(out, "Honolulu");
                           TFElement* absent = nullptr;
                           // The absent NPC is searched for by handle among the NPCs of the level
                           // that is running, so no pointer is kept that could outlive its
                           // element. A handle from another time that matches nobody leaves this
                           // null.
                           for (TFElement* e : engine->npcs)
                               if (s_absentNPC != 0 && e->GetHandle() == s_absentNPC)
                                   absent = e;
                           // Sending away takes precedence over bringing back, and the inWorld
                           // test stops an NPC that is already away from being sent again.
                           if (TFElementActorHuman* npc = ViewConeNPC(*engine); npc && npc->inWorld)
                           {
                               // Overwrites the handle of anyone sent away earlier, so only the
                               // latest one can be called back.
                               s_absentNPC = npc->GetHandle();
                               SendAway(*npc, true);
                               engine->SelectActor(nullptr, false);
                               PrintLine(out, "Bye, I'm on holiday.");
                           }
                           else if (absent && !absent->inWorld)
                           {
                               // The stored handle is not cleared. What prevents a second return
                               // is the inWorld test: once the NPC is back, typing the command
                               // again leads to the explanation below.
                               SendAway(*absent, false);
                               PrintLine(out, "I'm back!");
                           }
                           else
                               for (const char* line :
                                    {"Cheat couldn't be performed. There are two possibilities to do this cheat:",
                                     "(1) Enable a view cone, then use this cheat to send this guy to Honolulu",
                                     "(2) If (1) already done: Disable view cone, use this cheat to get last guy back "
                                     "from Honolulu."})
                                   PrintLine(out, line);
                       });
    console.SetHandler("LAST MAN STANDING",
                       [](TFConsole& out, u32, char**)
                       {
                           PrintLine(out, "Last man standing");
                           TFEngine* engine = out.GetEngine();
                           // Any current actor will do here, not just an NPC, since it is only
                           // used as the one to leave out.
                           if (!engine || !engine->currentActor)
                           {
                               PrintLine(out, kNoViewCone);
                               return;
                           }
                           // Sets the same two marks as SendAway but records no handle, so
                           // HONOLULU does not learn about the NPCs removed here.
                           for (TFElement* e : engine->npcs)
                               if (e != engine->currentActor)
                               {
                                   e->inWorld = 0;
                                   if (TFArtificialIntelligence* mind = TFArtificialIntelligence::Of(e))
                                       mind->AddFlags(4);
                               }
                           PrintLine(out, "Lonely hero...");
                       });
    console.SetHandler("WAKEUP",
                       [](TFConsole& out, u32, char**)
                       {
                           PrintLine(out, "Wake up !");
                           // The knockedOut test matters because the call inside is KnockOut
                           // itself: NPCs that are awake must not receive it.
                           if (TFEngine* engine = out.GetEngine())
                               for (TFElement* e : engine->npcs)
                                   if (auto* npc = dynamic_cast<TFElementActorHuman*>(e); npc && npc->knockedOut)
                                       npc->KnockOut(31, nullptr, 0);
                       });
    console.SetHandler("ROTER ALARM",
                       [](TFConsole& out, u32, char**)
                       {
                           // Soldiers are found by their class here and not by the bits of kind,
                           // because SetAlertMode is called on the soldier type.
                           if (TFEngine* engine = out.GetEngine())
                               for (TFElement* e : engine->allElements)
                                   if (auto* soldier = dynamic_cast<TFElementActorSoldier*>(e))
                                       soldier->SetAlertMode(1, 0);
                       });
    console.SetHandler("ALARM",
                       [](TFConsole& out, u32, char**)
                       {
                           if (TFEngine* engine = out.GetEngine())
                               engine->CallReinforcement(nullptr);
                       });
    console.SetHandler("DIES IRAE",
                       [](TFConsole& out, u32, char**)
                       {
                           PrintLine(out, "Dies irae");
                           // During a level the engine is asked to switch; without one the startup
                           // record's flag is flipped directly. The reply is chosen from that flag
                           // after either path, so it reports the state that resulted and not the
                           // one asked for.
                           if (TFEngine* engine = out.GetEngine())
                               engine->ToggleRecording();
                           else
                               g_startupRecord.vengeanceMode = g_startupRecord.vengeanceMode ? 0 : 1;
                           PrintLine(out, g_startupRecord.vengeanceMode ? "Mine is the vengeance, says the Lord !"
                                                                        : "The Lord pardons...");
                       });
    // Wins the current mission as if its money had been gathered, and does nothing at all, not
    // even print, at the location excluded below. The order counts: money, new members and blazons
    // are entered first, then the panel is rebuilt, and WinMission comes last.
    console.SetHandler("WIN",
                       [](TFConsole& out, u32, char**)
                       {
                           TFCampaign* campaign = TFCampaign::GetInstance();
                           TFMission* mission = campaign ? campaign->GetCurrentMission() : nullptr;
                           if (mission && mission->profile && mission->profile->location == kConsoleHomeCamp)
                               return;
                           PrintLine(out, "Mission won !");
                           out.RequestClose();
                           TFEngine* engine = out.GetEngine();
                           // The gains need both a campaign to hold them and an engine to read
                           // them from. If either is missing they are skipped, while the steps
                           // after this block make their own tests.
                           if (campaign && engine)
                           {
                               // The money the level held at its start, less what the band has
                               // already taken of it, as if it had all been gathered.
                               const TFMissionStat& stat = engine->missionStat;
                               // With 300 carried, 200 in bonuses and 120 already gained, 300 +
                               // 200 - 120 = 380 is added, which spares the campaign from getting
                               // the 120 twice.
                               campaign->AddValue(kRansomMoney, stat.moneyCarried + stat.moneyInBonuses - stat.moneyGained);
                               WinnersJoinTheGang(*engine, *campaign, mission);
                           }
                           if (TFGame* game = TFGame::GetInstance())
                               game->RebuildCampaignPanel();
                           // Tested again because the block above also depends on the campaign: a
                           // level without one can still be won.
                           if (engine)
                               engine->WinMission(true);
                       });
}

// Adds the PCs that a mission brings to the gang, then the blazons left on the level. It reads the
// level's elements, so it has to run while the engine still holds them, which is why WIN calls it
// before WinMission.
void TFConsoleCommands::WinnersJoinTheGang(TFEngine& engine, TFCampaign& campaign, const TFMission* mission)
{
    // Missions and characters are both matched by exact text, so a name changed in the game's
    // tables has to be changed here too. A mission without a row brings nobody.
    static const struct
    {
        const char* mission;
        std::vector<const char*> names;
    } kJoining[] = {{"S01_Cal_VL", {"Wystan", "Paysan A", "Paysan B", "Paysan C"}},
                    {"S02_Lei_MP", {"Orrin Ashby"}},
                    {"S03_FoB_MP", {"Petit Bram"}},
                    {"S04_Der_EC", {"Frere Hobb"}},
                    {"S05_Yrk_EC", {"Lady Elsbeth"}},
                    {"H07_Cal_MK", {"Paysan A", "Paysan B", "Paysan C"}}};
    // A missing mission or profile matches no row, so nobody joins, but the blazons below are
    // still counted.
    const std::string id = mission && mission->profile ? mission->profile->missionName : std::string();
    // A listed character is skipped when the campaign does not know the name or the level has no
    // PC for it, so a row may name more people than are present.
    for (const auto& row : kJoining)
        if (id == row.mission)
            for (const char* name : row.names)
                if (TFElementActorPC* pc = PCOfCharacter(engine, CharacterNamed(name)))
                    engine.AddPCToGang(*pc);
    // The blazons the level's active objects of item 18 hold.
    i32 blazons = 0;
    // Only objects still in the world count, so those already taken out of it are not added again.
    // The state of such an object is its number of blazons: two objects with states 2 and 3 add 5.
    for (TFElement* e : engine.allElements)
        if (auto* object = dynamic_cast<TFElementObject*>(e); object && object->inWorld && object->GetItemIndex() == 18)
            blazons += static_cast<i32>(object->GetState());
    campaign.AddValue(kBlazonsValue, blazons);
}

// The commands that report on the campaign as a whole or load it from a file; neither touches the
// engine.
void TFConsoleCommands::InstallCampaignCommands(TFConsole& console)
{
    console.SetHandler("REPORT",
                       [](TFConsole& out, u32, char**)
                       {
                           PrintLine(out, "Reporting...\n");
                           if (const TFCampaign* campaign = TFCampaign::GetInstance())
                               campaign->Report();
                       });

    // The typed word names a savegame file relative to the game folder, read as the game reads a
    // savegame's campaign. A name that could leave the game folder (absolute, a drive, "..") is
    // refused without being opened: the console is no way to read the rest of the disk. A file
    // that cannot be read whole leaves the campaign as it was and is reported, not taken as loaded.
    console.SetHandler("CAMPAIGN",
                       [](TFConsole& out, u32 wordCount, char** words)
                       {
                           // Exactly one word may follow the command. A file name with a blank in
                           // it arrives as two words and is refused here.
                           if (wordCount != 2)
                           {
                               PrintLine(out, "Verboten : Please enter a valid filename !");
                               return;
                           }
                           TFCampaign* campaign = TFCampaign::GetInstance();
                           const std::string typed = words[1];
                           // The order of the tests carries the rule: each runs only if the one
                           // before it passed, so a name outside the game folder is dropped before
                           // the disk is asked about it, and a folder is dropped before any
                           // loading. Having no campaign and every other failure give the same
                           // reply, which does not tell the player which test failed.
                           if (campaign && platform::FileSystem::IsConfined(typed) &&
                               !platform::FileSystem::IsDirectory(typed) && campaign->LoadSaveGameFile(typed))
                               PrintLine(out, "Campaign values loaded !");
                           else
                               PrintLine(out, "Kaputt !");
                       });
}

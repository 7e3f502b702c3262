/*
 * Runs one player character through a level: built from a gang member, placed on a start record,
 * given a portrait, ticked, hurt and taken off the map. Health and ammunition are read through
 * pcStatus, set from that gang member, while the selected, pending, disabled and locked actions
 * are kept in the actor and mirrored on the portrait. Commands arrive as sequence elements, which
 * are checked for priority, action state and posture here, with the human base class answering for
 * the rest. Action slots hold deeds to be done later and launch copies of recorded ones. BeamTo
 * calls PrepareForLevel before placing the body, so the footprint and portrait exist by then.
 */
#include "game/characters/TFElementActorPC.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFCharacterProfile.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFProfileManager.h"
#include "game/campaign/TFRandom.h"
#include "game/campaign/TFStartSlot.h"
#include "game/characters/TFBow.h"
#include "game/characters/TFGangControlCalls.h"
#include "game/characters/TFGangMember.h"
#include "game/characters/TFOrder.h"
#include "game/characters/TFPCAction.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFActionState.h"
#include "game/elements/TFElementObject.h"
#include "game/elements/TFItemIndex.h"
#include "game/elements/TFOrderCode.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFBeamMe.h"
#include "game/engine/TFElementKindList.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/engine/TFSpriteScriptor.h"
#include "game/engine/TFTitbits.h"
#include "game/interface/TFWidgetPortrait.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/script/TFSequenceManager.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFCommandMessage.h"
#include "game/start/TFGame.h"
#include "game/start/TFMessenger.h"
#include "game/start/TFStartupRecord.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSector.h"
#include "game/world/TFSightObstacle.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{

constexpr u32 kPurse = 4;
constexpr u32 kGaugeFull = 39;
constexpr u32 kSlotIcon = 14;
constexpr u32 kSlotIconRunning = 15;
constexpr u32 kGaugeEmpty = 40;
constexpr u32 kPortraitStrip = 41;
// The portrait's rescue buttons: the amulet, the guard, the trumpet.
constexpr u32 kAmuletButton = 165;
constexpr u32 kGuardButton = 209;
constexpr u32 kTrumpetButton = 224;
constexpr u32 kHomeForestLocation = 8;

// A missing campaign, mission or profile answers false, so an unforced ShowPortrait or
// HidePortrait then acts as on an ordinary map.
bool PCInHomeForest()
{
    const TFCampaign* campaign = TFCampaign::GetInstance();
    const TFMission* mission = campaign ? campaign->GetCurrentMission() : nullptr;
    return mission && mission->profile && mission->profile->location == kHomeForestLocation;
}
// Bit of a sector's kind that keeps a PC selectable although its inWorld is 0; see IsSelectable.
constexpr u32 kHiddenSector = 0x2000;

// One row per lookup name. A button of -1 has no picture, and CreatePortrait turns that into
// resource 0.
struct PortraitRow
{
    const char* debugName;
    i32 face, card, buttons[3];
};
const PortraitRow kPortraits[] = {
    {"Tavish des landes", 71, 299, {76, 77, 78}}, {"Tavish des villes", 71, 299, {76, 77, 78}},
    {"Petit Bram", 42, 302, {43, 44, 45}},        {"Frere Hobb", 72, 303, {79, 80, 81}},
    {"Wystan", 74, 300, {85, 86, 87}},            {"Orrin Ashby", 75, 301, {88, 89, 90}},
    {"Lady Elsbeth", 73, 304, {82, 83, 84}},      {"Paysan A", 113, 305, {192, 193, -1}},
    {"Paysan B", 114, 306, {116, 117, -1}},       {"Paysan C", 115, 307, {194, 195, -1}},
};

// The match is exact and the first row wins. A miss gives null, and each caller has its own
// fallback: 71 for face and card, -1 for a button.
const PortraitRow* FindPortrait(const std::string& debugName)
{
    for (const PortraitRow& row : kPortraits)
        if (debugName == row.debugName)
            return &row;
    return nullptr;
}

// The hero's two profiles must be rows 0 and 1 of the characters table.
TFCharacterProfile* HeroProfile(u32 row, const char* name, const char* fatalText)
{
    // The row is checked against the table's size before its name is read, so a short table does
    // not lead to a read past its end in the test.
    const auto& characters = TFProfileManager::GetInstance()->GetCharacters();
    if (row >= characters.size() || characters[row]->typeName != name)
        ReportError(1, __FILE__, __LINE__, "%s", fatalText);
    return characters[row];
}

// The floor a start record stands on (null for none): it must be a projection area whose box
// holds the record's point; a record naming something else is a broken level.
TFSightObstacle* BeamArea(const TFBeamMe& start, const TFFastFindGrid& grid)
{
    if (start.projectionArea == TFElementActorPC::kNoSlot)
        return nullptr;
    // The truncated numbers serve the error texts; the box test below uses the exact position.
    const i32 x = static_cast<i32>(start.position.x), y = static_cast<i32>(start.position.y);
    const auto& areas = grid.GetSightObstacles();
    if (start.projectionArea >= areas.size())
        ReportError(1, __FILE__, __LINE__,
                    "DA FÄLLT MIR NICHTS MEHR EIN ! Beam-me (%d,%d) names projection area %u of %u !", x, y,
                    static_cast<unsigned>(start.projectionArea), static_cast<unsigned>(areas.size()));
    TFSightObstacle* area = areas[start.projectionArea];
    // The obstacle table holds more than floors, so a valid index is not enough: the entry must
    // also carry the floor bit.
    if (!(area->kind & TF_SIGHT_FLOOR))
        ReportError(1, __FILE__, __LINE__, "DA FÄLLT MIR NICHTS MEHR EIN ! Beam-me (%d,%d) not lying on projection area !",
                    x, y);
    if (!area->mapBox.Contains(start.position))
        ReportError(1, __FILE__, __LINE__,
                    "DA FÄLLT MIR NICHTS MEHR EIN ! Beam-me (%d,%d) map position not lying in projection area screen "
                    "box !",
                    x, y);
    return area;
}

} // namespace

// Takes its profile from the member and, for the hero, may swap it and write the choice back, so
// that actor and member agree. Weapons, script profiles and portrait wait for PrepareForLevel.
TFElementActorPC::TFElementActorPC(TFGangMember* member)
    : TFElementActorHuman(ElementPC, 0, member), gangMember(member), profile(member->profile), pcStatus(member)
{
    code = ClassCodePC;
    inWorld = 1;
    // The hero has two profiles, and the engine's levelFlag picks one. A TavishTown member on a
    // level with the flag set gets row 0, TavishFenn; a TavishFenn member with the flag at 0, or
    // with no engine, gets row 1, TavishTown. A profile that already fits is kept.
    if (profile->typeName == "TavishTown" || profile->typeName == "TavishFenn")
    {
        hero = 1;
        const TFEngine* engine = TFEngine::GetInstance();
        const bool heroLevel = engine && engine->levelFlag != 0;
        if (profile->typeName == "TavishTown" && heroLevel)
            profile = HeroProfile(0, "TavishFenn",
                                  "UNGLAUBLICH ABER WAHR : Tavish Fenn profile is not at position 0 in character profiles !");
        else if (profile->typeName == "TavishFenn" && !heroLevel)
            profile = HeroProfile(1, "TavishTown",
                                  "UNGLAUBLICH ABER WAHR : Tavish Town profile is not at position 1 in character profiles !");
        member->profile = profile;
    }
    if (!drawManager)
        drawManager = VXDrawManager::GetInstance();
    if (drawManager)
        for (int i = 0; i < 3; ++i)
            outlineColors[i] = static_cast<u16>(drawManager->MakeColor(165, 255, 82));
    silhouette.framesLeft = 0;
    silhouette.framesTotal = 20;
    silhouette.seconds = 1.0f;
    outlineRequested = 0;
    actionState = 1;
    // The start option makes every PC, and its human part, take no lasting harm.
    pcInvulnerable = g_startupRecord.pcsInvulnerable;
    invulnerable = g_startupRecord.pcsInvulnerable;
    // In the home camp every PC shows the icon of the zone it stands in.
    const TFGame* game = TFGame::GetInstance();
    if (game && game->inWendmoor)
        if (TFTitbits* titbits = TFTitbits::GetInstance())
            titbits->AddTitbit(VXGeoVector3D(0, 0, 0), 0, TitbitKindZone, this, 0, nullptr, false, -1);
}

TFElementActorPC::~TFElementActorPC()
{
    // The portrait was given plain pointers to this actor and to portraitMessages, so it is
    // destroyed here, before those members go.
    portrait.reset();
    for (TFActionSlot& slot : slots)
        EmptySlot(slot);
}

// --- Entering a level ----------------------------------------------------------------------------

void TFElementActorPC::PrepareForLevel()
{
    const TFProfileManager* profiles = TFProfileManager::GetInstance();
    const i32 row = profiles->IndexOfCharacter(profile);
    // Weapon numbers are table index + 1, 0 for none.
    if (profile->handToHandWeapon > profiles->GetWeapons().size() ||
        profile->shootWeapon > profiles->GetShootWeapons().size())
        ReportError(1, __FILE__, __LINE__, "Character profile %d (%s): weapon number past the weapon tables", row,
                    profile->typeName.c_str());
    // The stored numbers are turned into table indices by taking off 1. Hand weapon 3 with
    // shooting weapon 0 passes 2 and -1, where -1 stands for none. A PC with a shooting weapon
    // alone gets its bow directly, without CreateWeapons.
    if (profile->handToHandWeapon != 0)
        CreateWeapons(static_cast<i32>(profile->handToHandWeapon) - 1, static_cast<i32>(profile->shootWeapon) - 1);
    else if (profile->shootWeapon != 0)
        bow = new TFBow(profile->shootWeapon - 1);
    if (sprite)
    {
        sprite->SetScriptProfile(TFSpriteScriptor::kCharacters, profile->typeName, profile->lookupName, 0);
        // The replacement is optional and goes in as script 1, beside the normal script 0.
        if (!profile->replacementProfile.empty())
            sprite->SetScriptProfile(TFSpriteScriptor::kCharacters, profile->typeName, profile->replacementProfile, 1);
        if (grid)
        {
            const auto& footprints = grid->GetClassFootprints();
            if (profile->offsetIndex >= footprints.size())
                ReportError(1, __FILE__, __LINE__, "Character profile %d (%s): size index %u past the footprint table",
                            row, profile->typeName.c_str(), static_cast<unsigned>(profile->offsetIndex));
            // The table holds half sizes, mirrored about the body's centre: (6, 4) becomes a box
            // from (-6, -4) to (6, 4).
            const VXGeoVector2D e = footprints[profile->offsetIndex];
            TFPositionInterface& p = GetPlacement();
            p.footprint = VXGeoBoundingBox2D(-e.x, -e.y, e.x, e.y);
            p.sizeClass = profile->offsetIndex;
            // The footprint table is the path graph's class table: the body's class is its size.
            p.movementClass = profile->offsetIndex;
        }
    }
    CreateDrawSurfaces();
    CreatePortrait();
}

// Builds the portrait once; a second call returns at once and keeps the widget. It must run before
// ShowPortrait, which does nothing without one.
void TFElementActorPC::CreatePortrait()
{
    if (portrait)
        return;
    portrait = std::make_unique<TFWidgetPortrait>(0, this);
    portrait->SetGaugeResources(kGaugeFull, kGaugeEmpty, kPortraitStrip);
    // An unknown name still yields face 71, so -1 means that there is no profile.
    const i32 face = profile ? GetPortraitPicture(profile->lookupName) : -1;
    if (face >= 0)
        portrait->SetPicture(static_cast<u32>(face));
    portrait->SetAmuletResource(kAmuletButton);
    portrait->SetGuardResource(kGuardButton);
    portrait->SetTrumpetResource(kTrumpetButton);
    // Health below 0 is raised to 0 before the unsigned cast; -5 would otherwise show as 65531.
    portrait->SetGauge(static_cast<u16>(std::max<i16>(GetHealth(), 0)), 100);
    const u32 me = GetHandle();
    // The portrait receives plain pointers, so the messages are owned here, by number: 0 to 8 are
    // three for each action button, 9 to 17 three for each slot icon, 18 the shared message for no
    // action. For i = 2 that is 6, 7, 8 and 15, 16, 17.
    auto message = [&](u32 n, u32 code, u32 value)
    {
        portraitMessages[n] = std::make_unique<TFButtonMessage>(code, me, value);
        return portraitMessages[n].get();
    };
    TFButtonMessage* noAction = message(18, BtnSetPendingAction, 0);
    for (u16 i = 0; i < 3; ++i)
    {
        const u32 action = profile ? profile->actions[i] : 0;
        // The third button alone can be taken away; an empty first or second action still gets a
        // button, with action 0.
        if (i == 2 && action == 0)
        {
            portrait->RemoveThirdAction();
            break;
        }
        const i32 picture = profile ? GetActionButtonPicture(profile->lookupName, i) : -1;
        // An action that never carries a count has nothing to launch from its button's right side.
        const bool counted = profile && profile->actionCounts[i] != 0;
        TFButtonMessage* launch = message(3 * i + 1, BtnLaunchGeneric, action);
        TFButtonMessage* launchB = message(3 * i + 2, BtnLaunchGenericB, action);
        portrait->SetActionButton(i, picture >= 0 ? static_cast<u32>(picture) : 0,
                                  message(3 * i, BtnSetPendingAction, action), nullptr, noAction,
                                  counted ? launch : noAction, counted ? launchB : noAction, GetActionText(action));
    }
    for (u16 i = 0; i < 3; ++i)
        portrait->SetSlotIcon(i, kSlotIcon, kSlotIconRunning, message(9 + 3 * i, BtnSlotActionHover, i),
                              message(10 + 3 * i, BtnLaunchSlotAction, i), message(11 + 3 * i, BtnCancelSlotAction, i));
    for (u32 i = 0; i < 3; ++i)
        ShowAmmunition(profile ? static_cast<i32>(profile->actions[i]) : 0);
    portrait->RefreshActionButtons();
    // An action with none left, or the purse while the gang lacks its 50, starts the level greyed.
    constexpr u32 kPurse = 4;
    constexpr i32 kPurseMoney = 50;
    const TFCampaign* campaign = TFCampaign::GetInstance();
    for (u32 i = 0; i < 3 && profile; ++i)
    {
        const u32 action = profile->actions[i];
        if (action == 0)
            continue;
        // A null counter means the action is not counted, which differs from a counter at 0: the
        // first stays usable, the second is greyed.
        const u16* counter = pcStatus ? pcStatus->GetAmmunitionPtr(static_cast<i32>(action)) : nullptr;
        if ((counter && *counter == 0) || (action == kPurse && campaign && campaign->GetValue(1) < kPurseMoney))
            DisableAction(i);
    }
}

// A portrait in the party bar is told through the messenger, one outside it is changed directly.
// The greying at the end of CreatePortrait takes the direct way when called from BeamTo, since
// ShowPortrait comes later. Without a portrait nothing happens, and the actor's own flags still
// hold the state.
void TFElementActorPC::TellPortraitButton(u32 code, u32 index)
{
    if (!portrait)
        return;
    if (portrait->inPartyBar)
    {
        TFButtonMessage message(code, GetHandle(), index);
        TFMessenger::Instance().Dispatch(message);
        return;
    }
    if (code == BtnActionSlotDisabled)
        portrait->DeselectActionButton(static_cast<u16>(index));
    else if (code == BtnActionSlotEnabled)
        portrait->EnableActionButton(static_cast<u16>(index));
    else if (code == BtnActionCommitted)
        portrait->DisableActionButtons();
}

// Unless forced, the home forest leaves the party bar alone. HidePortrait has the same guard, so
// an unforced hide does not remove there what a forced show put in.
void TFElementActorPC::ShowPortrait(bool force)
{
    if (!portrait || (!force && PCInHomeForest()))
        return;
    if (TFGame* game = TFGame::GetInstance())
        game->AddToPartyBar(portrait.get());
}

void TFElementActorPC::HidePortrait(bool force)
{
    if (!portrait || (!force && PCInHomeForest()))
        return;
    if (TFGame* game = TFGame::GetInstance())
        game->RemoveFromPartyBar(portrait.get());
}

bool TFElementActorPC::IsPortraitShown() const
{
    return portrait && portrait->inPartyBar != 0;
}

// Puts the PC on a start record. The profile's footprint is set first, then layer, sector, point
// and floor are filled in before Validate looks at the placement as a whole. The stance and the
// idle element come last, when the body already stands in its place.
void TFElementActorPC::BeamTo(const TFBeamMe& start)
{
    startSlot = start.index;
    PrepareForLevel();
    ShowPortrait(false);
    TFPositionInterface& p = GetPlacement();
    p.layer = start.layer;
    p.sector = grid ? grid->ResolveSectorId(start.sectorId, true, false, "Beam-me") : nullptr;
    p.groundMaterial = start.material;
    p.SetMapPoint(start.position);
    p.SetCarrier(grid ? BeamArea(start, *grid) : nullptr);
    p.Validate();
    // Directions run from 0 to 15, so a record's 17 becomes 1. Facing and wanted facing get the
    // same value, which leaves no turn to make.
    p.direction = p.targetDirection = static_cast<u16>(start.direction & 15);
    if (sprite)
        sprite->SetDepthNextTo(nullptr, 0);
    SyncFromSprite();
    TakePlaceAsMoveTarget();
    if (!start.scriptReference.empty())
        BindScript(start.scriptReference);
    SetInitialAction(start.initialAction);
    LaunchIdleElement();
}

// Translates a start record's action into a posture and an action state by table: action 14 gives
// posture 10 and state 0, while action 0 gives 1 and 1. An action not in the table is reported at
// level 0 and the PC then stands relaxed, so the level goes on.
void TFElementActorPC::SetInitialAction(u32 startAction)
{
    struct Row
    {
        u32 action, posture, state;
    };
    static const Row kRows[] = {{0, 1, 1},    {3, 1, 0},    {270, 1, 0},  {14, 10, 0},  {45, 13, 0},  {47, 12, 0},
                                {48, 3, 0},   {134, 21, 0}, {136, 22, 0}, {159, 8, 0},  {162, 6, 0},  {219, 18, 0}};
    for (const Row& row : kRows)
        if (row.action == startAction)
        {
            SetPostureAndActionState(row.posture, row.state);
            // A PC that starts hidden shows the hiding mark over its head.
            if (row.posture == PostureHiding || row.posture == PostureHidingLow)
                if (TFTitbits* titbits = TFTitbits::GetInstance())
                    titbits->AddTitbit(VXGeoVector3D(0, 0, 0), 0, TitbitKindPosture, this, 0, nullptr, false, -1);
            return;
        }
    ReportError(0, __FILE__, __LINE__, "ACHTUNG : Unknown initial action %d !", static_cast<int>(startAction));
    SetPostureAndActionState(PostureStanding, StateRelaxed);
}

void TFElementActorPC::PlaceGang(TFElementKindList& all, const std::vector<TFBeamMe>& starts)
{
    TFCampaign* campaign = TFCampaign::GetInstance();
    if (!campaign)
        return;
    // The campaign chooses who takes which place and knows start records as slots; homeNumber
    // carries the record's index, by which the hook finds the record again.
    std::vector<TFStartSlot> slots;
    for (const TFBeamMe& start : starts)
    {
        TFStartSlot slot;
        slot.x = start.position.x;
        slot.y = start.position.y;
        slot.direction = static_cast<u8>(start.direction & 15);
        slot.homeNumber = start.index;
        slot.needFlags = start.flags;
        slot.requiredPC = start.recordByte;
        slot.name = start.scriptReference;
        slots.push_back(slot);
    }
    // One PC per member: those the level's own records placed are not placed again.
    std::vector<const TFGangMember*> standing;
    for (TFElement* element : all)
        if (const auto* pc = dynamic_cast<const TFElementActorPC*>(element))
            standing.push_back(pc->GetGangMember());
    bool placed = false;
    // The hook holds references to this call's locals and parameters. It must be cleared once
    // ResetPlacedFlags has returned, or a later placement would write through dead references.
    campaign->SetPlaceHook(
        [&all, &starts, &placed](TFGangMember& member, const TFStartSlot& slot, bool scatter)
        {
            // The first record with the slot's number is used; if none has it, no actor is made.
            // The new PC is beamed and, if asked, scattered before it joins the element list, so
            // the list does not hold it half placed.
            for (const TFBeamMe& start : starts)
                if (start.index == slot.homeNumber)
                {
                    auto* pc = new TFElementActorPC(&member);
                    pc->BeamTo(start);
                    if (TFEngine* engine = TFEngine::GetInstance(); engine && scatter)
                        engine->ScatterElement(pc);
                    all.Append(pc);
                    placed = true;
                    return;
                }
        });
    campaign->ResetPlacedFlags(slots, standing);
    campaign->SetPlaceHook(nullptr);
    // With the gang on the level, the player's clicks command it.
    if (TFEngine* engine = TFEngine::GetInstance(); engine && placed)
    {
        // controlCalls is a plain pointer to the object that gangControlCalls owns, so the two
        // must be changed together.
        engine->gangControlCalls = std::make_unique<TFGangControlCalls>(*engine);
        engine->controlCalls = engine->gangControlCalls.get();
    }
}

// --- Per tick --------------------------------------------------------------------------------------

bool TFElementActorPC::Update()
{
    // A frozen PC skips the human tick and the healing below, but still answers true, as after a
    // normal tick.
    if (frozen)
        return true;
    if (!TFElementActorHuman::Update())
        return false;
    // A body borne on a bearer's shoulders is drawn over it, whichever of the two moved last.
    if (posture == PostureCarried && carrier && sprite && carrier->GetSprite())
    {
        sprite->SetDepthNextTo(carrier->GetSprite(), 0);
        depth = sprite->GetDepth();
    }
    const i16 health = GetHealth();
    // Health below 75 jumps to 75, then gains one a tick up to 100: 40 goes to 75, then 76. The
    // early return keeps the slower healing below from being added on top.
    if (pcInvulnerable && health < 100)
    {
        SetHealth(static_cast<i16>(health < 75 ? 75 : health + 1), 0, 1);
        return true;
    }
    const TFEngine* engine = TFEngine::GetInstance();
    // On difficulty 0 the PC regains one point on each tick number divisible by 100, but not while
    // it is linked in a fight or in the amulet's sleep.
    if (health < 100 && TFPlayerProfileManager::Current().difficulty == 0 && engine &&
        engine->tick % 100 == 0 && links.empty() && !IsKnockedOut())
        SetHealth(static_cast<i16>(health + 1), 0, 1);
    return true;
}

// Settles the loss of the PC with campaign, statistics, slots and portrait first, and leaves the
// removal itself to the base class at the end.
void TFElementActorPC::LeaveLevel(u32 argument)
{
    constexpr u32 kAmulets = 0;
    TFCampaign* campaign = TFCampaign::GetInstance();
    TFEngine* engine = TFEngine::GetInstance();
    const bool vip = IsVIP();
    auto send = [this](u32 code, u32 value)
    {
        TFButtonMessage message(code, GetHandle(), value);
        TFMessenger::Instance().Dispatch(message);
    };
    // A VIP keeps its place in the gang while the campaign has an amulet left; with none, or for
    // any other PC, the member is struck off. With no campaign the focus message is still sent.
    if (!vip || !campaign || campaign->GetValue(kAmulets) == 0)
    {
        send(BtnSetFocusActor, 0);
        if (campaign)
            campaign->RemoveGangMember(gangMember);
    }
    // The trumpet calls in a member of the gang that is not on the map. Asked without picking
    // one, so that no random number is drawn here.
    if (!vip && campaign && portrait)
    {
        const auto& gang = campaign->GetGang();
        if (std::any_of(gang.begin(), gang.end(), [](const TFGangMember* m) { return !m->placed && !m->profile->hero; }))
            portrait->EnableTrumpet();
    }
    if (!vip && engine)
        ++engine->missionStat.peasantsLost;
    if (engine)
        engine->missionStat.RemoveRecruit(*gangMember);
    // Slots are emptied by message, as when the player cancels them, so listeners hear of each
    // one.
    for (u32 slot = 0; slot < kSlotCount; ++slot)
        send(BtnCancelSlotAction, slot);
    if (portrait)
        portrait->EnterOutOfAction();
    TFElementActorHuman::LeaveLevel(argument);
}

void TFElementActorPC::ReduceHealth(i16 amount, TFElementActor* source)
{
    constexpr u32 kAmulets = 0;
    // A blow equal to the health left counts as deadly: at 30 health a blow of 29 is passed on
    // here, a blow of 30 goes on to the amulet test.
    if (GetHealth() > amount)
    {
        TFElementActorHuman::ReduceHealth(amount, source);
        return;
    }
    // A blow that would kill: a PC already in the amulet's sleep takes nothing; the hero, while
    // the band has an amulet, is spared by it and falls into that sleep instead.
    if (IsKnockedOut())
        return;
    TFCampaign* campaign = TFCampaign::GetInstance();
    if (!IsVIP() || !campaign || campaign->GetValue(kAmulets) <= 0)
    {
        TFElementActorHuman::ReduceHealth(amount, source);
        return;
    }
    // The flag goes up before KnockOut, which then holds the sleep at its maximum. Later deadly
    // blows are dropped by the test above, but lighter ones still count: at 5 health a blow of 3
    // is passed to the base class.
    pcStatus->SetKnockedOut(1);
    SetHealth(5, 0, 0);
    KnockOut(kMaxKnockOut, source, 0);
    for (u32 slot = 0; slot < kSlotCount; ++slot)
    {
        TFButtonMessage empty(BtnCancelSlotAction, GetHandle(), slot);
        TFMessenger::Instance().Dispatch(empty);
    }
    if (portrait)
        portrait->EnterOutOfAction();
    SetPosture(PostureKnockedOut);
    // Each rescue costs one amulet, so the next deadly blow after waking needs another.
    campaign->AddValue(kAmulets, -1);
}

void TFElementActorPC::KnockOut(u16 level, TFElementActor* source, u8 force)
{
    // The amulet's sleep lasts until someone wakes the PC: it does not wear off.
    TFElementActorHuman::KnockOut(IsKnockedOut() ? kMaxKnockOut : level, source, force);
    // A PC that goes down leaves the player's selection.
    TFEngine* engine = TFEngine::GetInstance();
    if (knockedOut && engine && engine->selection.Find(this, 1) != -1)
    {
        TFButtonMessage deselect(BtnDeselect, GetHandle());
        TFMessenger::Instance().Dispatch(deselect);
    }
}

void TFElementActorPC::Resuscitate()
{
    // The flag must fall first: while it is set, KnockOut replaces the level 0 passed below with
    // the maximum, and the PC would sleep on.
    pcStatus->SetKnockedOut(0);
    KnockOut(0, nullptr, 1);
    Speak(19, 0, 255);
    SetHealth(50, 0, 0);
    LaunchIdleElement();
}

// A countdown that answers true once. From 2 the calls give false, false, true; the timer then
// rests at -1 and gives false until it is set again.
bool TFElementActorPC::TickTimer()
{
    if (tickTimer < 0)
        return false;
    if (tickTimer == 0)
    {
        tickTimer = -1;
        return true;
    }
    --tickTimer;
    return false;
}

u16 TFElementActorPC::GetOrderingValue() const
{
    return profile->orderWeight;
}

// The amulet's sleep, kept in the status. The actor's own knockedOut, which KnockOut reads, is a
// separate value.
bool TFElementActorPC::IsKnockedOut() const
{
    return pcStatus->GetKnockedOut() != 0;
}

// --- Health and supplies ---------------------------------------------------------------------------

i16 TFElementActorPC::GetHealth() const
{
    return static_cast<i16>(pcStatus->GetHealth());
}

void TFElementActorPC::SetHealth(i16 value, u32 leaveArgument, u8 showChange)
{
    const i16 old = GetHealth();
    TFElementActorHuman::SetHealth(value, leaveArgument, showChange);
    // Health is read back instead of using the value passed, because the base call decides what is
    // stored. The drop must exceed 20 for a remark: 80 to 60 is silent, 80 to 59 speaks. Reaching
    // 0 has its own remark, withheld in the amulet's sleep.
    const i16 now = GetHealth();
    if (portrait)
        portrait->SetGauge(static_cast<u16>(std::max<i16>(now, 0)), 100);
    if (now <= 0 && !IsKnockedOut())
        Speak(10, 0, 255);
    else if (now < old - 20)
        Speak(8, 0, 255);
}

// The status stores an unsigned number, so a negative value is cut to 0 instead of wrapping to a
// huge one.
void TFElementActorPC::StoreHealth(i16 value)
{
    pcStatus->SetHealth(static_cast<u16>(value < 0 ? 0 : value));
}

u16 TFElementActorPC::GetRegenerationPeriod() const
{
    return profile->regenerationPeriod;
}

// The level is compared before and after, since the points alone do not tell whether a threshold
// was crossed. A change adds 100 to campaign value 2, once even if several levels are gained
// together.
void TFElementActorPC::AddExperience(u32 skill, u32 points)
{
    const u32 before = pcStatus->GetLevel(skill);
    TFElementActorHuman::AddExperience(skill, points);
    if (pcStatus->GetLevel(skill) != before)
        if (TFCampaign* campaign = TFCampaign::GetInstance())
            campaign->AddValue(2, 100);
}

// Answers -1 for an action without a counter, so that it can be told from 0, which is an empty
// one.
i16 TFElementActorPC::GetAmmunition(i32 action)
{
    const u16* counter = pcStatus->GetAmmunitionPtr(action);
    return counter ? static_cast<i16>(*counter) : i16(-1);
}

// Takes from the counter and stops at 0: 3 left and 5 used leaves 0. False means the action has no
// counter; a counter that was already empty still answers true, so the result does not show that
// enough was there.
bool TFElementActorPC::UseAmmunition(i32 action, u16 count, u8 complain)
{
    u16* counter = pcStatus->GetAmmunitionPtr(action);
    if (!counter)
        return false;
    *counter = count < *counter ? static_cast<u16>(*counter - count) : 0;
    ShowAmmunition(action);
    if (*counter == 0)
    {
        // For an action without a button the index is 0xFFFFFFFF, which DisableAction ignores.
        DisableAction(GetActionIndex(static_cast<u32>(action)));
        // Out of it: said unless asked not to, or in the game's test mode, which is the home camp's
        // byte (the one that also gives each PC its zone icon).
        const TFGame* game = TFGame::GetInstance();
        if (complain && !(game && game->inWendmoor))
            Speak(24, 0, 255);
    }
    return true;
}

// Copies a counter to its button. It does nothing without a portrait, for action 0 or for an
// action with no button, so callers that change a counter need not check first.
void TFElementActorPC::ShowAmmunition(i32 action)
{
    if (!portrait || action == 0 || !profile)
        return;
    const u32 index = GetActionIndex(static_cast<u32>(action));
    if (index < 3)
        portrait->SetCounter(index, static_cast<u16>(GetAmmunition(action))); // -1 (no counter) shows none
}

// An addition goes in whole or not at all: with 8 of at most 10, adding 3 leaves 8. The sum is
// made in 32 bits, so it cannot wrap past the limit. The button is enabled whenever the counter is
// not 0, even if nothing was added.
void TFElementActorPC::AddAmmunition(i32 action, u16 count)
{
    u16* counter = pcStatus->GetAmmunitionPtr(action);
    if (!counter)
        return;
    if (static_cast<u32>(*counter) + count <= GetMaxAmmunition(static_cast<u32>(action)))
        *counter = static_cast<u16>(*counter + count);
    ShowAmmunition(action);
    if (*counter != 0)
        EnableAction(GetActionIndex(static_cast<u32>(action)));
}

// A count above the maximum is refused, not cut down, and the old count stays.
void TFElementActorPC::SetAmmunition(i32 action, u16 count)
{
    if (count > GetMaxAmmunition(static_cast<u32>(action)))
        return;
    SetAmmunitionPastMaximum(action, static_cast<i16>(count));
}

// Sets the counter without asking for the maximum, then brings the button in line: 0 greys it,
// anything else enables it.
void TFElementActorPC::SetAmmunitionPastMaximum(i32 action, i16 count)
{
    u16* counter = pcStatus->GetAmmunitionPtr(action);
    if (!counter)
        return;
    *counter = static_cast<u16>(count);
    ShowAmmunition(action);
    const u32 index = GetActionIndex(static_cast<u32>(action));
    if (count == 0)
        DisableAction(index);
    else
        EnableAction(index);
}

// Decides who is spared by an amulet in ReduceHealth and who stays in the gang in LeaveLevel.
bool TFElementActorPC::IsVIP() const
{
    return profile->hero != 0;
}

u32 TFElementActorPC::GetWeaponMaterial() const
{
    return profile->weaponMaterial;
}

u32 TFElementActorPC::GetArmourMaterial() const
{
    return profile->armourMaterial;
}

u16 TFElementActorPC::GetHandToHandLevel() const
{
    return profile->skill0Level;
}

u16 TFElementActorPC::GetShootingLevel() const
{
    return profile->skill1Level;
}

u16 TFElementActorPC::GetRecoveryLevel() const
{
    return profile->value6;
}

// --- Actions ---------------------------------------------------------------------------------------

u32 TFElementActorPC::GetActionPriority(TFSequenceElement* element)
{
    // An element that brings its own priority keeps it; the choices below serve those marked to
    // ask their owner.
    if (element->priority != kPriorityAskOwner)
        return element->priority;
    const u32 code = element->actionCode;
    auto within = [code](u32 low, u32 high) { return code >= low && code <= high; };
    if (code == ActionBeam || code == ActionRemarkCannot || code == ActionRemarkRefuse)
        return 10;
    if (code == ActionCarriedNoMore || code == ActionClimb || within(93, 100))
        return 0;
    if (code == ActionCrouch || code == ActionStandUp)
        return 7;
    if (code == ActionPickUp || within(87, 92) || within(101, 105) || within(109, 117))
        return 8;
    return TFElementActorHuman::GetActionPriority(element);
}

void TFElementActorPC::GetActionFlags(TFSequenceElement* element, u32& allowedStates, u32& postureNeeds,
                                      u32& stateNeeds)
{
    // The needs are bits that PreparePosture reads: 1 asks for standing, 16 for being on a lifter,
    // 32 for carrying a body, and 512 lets a PC on a lifter stay there. A climb's 577 is 512 + 64
    // + 1, where 64 admits crouching; being let go, 528, is 512 + 16.
    auto set = [&](u32 allowed, u32 needs)
    {
        allowedStates = allowed;
        postureNeeds = needs;
        stateNeeds = 0;
    };
    switch (element->actionCode)
    {
    case ActionPathWait: // a path's transition, heals, throws, lever, listening, carrying, the deeds at a
                         // target:
    case ActionHeal:
    case ActionThrowApple:
    case ActionThrowStone:
    case ActionThrowPurse:
    case ActionThrowWaspNest:
    case ActionThrowNet:
    case ActionBraceToLift: // all of them on the feet
    case ActionClimbOnLifter:
    case ActionDisguise:
    case ActionListen:
    case ActionCarryBody:
    case ActionEat:
    case ActionPullLever:
    case ActionHandleTarget:
    case ActionStrikeTarget:
    case ActionGiveAlms:
    case ActionTieUp:
    case ActionFinishOff:
    case ActionHandTarget:
    case ActionWhistle:
        set(1, 1);
        return;
    case ActionCarriedNoMore: // off a partner's hands or shoulders: only one borne can be let go
        set(259, 528);
        return;
    case ActionJoinFight: // joining a fight: a drawn sword may stay as it is
        set(33, 1);
        return;
    case ActionClimb: // a climb starts crouched, standing or carried
        set(33, 577);
        return;
    case ActionPickUp: // a net is gathered up standing; anything else may be picked up crouched
    {
        // A target that is not an object leaves this null and is treated like any item other than
        // the net: 65, standing or crouched.
        const auto* object = dynamic_cast<TFElementObject*>(ElementTarget(element));
        set(1, object && object->GetItemIndex() == ItemNet ? 1 : 65);
        return;
    }
    case ActionLetDown: // the lifter lets go
        set(1, 8);
        return;
    case ActionGetOffLifter: // down from a partner's hands: only from them
        set(1, 16);
        return;
    case ActionEndDisguise: // the disguise taken off in it
        set(1, 32768);
        return;
    case ActionStopListening: // the listening ended only while listening
        set(8192, 1);
        return;
    case ActionPutBodyDown: // a body put down: only while bearing one
        set(1, 32);
        return;
    case ActionDropSupplies:
    case ActionLayOutAle:
    case ActionGoToHelper: // supplies dropped or set, a partner helped: crouched or standing
        set(1, 65);
        return;
    case ActionWait:
    case ActionIdle: // an idle in an animation-locked place keeps the stance the lock gives
        // In any other sector the break leaves the idle to the base class.
        if (InAnimationLockedSector())
        {
            set(32769, 2);
            return;
        }
        break;
    default:
        break;
    }
    TFElementActorHuman::GetActionFlags(element, allowedStates, postureNeeds, stateNeeds);
}

bool TFElementActorPC::PrepareFromActionState(u32 allowedStates, TFSequenceElement* element)
{
    // This is the 8192 set for ending the listening. The answer is final: with this bit set, the
    // base class is not asked about other states.
    if (allowedStates & 0x2000)
        return element->startActionState == StateListening;
    return TFElementActorHuman::PrepareFromActionState(allowedStates, element);
}

bool TFElementActorPC::PreparePosture(u32 postureNeeds, TFSequenceElement* element)
{
    // A reference into the element: writing 1 to it records that the element will find the PC
    // standing after the step put before it. The checks judge this snapshot, not the posture the
    // PC has now.
    u32& snapshot = element->startPosture;
    // Carrying cannot be arranged on the way, so the PC must have the body already.
    if (postureNeeds & 32)
        return snapshot == PostureCarrying;
    // An element that needs the PC standing first ends the stance it is in, unless the element
    // may run in that stance: a body is put down, a climber let go, the hands got down from, the
    // hiding place left.
    auto first = [&](u32 keepBit, u32 code)
    {
        // Eating needs 1 alone, so a PC bearing a body first puts it down and the snapshot becomes
        // 1. A climb's 577 includes 0x200, so a PC on a lifter climbs from there without getting
        // off.
        if (!(postureNeeds & keepBit))
        {
            ExecuteAction(element, code);
            snapshot = 1;
        }
        return true;
    };
    if (postureNeeds & 1)
    {
        switch (snapshot)
        {
        case PostureCarrying:
            return first(0x1000, ActionPutBodyDown);
        case PostureBraced:
            return first(0x400, ActionLetDown);
        case PostureDragging:
            return first(0x2000, ActionLetDown);
        case PostureOnLifter:
            return first(0x200, ActionGetOffLifter);
        case PostureBegging:
            return first(0x10000, ActionEndDisguise);
        case PostureHiding:
            AddHumanOrder(element, AnimLeaveHiding);
            return true;
        case PostureHidingLow:
            AddHumanOrder(element, AnimLeaveHidingLow);
            return true;
        case PostureBowPC:
            if (!(postureNeeds & 0x40000))
                AddHumanOrder(element, AnimLeaveHiding);
            return true;
        default: break;
        }
    }
    // What needs a partner's hands cannot start anywhere else.
    if ((postureNeeds & 16) && snapshot != PostureOnLifter)
        return false;
    return TFElementActorHuman::PreparePosture(postureNeeds, element);
}

void TFElementActorPC::OnElementEnded(TFSequenceElement* element)
{
    // If the carrying ends before the body has reached the carried posture, the lift did not
    // complete and the body is let go; otherwise it would stay held without being borne.
    if (element->actionCode == ActionCarryBody && heldActor)
        if (const auto* body = dynamic_cast<const TFElementActorHuman*>(heldActor);
            body && body->GetPosture() != PostureCarried)
            ReleaseHeldActor(12, true);
    if (element->actionCode == ActionFinishOff)
        ReleaseUnfinishedVictim(ElementTarget(element));
    TFElementActorHuman::OnElementEnded(element);
}

bool TFElementActorPC::StartSequenceElement(TFSequenceElement* element)
{
    held = 0;
    switch (element->actionCode)
    {
    case ActionWalk:
        // Borne on a carrier's hands, the PC goes where the carrier walks.
        if (TFSequenceElementMovement* walk = AsMovement(element);
            walk && (walk->flags & 0x800) && posture == PostureOnLifter && carrier)
        {
            // The element changes owner and is started again by the carrier. The 0x800 bit that
            // led here is cleared first, so the carrier does not treat it as a walk to be passed
            // on in turn.
            walk->flags &= ~(0x800u | 0x4u);
            element->owner = carrier;
            return carrier->StartSequenceElement(element);
        }
        break;
    case ActionCrouch:
    case ActionStandUp:
        // Nobody crouches or stands up in the middle of a sword fight.
        if (!links.empty())
        {
            TFCommandMessage busy(CmdActorStateChanged);
            TFMessenger::Instance().Dispatch(busy);
            return false;
        }
        // A movement under way is not cancelled here, any other current element is. The 7 is the
        // priority GetActionPriority gives crouching and standing up.
        if (currentElement && !AsMovement(currentElement))
            CancelActions(7);
        break;
    case ActionRemarkCannot: // the end of a recorded walk: the PC says it is there
    case ActionRemarkRefuse:
        EndElement(element, ElementStateDone);
        Speak(element->actionCode == ActionRemarkCannot ? 13 : 6, 0, 255);
        return true;
    default:
        break;
    }
    return TFElementActorHuman::StartSequenceElement(element);
}

bool TFElementActorPC::HasSpecialOrder()
{
    return currentOrder && currentOrder->code == AnimWalk;
}

// Asking for 0 answers true for a PC with an empty button, so 0 does not mean that no action was
// asked for.
bool TFElementActorPC::HasAction(u32 action) const
{
    return profile->actions[0] == action || profile->actions[1] == action || profile->actions[2] == action;
}

bool TFElementActorPC::HasSkill(u32 skill) const
{
    for (u32 ability : profile->abilities)
        if (ability == skill)
            return true;
    return false;
}

// A null actor or one that is not a PC has no skill: the cast gives null and the answer is false.
bool TFElementActorPC::ActorHasSkill(const TFElement* actor, u32 skill)
{
    const auto* pc = dynamic_cast<const TFElementActorPC*>(actor);
    return pc && pc->HasSkill(skill);
}

bool TFElementActorPC::CanCarryBodies(const TFElement* actor)
{
    const auto* pc = dynamic_cast<const TFElementActorPC*>(actor);
    return pc && pc->CanCarryBodies();
}

// Gives the first button with the action, or 0xFFFFFFFF, which callers recognise as 3 or more.
// Action 13 may lack a button of its own and then shares the one for guzzling, so its counter and
// greying appear there.
u32 TFElementActorPC::GetActionIndex(u32 action) const
{
    for (u32 i = 0; i < 3; ++i)
        if (profile->actions[i] == action)
            return i;
    return action == 13 ? GetActionIndex(PCActionGuzzle) : 0xFFFFFFFFu;
}

// The low 16 bits alone count: 0x10002 reads button 2. Past the third button the answer is 0, no
// action.
u32 TFElementActorPC::GetAction(u32 index) const
{
    const u32 i = index & 0xFFFF;
    return i < 3 ? profile->actions[i] : 0;
}

// 0 means the PC cannot jump at all. With skill 22 it jumps 100, or 140 from a lifter's hands.
float TFElementActorPC::GetJumpDistance() const
{
    if (!HasSkill(22))
        return 0.0f;
    return posture == PostureOnLifter ? 140.0f : 100.0f;
}

// The profile's count, adjusted for difficulty. An action without a button has a maximum of 0, so
// AddAmmunition and SetAmmunition take nothing above 0 for it.
u16 TFElementActorPC::GetMaxAmmunition(u32 action) const
{
    const u32 index = GetActionIndex(action);
    return index < 3 ? TFPCStatus::AdjustForDifficulty(profile->actionCounts[index]) : 0;
}

// All buttons are cleared before one is lit, so at most one is left selected; action 0 just clears
// them.
void TFElementActorPC::SelectAction(u32 action)
{
    if (portrait)
    {
        portrait->DeselectActionButtons();
        if (action != 0)
            portrait->SelectActionButton(static_cast<u16>(GetActionIndex(action)));
    }
    selectedAction = action;
}

// The chosen action moves from selected to pending, and all three buttons of a selectable PC are
// locked while it is carried out. ReleaseAllActions later unlocks them, and UnlockAction then
// offers the pending action again.
void TFElementActorPC::CommitSelectedAction()
{
    pendingAction = selectedAction;
    selectedAction = 0;
    if (IsSelectable())
    {
        std::memset(actionLocked, 1, sizeof(actionLocked));
        TellPortraitButton(BtnActionCommitted, 0);
    }
}

void TFElementActorPC::ReleaseAllActions()
{
    // Not while the PC fights or is out of the player's reach.
    if (!links.empty() || !IsSelectable())
        return;
    for (u32 i = 0; i < 3; ++i)
        if (actionLocked[i])
            UnlockAction(i);
}

// Indices outside the three buttons (an action the PC lacks) change nothing.
void TFElementActorPC::DisableAction(u32 index)
{
    if (index >= 3)
        return;
    // The action is dropped from selected and pending alike; left pending, it would be armed again
    // by a later UnlockAction.
    const u32 action = profile->actions[index];
    if (selectedAction == action)
        selectedAction = 0;
    if (pendingAction == action)
        pendingAction = 0;
    actionDisabled[index] = 1;
    TellPortraitButton(BtnActionSlotDisabled, index);
}

void TFElementActorPC::EnableAction(u32 index)
{
    if (index >= 3)
        return;
    // Disabled and locked are separate bars, and the button comes back when both are gone. If it
    // is still locked, UnlockAction sends the message later.
    actionDisabled[index] = 0;
    if (!actionLocked[index])
        TellPortraitButton(BtnActionSlotEnabled, index);
}

void TFElementActorPC::LockAction(u32 index)
{
    if (index >= 3)
        return;
    // Unlike disabling, a lock keeps the player's choice: a selected action becomes the pending
    // one and returns on unlocking.
    actionLocked[index] = 1;
    if (selectedAction == profile->actions[index])
    {
        pendingAction = selectedAction;
        selectedAction = 0;
    }
    TellPortraitButton(BtnActionSlotDisabled, index);
}

void TFElementActorPC::UnlockAction(u32 index)
{
    if (index >= 3)
        return;
    actionLocked[index] = 0;
    if (actionDisabled[index])
        return;
    TellPortraitButton(BtnActionSlotEnabled, index);
    // The test for 0 keeps an empty button from matching when nothing is pending. pendingAction
    // itself is not cleared here; the message asks for the action to be armed again.
    if (pendingAction != 0 && profile->actions[index] == pendingAction)
    {
        TFButtonMessage arm(BtnSetPendingAction, GetHandle(), pendingAction);
        TFMessenger::Instance().Dispatch(arm);
    }
}

// --- Slots -------------------------------------------------------------------------------------------

void TFElementActorPC::EmptySlot(TFActionSlot& slot)
{
    // Assigning a fresh slot also deletes the sequences the old one owned.
    slot = TFActionSlot();
}

void TFElementActorPC::SetSlotSequences(TFSequence* first, TFSequence* second, u32 slot, i32 markId)
{
    if (slot >= kSlotCount)
        return;
    TFActionSlot& s = slots[slot];
    s.kind = 0;
    // The slot owns what it is given. Passing the sequence it already holds must leave it alone,
    // since a reset to the same pointer would delete it and keep a dead address. Kind 0 above
    // marks the slot as one for recorded sequences.
    if (s.first.get() != first)
        s.first.reset(first);
    if (s.second.get() != second)
        s.second.reset(second);
    s.word = 0;
    if (TFTitbits* titbits = TFTitbits::GetInstance())
        titbits->RemovePCSlotTitbit(this, static_cast<u16>(slot));
    s.markId = markId;
}

// Fills a slot with a single deed: kind 1 crouches, 2 stands up, 3 uses the element in the given
// mode. Recorded sequences in the slot are deleted, and a slot or kind out of range changes
// nothing.
void TFElementActorPC::SetActionSlot(u32 kind, u32 slot, i32 markId, TFElement* element, u16 useMode)
{
    if (slot >= kSlotCount || kind > 3)
        return;
    if (TFTitbits* titbits = TFTitbits::GetInstance())
        titbits->RemovePCSlotTitbit(this, static_cast<u16>(slot));
    EmptySlot(slots[slot]);
    slots[slot].kind = kind;
    slots[slot].markId = markId;
    slots[slot].element = element;
    slots[slot].useMode = useMode;
}

void TFElementActorPC::SetSlotKind(u32 kind, u32 slot, i32 markId)
{
    SetActionSlot(kind, slot, markId, nullptr, 0);
}

void TFElementActorPC::ResetActionSlot(u32 slot)
{
    if (slot >= kSlotCount)
        return;
    // The slot's mark leaves the map with what it stood for.
    slots[slot].kind = 0;
    // SetSlotSequences leaves the use mode and element as they are, so they are cleared here
    // before it drops the sequences and the mark.
    slots[slot].useMode = 0;
    slots[slot].element = nullptr;
    SetSlotSequences(nullptr, nullptr, slot, -1);
}

void TFElementActorPC::StopActionSlot(u32 slot)
{
    if (slot >= kSlotCount)
        return;
    // The sequences are stopped through their first elements but stay in the slot; ResetActionSlot
    // is what deletes them.
    for (TFSequence* sequence : {slots[slot].second.get(), slots[slot].first.get()})
        if (sequence && !sequence->elements.empty())
            sequence->elements.front()->SetState(ElementStateStopped, kCascadeNextLevel);
}

void TFElementActorPC::RemoveActionSlot(u32 slot)
{
    if (slot >= kSlotCount)
        return;
    // The shift deletes the removed slot's sequences.
    for (u32 i = slot; i + 1 < kSlotCount; ++i)
        slots[i] = std::move(slots[i + 1]);
    slots[kSlotCount - 1] = TFActionSlot();
}

void TFElementActorPC::SlotCannotRun(u32 slot)
{
    TFButtonMessage message(BtnSlotActionLaunched, GetHandle(), slot);
    TFMessenger::Instance().Dispatch(message);
}

// Carries out what a slot holds. On success the slot is cleared and its mark removed; on failure
// its contents stay, so the player can try again when the deed has become possible.
bool TFElementActorPC::ExecuteActionSlot(u32 slot)
{
    if (slot >= kSlotCount)
        return false;
    TFActionSlot& s = slots[slot];
    switch (s.kind)
    {
    case 1:
        Crouch();
        break;
    case 2:
        StandUp();
        break;
    case 3:
    {
        if (!s.element)
        {
            SlotCannotRun(slot);
            return false;
        }
        // Use mode 8 walks up first: that approach's elements start before the use itself.
        if (s.useMode == 8)
        {
            const bool approached = s.element->Interact(VXGeoPoint2D(), 1, this);
            if (TFSequenceManager* manager = Manager())
                manager->StartPendingElements();
            if (!approached)
            {
                SlotCannotRun(slot);
                return false;
            }
        }
        if (!s.element->Interact(VXGeoPoint2D(), s.useMode, this))
        {
            SlotCannotRun(slot);
            return false;
        }
        break;
    }
    default:
        if (!RunRecordedSlot(s))
        {
            // An empty slot fails quietly; the message is sent when something was recorded and
            // could not run.
            if (s.first || s.second)
                SlotCannotRun(slot);
            return false;
        }
        break;
    }
    if (TFTitbits* titbits = TFTitbits::GetInstance())
        titbits->RemovePCSlotTitbit(this, static_cast<u16>(slot));
    // The sequences need no clearing at this point: RunRecordedSlot has released them, and
    // SetActionSlot leaves none behind for kinds 1 to 3.
    s.kind = 0;
    s.useMode = 0;
    s.element = nullptr;
    s.markId = -1;
    s.word = 0;
    return true;
}

// Recorded sequences run as copies, so that the slot can be recorded again while they run:
// the first sequence's copy is launched, the second's follows the walk's arrival. Nothing starts
// unless every element may run now (only walks and arrivals while the PC fights).
bool TFElementActorPC::RunRecordedSlot(TFActionSlot& slot)
{
    TFSequence* walk = nullptr;
    TFSequence* then = nullptr;
    // Clones one recorded sequence into a new one, created at its first element. A missing or
    // empty source thus leaves null and still succeeds; false means that an element may not run
    // now, possibly with some clones already made.
    auto copy = [&](TFSequence* from, bool first, TFSequence*& into)
    {
        if (!from)
            return true;
        for (TFSequenceElement* element : from->elements)
        {
            const bool spared =
                element->actionCode == ActionRemarkCannot ||
                (first && (element->actionCode == ActionWalk || element->actionCode == ActionApproach));
            if (!spared && !links.empty())
                return false;
            // What was recorded may no longer be possible: a partner gone, a body taken away.
            if (auto* doer = dynamic_cast<TFElementActorPC*>(element->owner); doer && !doer->IsInteractionValid(element, 0))
                return false;
            // An approach also answers for the deeds it leads to, whoever is to do them.
            if (auto* approach = first && element->actionCode == ActionApproach
                                     ? dynamic_cast<TFSequenceElementMovement*>(element)
                                     : nullptr;
                approach && approach->heldSequence)
                for (TFSequenceElement* deed : approach->heldSequence->elements)
                    if (auto* doer = dynamic_cast<TFElementActorHuman*>(deed->owner);
                        doer && !doer->IsInteractionValid(deed, 0))
                        return false;
            if (!into)
                into = new TFSequence();
            TFSequenceElement* clone = element->Clone();
            // The slot's copy runs as the slot's, not as a command the player just gave.
            clone->scripted = 1;
            // Links are cleared before the clone is added, so that it hangs in the new sequence
            // alone and not on recorded elements.
            clone->next = nullptr;
            clone->follower = nullptr;
            clone->AddToSequence(into);
        }
        return true;
    };
    TFSequenceManager* manager = Manager();
    // The deed is copied before the walk, and either copy may stop halfway, so both are deleted on
    // failure; deleting null does nothing. A slot without a first sequence has nothing to launch
    // and fails too.
    if (!manager || !copy(slot.second.get(), false, then) || !copy(slot.first.get(), true, walk) || !walk)
    {
        delete walk;
        delete then;
        return false;
    }
    // The PC takes up again the posture it has now once the recorded deed is done.
    AddPostureRestore(then ? then : walk);
    // The deed's copy finds its owner before the launch. An approach that holds nothing yet takes
    // it as its follow-up; otherwise it waits in pendingSequence, deleting whatever waited there.
    auto* approach = dynamic_cast<TFSequenceElementMovement*>(walk->elements.front());
    if (approach && approach->actionCode == ActionApproach && !approach->heldSequence)
        approach->heldSequence.reset(then);
    else
        pendingSequence.reset(then);
    manager->Launch(walk);
    // The copies share nothing the slot still owns, so the recorded originals can go once the walk
    // is launched.
    slot.first.reset();
    slot.second.reset();
    return true;
}

void TFElementActorPC::AddPostureRestore(TFSequence* sequence)
{
    if (!sequence)
        return;
    // After a walk, the deed is the walk's follow-up.
    auto* walk = sequence->elements.empty() ? nullptr
                                            : dynamic_cast<TFSequenceElementMovement*>(sequence->elements.front());
    const bool afterWalk = walk && walk->actionCode == ActionApproach;
    TFSequence* target = afterWalk ? walk->heldSequence.get() : sequence;
    TFSequenceElement* head = target && !target->elements.empty() ? target->elements.front() : nullptr;
    const u32 firstCode = head ? head->actionCode : 0;
    // The restoring element goes one level past the deed's first: a head at level 1 gives 2. With
    // no deed to follow it takes level 1.
    const u16 level = head ? static_cast<u16>(head->level + 1) : 1;
    const bool aiming = IsAimingState(actionState);
    if (head && firstCode == 35 && !aiming)
    {
        // A shot recorded with the bow down is one that draws it.
        head->actionCode = ActionShootLast;
        return;
    }
    u32 code = 0;
    // Chooses the action that brings back the present posture. A standing PC needs one just when
    // aiming. A crouched one gets 77, unless the deed begins with 78. Code 0 adds nothing.
    switch (posture)
    {
    case PostureStanding:
        code = aiming ? 29 : 0;
        break;
    case PostureCrouched:
        code = firstCode == 78 ? 0 : 77;
        break;
    case PostureBraced:
        code = 93;
        break;
    case PostureBegging:
        code = 97;
        break;
    default: break;
    }
    if (code == 0)
        return;
    // Reached without a target when an approach has no follow-up, so walk is not null here and the
    // restoring element becomes that follow-up.
    if (!target)
    {
        walk->heldSequence = std::make_unique<TFSequence>();
        target = walk->heldSequence.get();
    }
    (new TFSequenceElement(level, code, this))->AddToSequence(target);
}

u16 TFElementActorPC::GetAimPenalty(const TFElement* target, const VXGeoPoint2D& point) const
{
    const VXGeoPoint2D from = GetPlacement().mapPoint;
    // A target, when given, overrides the point.
    const VXGeoPoint2D to = target ? target->GetPlacement().mapPoint : point;
    const u16 range = bow ? bow->GetRange(1) : 0;
    const float distance = VXGeoVector2D(from, to).GetLength(1.0f);
    // Without a bow's range nothing can be aimed at: the full penalty.
    if (range == 0)
        return 75;
    // The penalty grows with distance and is cut to a whole number: at 100 of a range of 400 it is
    // 18, from 75 times 0.25. At the full range or beyond it stays at 75.
    const float ratio = distance / range;
    return ratio >= 1.0f ? 75 : static_cast<u16>(75.0f * ratio);
}

bool TFElementActorPC::IsSelectable() const
{
    // A PC out of the world still counts as present inside a sector with the hidden bit. It must
    // also not be out of action, and selectable must be exactly 1.
    const TFSector* sector = GetPlacement().sector;
    const bool present = inWorld || (sector && (sector->kind & kHiddenSector));
    // The running game keeps no VIP block (nothing in the game bars its VIPs from selection),
    // so a VIP is selectable as any PC.
    return present && !IsOutOfAction() && selectable == 1;
}

// --- Tables ------------------------------------------------------------------------------------------

i32 TFElementActorPC::GetPortraitPicture(const std::string& debugName)
{
    const PortraitRow* row = FindPortrait(debugName);
    return row ? row->face : 71;
}

i32 TFElementActorPC::GetPortraitCardPicture(const std::string& debugName)
{
    const PortraitRow* row = FindPortrait(debugName);
    return row ? row->card : 71;
}

i32 TFElementActorPC::GetActionButtonPicture(const std::string& debugName, u32 index)
{
    // -1 covers an unknown name, an index past the third button and a row that has no third
    // picture.
    const PortraitRow* row = FindPortrait(debugName);
    return row && index < 3 ? row->buttons[index] : -1;
}

std::u16string TFElementActorPC::GetActionText(u32 action)
{
    // Indexed by action, with -1 for those without a text: action 1 gives text 304, while 0, 9 and
    // anything from 21 up give an empty string.
    static const i32 kTexts[21] = {-1,  304, 309, 309, 305, 308, 314, 314, 310, -1, 317,
                                   307, 313, 312, 312, 316, 311, 306, 318, 315, 319};
    return action < 21 && kTexts[action] >= 0 ? GetText(static_cast<u32>(kTexts[action])) : std::u16string();
}

// Spreads a random draw evenly from 50 to 175: a draw of 0 gives 50, 16383 gives 112 after
// truncation, and 32767 gives 175.
u32 TFElementActorPC::GetRandomDelay()
{
    return static_cast<u32>(50.0 + 125.0 * TFRandom::Next() / 32767.0);
}

// Draws from 0 to 16383 are false and 16384 to 32767 true, which is 16384 values on either side.
bool TFElementActorPC::FlipCoin()
{
    return TFRandom::Next() > 16383;
}

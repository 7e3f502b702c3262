#include "VXLibNG/VXThreadedInput.h"
#include "game/menus/TFMenuCampaignMap.h"
#include "game/menus/TFMenuLayout.h"
#include "game/menus/TFMenuMissionState.h"
#include "game/menus/TFMenuPopupText.h"
#include "game/menus/TFMenuQuestion.h"
#include "game/start/TFGame.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"
#include "VXLibNG/VXWideFormat.h"
#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFArchiveVersion.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFFileReplace.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/campaign/TFPlayerProfile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFSaveFields.h"
#include "game/campaign/TFSaveGame.h"
#include "game/campaign/TFSaveGameManager.h"
#include "game/campaign/TFSaveGuard.h"
#include "game/campaign/TFSectorProduction.h"
#include "game/characters/TFElementActorPC.h"
#include "game/engine/TFEngine.h"
#include "game/interface/TFWidgetPortrait.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFCommandMessage.h"
#include "game/start/TFMessenger.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

// Savegames of the running game: the whole game (campaign and level) into one file of the
// player's profile, and back.

namespace
{

constexpr u32 kRestartTitle = 247;
// Texts: the bottom line after a save and after a load (for 100 frames); the question before a
// quick load of another mission.
constexpr u32 kSavedText = 256;
constexpr u32 kLoadedText = 257;
constexpr u32 kBottomTextFrames = 100;
constexpr u32 kOtherMissionQuestion = 261;

// The camp script binds each production record to its zone and drop points when the camp level
// starts, and a savegame holds neither: a load in place keeps the level's zones, so the records
// read take the bindings of their kind again. Outside the camp nothing is bound.
std::vector<TFSectorProduction> CampBindings(bool inCamp)
{
    const TFCampaign* campaign = TFCampaign::GetInstance();
    return inCamp && campaign ? campaign->GetProductions() : std::vector<TFSectorProduction>();
}

void BindAgain(const std::vector<TFSectorProduction>& bound)
{
    TFCampaign* campaign = TFCampaign::GetInstance();
    if (!campaign)
        return;
    for (const TFSectorProduction& before : bound)
    {
        if (!before.zone && before.dropPoints.empty())
            continue;
        for (u32 i = 0; TFSectorProduction* production = campaign->GetProduction(i); ++i)
            if (production->kind == before.kind)
            {
                production->SetZone(before.zone, before.rate);
                production->dropPoints = before.dropPoints;
            }
    }
}

// The record a write stopped at, with the campaign backup's own reason when it was that one.
std::string RefusedRecord()
{
    std::string record = TFSaveGuard::GetRecord();
    if (record == "campaign backup" && !TFCampaign::GetBackupProblem().empty())
        record += ": " + TFCampaign::GetBackupProblem();
    return record;
}

} // namespace

bool TFGame::Serialize(VXFile& file)
{
    const bool reading = file.IsReading();
    const u32 v = file.GetVersion();
    if (reading)
    {
        TFCommandMessage reset(CmdResetInput, 0);
        TFMessenger::Instance().Dispatch(reset);
        if (!PeekClassSignature(file, "TFGame", 3))
            return TFSaveFields::Refuse("TFGame signature", "not the running game's record");
    }
    if (!SerializeClassSignature(file, "TFGame"))
        return false;
    TFSaveFields f(file);
    if (!f.Flag("TFGame campaignInterface", campaignInterface) ||
        !f.Flag("TFGame missionEndDialogRequested", missionEndDialogRequested) ||
        !f.Flag("TFGame missionEndDialogOpen", missionEndDialogOpen))
        return false;
    // The mission end dialog is asked for only as it opens.
    if (reading && missionEndDialogRequested && !missionEndDialogOpen)
        return TFSaveFields::Refuse("TFGame missionEndDialogRequested",
                                    "a mission end dialog asked for and not open");
    if ((!reading || v >= ArchiveScrollAndPostInitialize) &&
        !f.Flag("TFGame postInitializeDone", postInitializeDone))
        return false;
    if (!reading || v >= ArchiveMissionButtonLocks)
    {
        if (!f.Flag("TFGame missionButtonALocked", missionButtonALocked) ||
            !f.Flag("TFGame missionButtonBLocked", missionButtonBLocked))
            return false;
    }
    else
        missionButtonALocked = missionButtonBLocked = 0;
    if (!reading || v >= ArchiveMissionButtonsShown)
    {
        if (!f.Flag("TFGame missionButtonAShown", missionButtonAShown) ||
            !f.Flag("TFGame missionButtonBShown", missionButtonBShown))
            return false;
    }
    else
        missionButtonAShown = missionButtonBShown = 0;
    // The clock's group mode and its slot: after a load the clock's next click moves on to the
    // next slot as it would have in the game that saved. Older savegames load with it off.
    if (!reading || v >= ArchiveDisplaySwitchesAndGroupMode)
    {
        // The slot goes out as two bytes, low first: the clock has three.
        u8 slot[2] = {static_cast<u8>(groupSlot & 0xFF), static_cast<u8>(groupSlot >> 8)};
        if (!f.Flag("TFGame groupMode", groupMode) || !f.Plain("TFGame groupSlot", slot[0]) ||
            !f.Plain("TFGame groupSlot", slot[1]))
            return false;
        groupSlot = static_cast<u16>(slot[0] | slot[1] << 8);
        if (reading && groupSlot > 2)
            return TFSaveFields::Refuse("TFGame groupSlot", "a group slot the clock has not");
    }
    else
        groupMode = 0;
    if (reading)
        VXThreadedInput::SetGlowMode(groupMode != 0);
    // The mission-state question open over the game, with its box's step and direction, and a
    // mission end the tick returned that the next frame acts on: a game saved in those frames
    // asks and ends after a load as the game that saved. Older savegames load with neither.
    u8 question = QuestionNone, growing = 0, end = 0;
    float step = 0.0f;
    if (!reading)
    {
        if (popupWindow && popupWindow->IsActive())
        {
            question = m_popupQuestion;
            step = popupWindow->GetStep();
            growing = popupWindow->IsShowing() ? 1 : 0;
        }
        if (requestCode == GameRequestAbort || requestCode == GameRequestWon ||
            requestCode == GameRequestLost)
            end = static_cast<u8>(requestCode);
    }
    if (!reading || v >= ArchiveMissionEndRequests)
    {
        // Each is held below to what the others allow.
        if (!f.Plain("TFGame question", question) || !f.Plain("TFGame question step", step) ||
            !f.Plain("TFGame question growing", growing) || !f.Plain("TFGame end", end))
            return false;
        const bool stepTaken = question ? std::isfinite(step) && step > 0.0f && step <= 2.0f : step == 0.0f;
        if (reading)
        {
            if (question > QuestionLast)
                return TFSaveFields::Refuse("TFGame question", "a question the game does not ask");
            if (!stepTaken)
                return TFSaveFields::Refuse("TFGame question step",
                                            "a question's box at a step it never takes");
            if (growing > (question ? 1 : 0))
                return TFSaveFields::Refuse("TFGame question growing",
                                            "a question's box direction without its question");
            if (end > GameRequestLost)
                return TFSaveFields::Refuse("TFGame end", "a mission end the tick does not return");
        }
    }
    // The posture arrows as the game that saved offered them, which its selection's posture events
    // set: a selected PC whose posture changed before its event keeps them. Older savegames work
    // them out again from the loaded posture.
    m_postureTogglesLoaded = 0;
    if (!reading || v >= ArchivePostureToggles)
    {
        if (!f.Flag("TFGame postureDownOffered", postureDownOffered) ||
            !f.Flag("TFGame postureUpOffered", postureUpOffered))
            return false;
        m_postureTogglesLoaded = reading ? 1 : 0;
    }
    if (reading)
    {
        m_loadedQuestion = static_cast<TFMissionQuestion>(question);
        m_loadedQuestionStep = step;
        m_loadedQuestionGrowing = growing;
        m_loadedEnd = end;
    }
    return true;
}

bool TFGame::WriteGameFile(VXFile& file, u32 missionId, const std::vector<u8>* backup)
{
    TFSaveGameHeader header;
    header.missionId = missionId;
    if (!TFSaveGame::SerializeHeader(file, header))
        return false;
    TFCampaign* campaign = TFCampaign::GetInstance();
    TFSaveGuard::SetRecord("campaign backup");
    if (!campaign)
        return false;
    if (!backup && !m_missionBackup.empty())
        backup = &m_missionBackup;
    if (backup)
    {
        std::vector<u8> bytes = *backup;
        if (bytes.empty() || file.Serialize(bytes.data(), static_cast<u32>(bytes.size())) != VXFILE_OK)
            return false;
    }
    else if (!TFCampaign::ReadBackup(file))
        return false;
    TFSaveGuard::SetRecord("campaign");
    if (!campaign->Serialize(file))
        return false;
    return engine->SerializeLevel(file);
}

bool TFGame::ReadGameFile(VXFile& file, bool writeBackup)
{
    TFSaveGameHeader header;
    TFSaveGuard::SetRecord("header");
    if (!TFSaveGame::SerializeHeader(file, header))
        return false;
    TFCampaign* campaign = TFCampaign::GetInstance();
    if (!campaign)
        return false;
    std::vector<u8> backup;
    if (file.GetVersion() >= ArchiveCampaignBackup)
    {
        TFSaveGuard::SetRecord("campaign backup");
        if (!campaign->Serialize(file))
            return false;
        backup = campaign->SaveImage();
    }
    TFSaveGuard::SetRecord("campaign");
    if (!campaign->Serialize(file) || !engine->SerializeLevel(file))
        return false;
    // The next save pairs the game with the start image of this one, not of the mission that was
    // running before the load. A savegame older than the backup record has none: a game built for
    // it began with its campaign, and that is its backup.
    if (!writeBackup)
        return true;
    if (backup.empty() && leaveOnRefusedLoad)
        backup = m_missionBackup;
    if (!backup.empty())
    {
        m_missionBackup = backup;
        TFCampaign::WriteBackupImage(backup);
    }
    return true;
}

bool TFGame::SaveToFile(const std::string& path, u32 missionId)
{
    if (!lostToRefusal.empty())
    {
        lastRefusal = "save refused: " + path + ": " + lostToRefusal;
        DebugPrintf("%s", lastRefusal.c_str());
        return false;
    }
    // Written beside the target and renamed over it only when whole: a failed save leaves the
    // old savegame byte for byte.
    VXFile file;
    if (file.Open(TFFileReplace::TemporaryPath(path), VXFILE_WRITE) != VXFILE_OK)
    {
        ReportError(0, "TFGame", __LINE__, "Unable to access to the file '%s' for serialization.", path.c_str());
        lastRefusal = "save refused: " + path + ": the file cannot be written";
        DebugPrintf("%s", lastRefusal.c_str());
        return false;
    }
    const bool written = WriteGameFile(file, missionId);
    const bool closed = file.Close() == VXFILE_OK;
    if (!closed || !written)
    {
        TFFileReplace::Discard(path);
        lastRefusal = "save refused: " + path + ": " + (written ? "the file could not be completed" : RefusedRecord());
        DebugPrintf("%s", lastRefusal.c_str());
        return false;
    }
    if (!TFFileReplace::Commit(path))
    {
        lastRefusal = "save refused: " + path + ": the file could not be completed";
        DebugPrintf("%s", lastRefusal.c_str());
        return false;
    }
    return true;
}

bool TFGame::GuardedRead(VXFile& file, bool writeBackup, std::string& reason)
{
    try
    {
        if (ReadGameFile(file, writeBackup))
            return true;
        reason = TFSaveGuard::GetReason("the record cannot be read");
    }
    catch (const TFSaveGuard::Refused& refused)
    {
        reason = refused.what();
    }
    return false;
}

bool TFGame::LoadFromFile(const std::string& path)
{
    VXFile file;
    if (!platform::FileSystem::Exists(path) || file.Open(path, VXFILE_READ) != VXFILE_OK)
    {
        ReportError(0, "TFGame", __LINE__, "Unable to access to the file '%s' for serialization.", path.c_str());
        lastRefusal = "load refused: " + path + ": cannot be opened";
        return false;
    }
    TFSaveGuard guard;
    std::string reason;
    const bool read = GuardedRead(file, true, reason);
    if (!read)
    {
        lastRefusal = "load refused: " + path + ": " + TFSaveGuard::GetRecord() + ": " + reason;
        DebugPrintf("%s", lastRefusal.c_str());
    }
    return read;
}

bool TFGame::ReadBackImage(std::vector<u8> image, const std::vector<u8>& campaignImage)
{
    VXFile back;
    back.OpenMemory(std::move(image));
    TFSaveGuard guard;
    std::string reason;
    if (GuardedRead(back, false, reason))
        return true;
    // Its own image refused: the world holds parts of two games and is not played on. The game
    // is left unsaved; the campaign goes back to what it was, the program goes on.
    lostToRefusal = std::string("the game as it stood could not be read back: ") + TFSaveGuard::GetRecord() +
                    ": " + reason + "; the game is left unsaved";
    ReportError(0, "TFGame", __LINE__, "The game could not be restored after a refused load");
    if (TFCampaign* campaign = TFCampaign::GetInstance(); campaign && !campaignImage.empty())
        campaign->RestoreImage(campaignImage);
    return false;
}

bool TFGame::SerializeGame(u32 missionId, TFSaveGame* saveGame, bool saving)
{
    if (!saveGame || !engine)
        return false;
    lastRefusal.clear();
    const std::string path = saveGame->GetFilePath();
    // An entry listed for this save whose file was never written names nothing once the save is
    // refused: it leaves the list.
    const bool listedBefore = platform::FileSystem::Exists(path);
    StopPlayTimer();
    bool result = false;
    if (saving)
        result = SaveToFile(path, missionId);
    else
    {
        // A refused load loses nothing: the game as it stands is kept in memory (a full disk
        // cannot refuse it) and read back after a refusal. A game that cannot be kept is not
        // loaded over. A game built for this savegame is left when it is refused, and the
        // main menu's load puts its campaign back: it keeps nothing.
        const std::vector<TFSectorProduction> bound = CampBindings(inWendmoor != 0);
        const bool keep = !leaveOnRefusedLoad;
        std::vector<u8> image;
        std::vector<u8> campaignImage;
        bool kept = true;
        if (keep)
        {
            VXFile snapshot;
            snapshot.OpenMemory();
            kept = WriteGameFile(snapshot, missionId);
            image = snapshot.TakeBytes();
            if (TFCampaign* campaign = TFCampaign::GetInstance())
                campaignImage = campaign->SaveImage();
        }
        if (!kept)
        {
            lastRefusal = "load refused: " + path + ": " + RefusedRecord() + ": the game as it stands cannot be kept";
            DebugPrintf("%s", lastRefusal.c_str());
        }
        else if ((result = LoadFromFile(path)))
            WriteHeldRestart();
        else if (keep && !ReadBackImage(std::move(image), campaignImage))
        {
            lastRefusal += "; " + lostToRefusal;
            DebugPrintf("%s", lastRefusal.c_str());
        }
        if (kept)
            BindAgain(bound);
    }
    StartPlayTimer();
    // A load puts the drawn pointer back where it stood in the saved game; the interface's
    // pointer goes there with it, or every motion after would move two pointers apart.
    if (!saving)
        widgetManager.SetCursorPosition(VXThreadedInput::GetCursorPosition());
    // The zoom buttons' running marks and the posture arrows' requests belong to the game before
    // the save or load: a zoom the engine dropped unstarted sends no end that would clear them.
    zoomInRunning = zoomOutRunning = partyScrollUp = partyScrollDown = 0;
    if (!saving && result)
    {
        RefreshAfterLoad();
        gameMenuRequested = saveGame->IsContinue() ? 1 : 0;
    }
    if (saving && result)
    {
        const std::string picture = saveGame->GetPicturePath();
        VXFile file;
        if (file.Open(TFFileReplace::TemporaryPath(picture), VXFILE_WRITE) != VXFILE_OK)
            ReportError(0, "TFGame", __LINE__, "Unable to access to the file '%s' for serialization.", path.c_str());
        else
        {
            const bool written = engine->thumbnail.Write(&file);
            if (file.Close() == VXFILE_OK && written)
                TFFileReplace::Commit(picture);
            else
                TFFileReplace::Discard(picture);
        }
        saveGame->RefreshInfo();
        // The campaign map open over the game says so on its status line.
        if (auto* map = dynamic_cast<TFMenuCampaignMap*>(menuWindow))
            map->ShowMessage(GetText(kSavedText));
    }
    if (result)
        CopyToContinue(saveGame);
    // The player reads how it went: text 256 after a save, 257 after a load; a refusal as it
    // stands. "Restart" and the home camp's savegame are written without a word when they work.
    if (!lastRefusal.empty())
        ShowBottomText(VXWiden(lastRefusal), kBottomTextFrames);
    else if (result && !saveGame->IsRestart() && !saveGame->IsHomeCamp())
        ShowBottomText(GetText(saving ? kSavedText : kLoadedText), kBottomTextFrames);
    if (saving && saveGame->GetName() == "QuickSave" && saveGame->GetOwner())
        saveGame->GetOwner()->EndQuickSave(result);
    if (saving && saveGame->GetOwner())
        saveGame->GetOwner()->EndRetitle(*saveGame, result);
    if (saving && !result && !listedBefore && saveGame->GetOwner())
        saveGame->GetOwner()->ForgetUnwritten(*saveGame);
    return result;
}

void TFGame::RefreshAfterLoad()
{
    // 1. The portraits show the loaded selection, health and slot entries.
    if (engine && partyBar)
    {
        const u32 count = engine->pcs.Size() % 256;
        for (u32 i = 0; i < count; ++i)
        {
            auto* pc = dynamic_cast<TFElementActorPC*>(engine->pcs[i]);
            if (!pc || !pc->GetPortrait() || !pc->IsPortraitShown())
                continue;
            if (engine->IsSelectedHandle(pc->GetHandle()))
                ProcessButton(TFButtonMessage(BtnSelectAdd, pc->GetHandle()));
            else if (pc->GetHealth() > 0)
                ProcessButton(TFButtonMessage(BtnDeselect, pc->GetHandle()));
            else
                pc->SetHealth(pc->GetHealth(), 0, 0);
            // A slot locked by an action under way stays grey until it is unlocked. A disabled one
            // looks as the game that saved showed it: in the party bar disabling only deselects the
            // button, and the disabled flag alone refuses its use.
            TFWidgetPortrait* portrait = pc->GetPortrait();
            for (u16 button = 0; button < 3; ++button)
                if (pc->actionLocked[button])
                    portrait->DisableActionButton(button);
                else
                    portrait->EnableActionButton(button);
            // An icon marked as running stays so until its action ends, as in the game that saved.
            for (u16 slot = 0; slot < 3; ++slot)
                if (!portrait->IsSlotIconMarked(slot))
                    portrait->ShowSlotIcon(slot, TFEngine::HasPCSlotAction(pc, slot));
        }
    }
    // The armed group slot shows on the selected PCs' portraits, as the clock's click showed it.
    if (groupMode)
        ShowSlotButtonsOfSelected(groupSlot);
    // 2-3. The quick start button and the posture toggles follow the loaded party.
    UpdateQuickStartButton();
    if (m_postureTogglesLoaded)
        ShowPostureToggles();
    else
        UpdatePostureToggles();
    // 4. The mission buttons shown before the save, greyed while locked: a button locked while a
    // PC is held stays shown, so that its release enables it again as in the game that saved.
    ShowMissionButtonA(missionButtonAShown != 0);
    ShowMissionButtonB(missionButtonBShown != 0);
    LockMissionButtonA(missionButtonALocked != 0);
    LockMissionButtonB(missionButtonBLocked != 0);
    // 5. The zoom buttons as the loaded view allows.
    ShowZoomButtons((engine && engine->CanZoomIn() ? 0x10000u : 0u) | (engine && engine->CanZoomOut() ? 1u : 0u));
    // 6-7. A forced mission is the campaign's chosen next mission.
    RebuildCampaignPanel();
    if (inWendmoor)
    {
        const TFCampaign* campaign = TFCampaign::GetInstance();
        const bool forced = campaign && campaign->GetChosenMission();
        campButtonShown = forced ? 1 : 0;
        campAlertShown = forced ? 0 : 1;
        // The one shown takes clicks: a campaign map seen before the load left the alert button
        // disabled, and without it the camp has no way to the map.
        campAlertButton.SetEnabled(!forced);
        campButton.SetEnabled(forced);
        ShowCampButtons();
        if (forced)
            RefreshCampaignPanel();
    }
    // 8. The popup texts may show again; a mission end dialog that was open opens again.
    TFMenuPopupText::ResetLastShownTime();
    missionEndDialogRequested = missionEndDialogOpen;
    // 9. The mission-state question of the game that saved, at the step its box had reached; the
    // one open before the load goes.
    if (popupWindow && popupWindow->IsActive())
        popupWindow->SetActive(false);
    if (m_loadedQuestion != QuestionNone)
    {
        ShowMissionStatePopup(m_loadedQuestion);
        popupWindow->Resume(m_loadedQuestionStep, m_loadedQuestionGrowing != 0);
    }
    // 10. A mission end the loaded game's tick had returned waits for the frame's request step,
    // in place of one the game loaded over had.
    if (m_loadedEnd != 0 || requestCode == GameRequestAbort || requestCode == GameRequestWon ||
        requestCode == GameRequestLost)
        requestCode = m_loadedEnd;
}

void TFGame::KeepContinueNewest(TFSaveGame& kept)
{
    TFSaveGameManager* owner = kept.GetOwner();
    TFSaveGame* restart = owner ? owner->FindSaveGame("Restart") : nullptr;
    if (!restart || !platform::FileSystem::Exists(restart->GetFilePath()))
        return;
    restart->RefreshInfo();
    kept.RefreshInfo();
    if (kept.IsNewerThan(*restart))
        return;
    // Its bytes are what was just loaded: only its time moves, past the restart's.
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path keptPath = platform::FileSystem::ToNative(kept.GetFilePath());
    const auto restartTime = fs::last_write_time(platform::FileSystem::ToNative(restart->GetFilePath()), ec);
    if (ec)
        return;
    fs::last_write_time(keptPath, std::max(fs::file_time_type::clock::now(), restartTime + std::chrono::seconds(1)),
                        ec);
    if (ec)
        ReportError(0, "TFGame", __LINE__, "The savegame '%s' could not be kept newer than the restart",
                    kept.GetFilePath().c_str());
    platform::FileSystem::ForgetListings();
    kept.RefreshInfo();
}

bool TFGame::CopyToContinue(TFSaveGame* saveGame)
{
    if (!saveGame || !saveGame->GetOwner())
        return false;
    const bool kept = saveGame->GetOwner()->KeepContinue(*saveGame);
    if (!kept)
    {
        ReportError(0, "TFGame", __LINE__, "The savegame '%s' could not be kept as the game to continue",
                    saveGame->GetFilePath().c_str());
        lastRefusal = "save refused: " + saveGame->GetOwner()->GetFolder() + "\\Continue: the copy could not be made";
    }
    TFPlayerProfileManager& profiles = TFPlayerProfileManager::Instance();
    if (profiles.GetCurrentProfile() == saveGame->GetOwner() && !profiles.Save())
    {
        lastRefusal = "save refused: " + profiles.GetArchivePath() + ": the profiles cannot be stored";
        return false;
    }
    return kept;
}

TFSaveGame* TFGame::FindSpecialSaveGame(const char* name, u32 title)
{
    TFPlayerProfile* profile = TFPlayerProfileManager::Instance().GetCurrentProfile();
    return profile ? profile->AddSaveGame(GetText(title), name) : nullptr;
}

u32 TFGame::CurrentMissionId() const
{
    return mission && mission->profile ? mission->profile->id : TFSaveGameHeader::kNoMission;
}

void TFGame::HoldRestart()
{
    m_heldRestart.clear();
    m_heldRestartPicture.clear();
    TFCampaign* campaign = TFCampaign::GetInstance();
    if (inWendmoor || !campaign || !engine)
        return;
    engine->CaptureThumbnail();
    const std::vector<u8> backup = campaign->SaveImage();
    VXFile game;
    game.OpenMemory();
    if (!WriteGameFile(game, CurrentMissionId(), &backup))
        return;
    m_heldRestart = game.TakeBytes();
    VXFile picture;
    picture.OpenMemory();
    if (engine->thumbnail.Write(&picture))
        m_heldRestartPicture = picture.TakeBytes();
}

void TFGame::WriteHeldRestart()
{
    std::vector<u8> bytes = std::move(m_heldRestart);
    std::vector<u8> picture = std::move(m_heldRestartPicture);
    m_heldRestart.clear();
    m_heldRestartPicture.clear();
    TFSaveGame* restart = bytes.empty() ? nullptr : FindSpecialSaveGame("Restart", kRestartTitle);
    if (!restart)
        return;
    if (!TFFileReplace::Write(restart->GetFilePath(), bytes))
    {
        DebugPrintf("save refused: %s: the file cannot be written", restart->GetFilePath().c_str());
        restart->GetOwner()->ForgetUnwritten(*restart);
        return;
    }
    if (!picture.empty())
        TFFileReplace::Write(restart->GetPicturePath(), picture);
    restart->RefreshInfo();
}

bool TFGame::SaveOrLoadRestart(bool save)
{
    if (inWendmoor)
        return true;
    TFSaveGame* restart = FindSpecialSaveGame("Restart", kRestartTitle);
    if (!restart)
        return false;
    // Like every other savegame it is written with the picture of the screen as it stands.
    if (save && engine)
        engine->CaptureThumbnail();
    return SerializeGame(CurrentMissionId(), restart, save);
}

bool TFGame::SaveWendmoor()
{
    if (!inWendmoor)
        return true;
    TFPlayerProfile* profile = TFPlayerProfileManager::Instance().GetCurrentProfile();
    TFSaveGame* camp = profile ? profile->AddSaveGame(u"Wendmoor", "Wendmoor") : nullptr;
    if (!camp || !engine)
        return false;
    engine->CaptureThumbnail();
    return SerializeGame(CurrentMissionId(), camp, true);
}

void TFGame::QuickSave()
{
    // 1. A scroll or zoom finishes first: the frame loop asks again on a still view.
    if (!engine || !engine->IsViewIdle())
    {
        quickSavePending = 1;
        return;
    }
    TFPlayerProfileManager& profiles = TFPlayerProfileManager::Instance();
    TFPlayerProfile* profile = profiles.GetCurrentProfile();
    if (!profile)
        return;
    // 2-3. The previous quick save survives as "ExQuickSave".
    TFSaveGame& quick = profile->PrepareQuickSave();
    engine->CaptureThumbnail();
    SerializeGame(CurrentMissionId(), &quick, true);
    profiles.Save();
    // 4. The cursor starts where the input thread has it; older input is dropped.
    widgetManager.SetCursorPosition(VXThreadedInput::GetCursorPosition());
    VXThreadedInput::ClearEvents();
}

void TFGame::QuickLoad()
{
    if (!engine || !engine->IsViewIdle())
    {
        quickLoadPending = 1;
        return;
    }
    TFPlayerProfile* profile = TFPlayerProfileManager::Instance().GetCurrentProfile();
    TFSaveGame* saveGame =
        profile ? profile->FindSaveGame(TFMessenger::Instance().addModifier ? "ExQuickSave" : "QuickSave") : nullptr;
    if (!saveGame || !platform::FileSystem::Exists(saveGame->GetFilePath()))
        return;
    saveGame->RefreshInfo();
    // Another mission's quick save ends this game: the player says so first.
    if (static_cast<u32>(saveGame->GetMissionId()) != CurrentMissionId())
    {
        TFMenuLayout layout(0, 0, true, true, &widgetManager);
        if (!TFMenuQuestion::Ask(&layout, GetText(kOtherMissionQuestion)))
            return;
    }
    requestCode = GameRequestLoad;
    requestArgument = 0;
    requestSaveGame = saveGame;
}

#pragma once

#include "VXLibNG/VXTypes.h"

// The savegame archive versions, oldest first. A savegame carries the version it was written at
// (the header's archive version), and a record reads a field only from the version that added it
// on, so that an older savegame still loads with defaults for what it lacks. A change of the
// saved form adds a version at the end: the last one is the version this game writes.
enum TFArchiveVersion : u32
{
    // The first saved form.
    ArchiveFirst = 1,
    // The engine's animation pause flag; versions 3 to 10 lack it again.
    ArchiveAnimationPause = 2,
    // The NPC's scroll as an element reference (a word that meant nothing before); the running
    // game's post-initialize flag.
    ArchiveScrollAndPostInitialize = 3,
    // Drops the element's two bytes after its script index and the grid's block after its sectors.
    ArchiveWithoutLegacyBlocks = 4,
    // The soldier AI's three search-record words.
    ArchiveSearchRecord = 5,
    // The engine's two-click destination and partner.
    ArchiveTwoClickAction = 6,
    // The running game's two mission-button locks.
    ArchiveMissionButtonLocks = 7,
    // A scroll's script variables.
    ArchiveScrollVariables = 8,
    // The running game's two mission-button shown flags.
    ArchiveMissionButtonsShown = 9,
    // The stimulus's reserved flag byte.
    ArchiveStimulusFlag = 10,
    // The soldier AI's ale queue; the engine's animation pause flag is back.
    ArchiveAleQueueAndPause = 11,
    // The AI's event history; the engine's pending partner step of the two-click actions.
    ArchiveEventHistoryAndPartnerStep = 12,
    // The engine's cheat flags.
    ArchiveCheatFlags = 13,
    // The AI's talk flags.
    ArchiveTalkFlags = 14,
    // The portrait's in-party-bar flag.
    ArchivePortraitInPartyBar = 15,
    // The arrow's impact-pending byte; the wasps' nest's wasp count.
    ArchiveImpactPendingAndWaspCount = 16,
    // The messenger's pointer-blocked byte.
    ArchivePointerBlocked = 17,
    // The soldier AI's blocked-retries count.
    ArchiveBlockedRetries = 18,
    // The patch's saved value.
    ArchivePatchSavedValue = 19,
    // The soldier AI's crowd value.
    ArchiveCrowdValue = 20,
    // The human's second flag byte.
    ArchiveHumanSecondFlag = 21,
    // The soldier AI's list of other objects; a noise stimulus's place a second time, with its layer.
    ArchiveOtherObjectsAndNoisePlace = 22,
    // Drops 38 of the 54 bytes that followed the titbits.
    ArchiveShorterTitbitTail = 23,
    // The element's in-portal byte.
    ArchiveElementPortal = 24,
    // The minimap's position-saved byte and saved map box.
    ArchiveMinimapSavedBox = 25,
    // The soldier AI's spare word.
    ArchiveSpareWord = 26,
    // Drops the last 16 bytes that followed the titbits.
    ArchiveWithoutTitbitTail = 27,
    // The campaign's recruited-from-pool flag; the human's pending list.
    ArchivePoolFlagAndPendingList = 28,
    // Adds no field that this game reads.
    ArchiveUnchanged29 = 29,
    // The campaign's mission history; the civilian AI's beg cooldown.
    ArchiveCampaignHistoryAndBegCooldown = 30,
    // The target's linked effects.
    ArchiveTargetLinkedEffects = 31,
    // Adds no field that this game reads.
    ArchiveUnchanged32 = 32,
    // The AI's forbidden remarks; the human's follow-up code and target.
    ArchiveRemarksAndFollowUp = 33,
    // The civilian AI's cry count.
    ArchiveCryCount = 34,
    // The PC's zone word.
    ArchivePCZone = 35,
    // The actor's element-just-started byte.
    ArchiveElementJustStarted = 36,
    // Adds no field that this game reads.
    ArchiveUnchanged37 = 37,
    // The AI's movement target and its two values; the soldier AI's pending alert.
    ArchiveMovementTargetAndPendingAlert = 38,
    // The campaign as it stood when the mission began, before the current campaign.
    ArchiveCampaignBackup = 39,
    // The sequence element's scripted byte.
    ArchiveScriptedSequenceElement = 40,
    // The campaign's pending pseudo result.
    ArchivePseudoResult = 41,
    // The messenger's pointer block after the grid, in place of the last byte of its record.
    ArchiveMessengerPointerBlock = 42,
    // The portrait's double flag of each slot.
    ArchivePortraitSlotDouble = 43,
    // The projectile's last point.
    ArchiveProjectileLastPoint = 44,
    // Adds no field that this game reads.
    ArchiveUnchanged45 = 45,
    // A word after each production worker's position, read and ignored.
    ArchiveWorkerWord = 46,
    // The production worker's floor index, in that word's place.
    ArchiveWorkerFloor = 47,
    // The campaign's pseudo mission id; the campaign backup file is written at this version.
    ArchivePseudoMissionId = 48,
    // The soldier's alert stance, mode and flag in a word of their own, out of the NPC's custom
    // value 0.
    ArchiveSoldierAlertWord = 49,
    // The engine's camera follow burst, requested victory check, debriefing text and sight range;
    // the soldier's combat trainer byte; the building's active flag; a forced mission's names.
    ArchiveScriptSetValues = 50,
    // The PC's afterimage length, the PCs' speech pause, the PC's finish-off victims and recent
    // remarks; the actor's door side; the target's interaction mask; the soldier's company and
    // formation partners.
    ArchiveAfterimageMaskAndPartners = 51,
    // An element's availability (a PC its script took out of play), the NPC's seen-through
    // disguise, and a sequence element cut short.
    ArchiveAvailableUnmaskedInterrupted = 52,
    // The motion areas a script made emergency boxes, with their values.
    ArchiveEmergencyBoxes = 53,
    // The human's fall step; the portrait's slot icons marked and blinking, its flash and the
    // targeted click a double click may still undo.
    ArchiveFallStepAndPortraitStates = 54,
    // The engine's debug display switches and the free view cone's eye; the clock's group mode
    // and its slot, in the game's and the messenger's records.
    ArchiveDisplaySwitchesAndGroupMode = 56,
    // The soldier's mark of a knocked-out comrade already chosen to be looted after a brawl.
    ArchiveLootVictimMark = 57,
    // The entrance a soldier holds with his building, the map exit a leaving recruit runs to and
    // the turn of the remarks said in three variants.
    ArchiveEntranceExitAndRemarkTurn = 58,
    // The engine's pointer on the map view and the noise display's spreading rings; the sectors of
    // the points of a walker's track.
    ArchivePointerRingsAndTrackSectors = 59,
    // The time a sound source's voice had played, so that a loaded game hears it end when the
    // game that saved did.
    ArchiveSourceVoicePlayed = 60,
    // The engine's three mission-end requests; the running game's mission-state question open
    // with its box's step, and the end its tick returned for the next frame.
    ArchiveMissionEndRequests = 61,
    // The running game's posture arrows as offered.
    ArchivePostureToggles = 62,
    // The map marks' blink count and the phase of the slot's dotted line.
    ArchiveTitbitPhases = 63,
    // The projectile's drop flag: a flight that ends over a drop leaves nothing lying.
    ArchiveProjectileDropFlag = 65,
};

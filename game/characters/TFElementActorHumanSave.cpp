#include "game/characters/TFElementActorHuman.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXSerialize.h"
#include "game/campaign/TFArchiveVersion.h"
#include "game/campaign/TFSaveFields.h"
#include "game/characters/TFFieldArchive.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFJumpLine.h"

#include <cmath>

// The human's savegame record. Fields added in later formats are guarded by the archive's
// version; the actor's record comes in the middle, after the noise block.

namespace
{

// Bytes a saved element reference takes at least: bounds the counts read from a file.
constexpr u32 kReferenceBytes = 4;

template <class Human> bool HumanRef(VXFile& file, Human*& human, const char* field)
{
    TFElement* element = human;
    if (!TFElement::SerializeElementPointer(file, element, field))
        return false;
    if (file.IsReading())
        human = dynamic_cast<Human*>(element);
    return true;
}

// A reference that must name a human: a fighter's opponent, a strike's candidate. One that names
// nothing or an element of another kind is damage, refused before a fight step would follow it.
bool RequiredHumanRef(VXFile& file, TFElementActorHuman*& human, const char* field)
{
    if (!HumanRef(file, human, field))
        return false;
    return !file.IsReading() || human || TFSaveFields::Refuse(field, "names no human");
}

} // namespace

bool TFElementActorHuman::SerializeSector(VXFile& file, TFSector*& sector)
{
    if (grid)
        return grid->SerializeSectorPointer(file, sector);
    u16 none = 65535;
    sector = file.IsReading() ? nullptr : sector;
    return TFSaveFields(file).Plain("TFElementActorHuman sector", none);
}

bool TFElementActorHuman::SerializeLine(VXFile& file, TFLine*& line)
{
    if (grid)
        return grid->SerializeLayerObjectPointer(file, line);
    u16 none[2] = {65535, 65535};
    line = file.IsReading() ? nullptr : line;
    return TFSaveFields(file).Plain("TFElementActorHuman line", none);
}

bool TFElementActorHuman::Serialize(VXFile& file)
{
    const bool reading = file.IsReading();
    const u32 version = reading ? file.GetVersion() : 0xFFFFFFFFu;
    if (!SerializeClassSignature(file, "TFElementActorHuman"))
        return false;
    TFSaveFields f(file);
    if (version >= ArchiveHumanSecondFlag && !f.Flag("TFElementActorHuman flagBytes", flagBytes[1]))
        return false;
    // The invulnerable byte is the startup options' as it stands; a share is a percentage.
    if (!f.Plain("TFElementActorHuman regenerationCountdown", regenerationCountdown) ||
        !f.Flag("TFElementActorHuman knockedOut", knockedOut) ||
        !f.Plain("TFElementActorHuman fatigue", fatigue) ||
        !f.Plain("TFElementActorHuman knockOutLevel", knockOutLevel) ||
        !f.Plain("TFElementActorHuman lockStepCounter", lockStepCounter) ||
        !f.Plain("TFElementActorHuman savedWord", savedWord) ||
        !f.Plain("TFElementActorHuman invulnerable", invulnerable) ||
        !f.Flag("TFElementActorHuman stateMachineFlag", stateMachineFlag) ||
        !f.Flag("TFElementActorHuman initiative", initiative) ||
        !f.Flag("TFElementActorHuman justGained", justGained) ||
        !f.Range("TFElementActorHuman share", share, u16{0}, u16{100}) ||
        !f.Plain("TFElementActorHuman flagBytes", flagBytes[0]))
        return false;

    u16 linkCount = static_cast<u16>(links.size());
    if (!f.Count("TFElementActorHuman links", linkCount, 2 * kReferenceBytes))
        return false;
    if (reading)
        links.assign(linkCount, TFFightLink());
    for (TFFightLink& link : links)
    {
        TFLine* line = link.jumpLine;
        if (!RequiredHumanRef(file, link.opponent, "TFElementActorHuman links opponent") ||
            !SerializeLine(file, line))
            return false;
        if (reading)
            link.jumpLine = dynamic_cast<TFJumpLine*>(line);
    }

    if (!f.Plain("TFElementActorHuman savedByte", savedByte) || !silhouette.Serialize(file) ||
        !HumanRef(file, carrier, "TFElementActorHuman carrier") || !obstacleLine.Serialize(file) ||
        !f.Flag("TFElementActorHuman piled", piled) || !SerializeSector(file, gridReference) ||
        !noise.Serialize(file))
        return false;
    if (!TFElementActor::Serialize(file) || !sightObstacle.Serialize(file))
        return false;

    u16 candidateCount = static_cast<u16>(strikeCandidates.size());
    if (!f.Count("TFElementActorHuman strikeCandidates", candidateCount, kReferenceBytes))
        return false;
    if (reading)
        strikeCandidates.assign(candidateCount, nullptr);
    for (TFElementActorHuman*& candidate : strikeCandidates)
        if (!RequiredHumanRef(file, candidate, "TFElementActorHuman strikeCandidates"))
            return false;
    for (float& angle : sweepAngles)
        if (!f.Coordinate("TFElementActorHuman sweepAngles", angle))
            return false;
    if (!f.Plain("TFElementActorHuman netCount", netCount) ||
        !f.Plain("TFElementActorHuman choiceWeights", choiceWeights))
        return false;

    if (!reading || version >= ArchivePoolFlagAndPendingList)
    {
        u32 pendingCount = static_cast<u32>(pendingElements.size());
        if (!f.Count("TFElementActorHuman pendingElements", pendingCount, kReferenceBytes))
            return false;
        if (reading)
            pendingElements.assign(pendingCount, nullptr);
        // Waiting shots by their element ids, resolved once the whole level is read (an id that
        // names nothing then leaves an empty entry, dropped at the next update).
        TFSequenceManager* manager = pendingCount != 0 ? TFSequenceManager::GetInstance() : nullptr;
        if (pendingCount != 0 && !manager)
            return TFSaveFields::Refuse("TFElementActorHuman pendingElements", "no sequence manager");
        for (TFSequenceElement*& element : pendingElements)
            if (!manager->SerializeElementId(file, &element, 0))
                return false;
    }
    else
        pendingElements.clear();
    if (reading && version < ArchiveRemarksAndFollowUp)
        return true;
    if (!f.Plain("TFElementActorHuman followUpCode", followUpCode) ||
        !HumanRef(file, followUpTarget, "TFElementActorHuman followUpTarget"))
        return false;
    // Older files keep the fall step the human had.
    if (file.GetVersion() < ArchiveFallStepAndPortraitStates)
        return true;
    VXGeoVector3D step = m_fallStep;
    if (!f.Coordinate("TFElementActorHuman m_fallStep", step.x) ||
        !f.Coordinate("TFElementActorHuman m_fallStep", step.y) ||
        !f.Coordinate("TFElementActorHuman m_fallStep", step.z))
        return false;
    // A fall moves by at most one step's length a frame; anything else would throw the human
    // across the map before it lands.
    if (reading && step.Dot(step) > kFallStepLength * kFallStepLength * 1.001f)
        return TFSaveFields::Refuse("TFElementActorHuman m_fallStep", "a fall step longer than a step");
    if (reading)
        m_fallStep = step;
    return true;
}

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

bool Refs(VXFile& file, TFElement*& element)
{
    return TFElement::SerializeElementPointer(file, element);
}

// True when count records of at least minBytes each can still lie in the file being read.
bool CountFits(const VXFile& file, u32 count, u32 minBytes)
{
    if (!file.IsReading())
        return true;
    const u32 left = file.GetSize() > file.GetPosition() ? file.GetSize() - file.GetPosition() : 0;
    if (static_cast<u64>(count) * minBytes <= left)
        return true;
    TFSaveFields::Refuse("human", "a saved count runs past the record");
    return false;
}

template <class Human> bool HumanRef(VXFile& file, Human*& human)
{
    TFElement* element = human;
    if (!Refs(file, element))
        return false;
    if (file.IsReading())
        human = dynamic_cast<Human*>(element);
    return true;
}

// A reference that must name a human: a fighter's opponent, a strike's candidate. One that names
// nothing or an element of another kind is damage, refused before a fight step would follow it.
bool RequiredHumanRef(VXFile& file, TFElementActorHuman*& human, const char* what)
{
    if (!HumanRef(file, human))
        return false;
    if (!file.IsReading() || human)
        return true;
    TFSaveFields::Refuse("human", what);
    return false;
}

} // namespace

bool TFElementActorHuman::SerializeSector(VXFile& file, TFSector*& sector)
{
    if (grid)
        return grid->SerializeSectorPointer(file, sector);
    u16 none = 65535;
    sector = file.IsReading() ? nullptr : sector;
    return TFFieldArchive::Transfer(file, none);
}

bool TFElementActorHuman::SerializeLine(VXFile& file, TFLine*& line)
{
    if (grid)
        return grid->SerializeLayerObjectPointer(file, line);
    u16 none[2] = {65535, 65535};
    line = file.IsReading() ? nullptr : line;
    return TFFieldArchive::Transfer(file, none);
}

bool TFElementActorHuman::Serialize(VXFile& file)
{
    using TFFieldArchive::Transfer;
    const bool reading = file.IsReading();
    const u32 version = reading ? file.GetVersion() : 0xFFFFFFFFu;
    if (!SerializeClassSignature(file, "TFElementActorHuman"))
        return false;
    if (version >= ArchiveHumanSecondFlag && !Transfer(file, flagBytes[1]))
        return false;
    if (!Transfer(file, regenerationCountdown, knockedOut, fatigue, knockOutLevel, lockStepCounter, savedWord,
                  invulnerable, stateMachineFlag, initiative, justGained, share, flagBytes[0]))
        return false;

    u16 linkCount = static_cast<u16>(links.size());
    if (!Transfer(file, linkCount) || !CountFits(file, linkCount, 2 * kReferenceBytes))
        return false;
    if (reading)
        links.assign(linkCount, TFFightLink());
    for (TFFightLink& link : links)
    {
        TFLine* line = link.jumpLine;
        if (!RequiredHumanRef(file, link.opponent, "a fight link to no human") || !SerializeLine(file, line))
            return false;
        if (reading)
            link.jumpLine = dynamic_cast<TFJumpLine*>(line);
    }

    if (!Transfer(file, savedByte) || !silhouette.Serialize(file) || !HumanRef(file, carrier) ||
        !obstacleLine.Serialize(file) || !Transfer(file, piled) ||
        !SerializeSector(file, gridReference) || !noise.Serialize(file))
        return false;
    if (!TFElementActor::Serialize(file) || !sightObstacle.Serialize(file))
        return false;

    u16 candidateCount = static_cast<u16>(strikeCandidates.size());
    if (!Transfer(file, candidateCount) || !CountFits(file, candidateCount, kReferenceBytes))
        return false;
    if (reading)
        strikeCandidates.assign(candidateCount, nullptr);
    for (TFElementActorHuman*& candidate : strikeCandidates)
        if (!RequiredHumanRef(file, candidate, "a strike candidate that is no human"))
            return false;
    if (!Transfer(file, sweepAngles, netCount, choiceWeights))
        return false;

    if (!reading || version >= ArchivePoolFlagAndPendingList)
    {
        u32 pendingCount = static_cast<u32>(pendingElements.size());
        if (!Transfer(file, pendingCount) || !CountFits(file, pendingCount, kReferenceBytes))
            return false;
        if (reading)
            pendingElements.assign(pendingCount, nullptr);
        // Waiting shots by their element ids, resolved once the whole level is read (an id that
        // names nothing then leaves an empty entry, dropped at the next update).
        TFSequenceManager* manager = pendingCount != 0 ? TFSequenceManager::GetInstance() : nullptr;
        if (pendingCount != 0 && !manager)
        {
            TFSaveFields::Refuse("human", "no sequence manager");
            return false;
        }
        for (TFSequenceElement*& element : pendingElements)
            if (!manager->SerializeElementId(file, &element, 0))
                return false;
    }
    else
        pendingElements.clear();
    if (reading && version < ArchiveRemarksAndFollowUp)
        return true;
    if (!Transfer(file, followUpCode) || !HumanRef(file, followUpTarget))
        return false;
    // Older files keep the fall step the human had.
    if (file.GetVersion() < ArchiveFallStepAndPortraitStates)
        return true;
    VXGeoVector3D step = m_fallStep;
    if (!Transfer(file, step.x, step.y, step.z))
        return false;
    // A fall moves by at most one step's length a frame; anything else would throw the human
    // across the map before it lands.
    const bool finite = std::isfinite(step.x) && std::isfinite(step.y) && std::isfinite(step.z);
    if (reading && (!finite || step.Dot(step) > kFallStepLength * kFallStepLength * 1.001f))
    {
        TFSaveFields::Refuse("human", "a fall step longer than a step");
        return false;
    }
    if (reading)
        m_fallStep = step;
    return true;
}

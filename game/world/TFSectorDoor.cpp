/*
 * Saves or loads a door's floor sector; a failed signature check ends it before the active flag.
 */
#include "game/world/TFSectorDoor.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"
#include "game/campaign/TFSaveFields.h"

bool TFSectorDoor::Serialize(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFSectorDoor"))
        return TFSaveFields(file).Failed("door sector");
    return TFSaveFields(file).Plain("TFSectorDoor active", active);
}

#include "game/world/TFSectorDoor.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"

bool TFSectorDoor::Serialize(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFSectorDoor") || file.Serialize(&active, 1) != VXFILE_OK)
    {
        ReportError(0, __FILE__, __LINE__, "Serialize failed reason is %s", file.GetLastErrorText().c_str());
        return false;
    }
    return true;
}

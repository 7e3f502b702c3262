#pragma once

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "game/campaign/TFSaveFields.h"

// Field transfers of the character records: each field goes through the archive by its size, in
// the order given; the first one that fails is reported and ends the transfer with false, leaving
// the later fields as they were.
namespace TFFieldArchive
{

inline bool Failed(VXFile& file)
{
    return TFSaveFields(file).Failed("character field");
}

template <class... Fields> bool Transfer(VXFile& file, Fields&... fields)
{
    bool ok = true;
    // Fold left to right, stopping at the first failure.
    ((ok = ok && file.Serialize(&fields, sizeof(Fields)) == VXFILE_OK), ...);
    return ok || Failed(file);
}

} // namespace TFFieldArchive

// The grid's patches: the lookups by door and by mask index, and the savegame reference to a
// patch (registration is in TFFastFindGrid.cpp, beside the other build lists).

#include "game/world/TFFastFindGrid.h"

#include "game/campaign/TFSaveFields.h"
#include "game/world/TFDoor.h"
#include "game/world/TFMask.h"
#include "game/world/TFPatch.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"

#include <algorithm>

TFPatch* TFFastFindGrid::GetPatchOfDoor(const TFDoor* door) const
{
    if (!door)
        return nullptr;
    // The door's own display patch wins; the door lists of the patches are searched only when it
    // has none, and the first match is returned.
    if (door->displayPatch)
        return door->displayPatch;
    for (TFPatch* patch : m_patches)
        if (std::find(patch->doors.begin(), patch->doors.end(), door) != patch->doors.end())
            return patch;
    return nullptr;
}

bool TFFastFindGrid::SerializePatchPointer(VXFile& file, TFPatch*& patch)
{
    // A patch is saved as its position in m_patches, so loading needs the patches in the same
    // order. Null or an unregistered patch is written as 65535.
    u16 value = 65535;
    if (!file.IsReading())
    {
        const auto at = std::find(m_patches.begin(), m_patches.end(), patch);
        if (patch && at != m_patches.end())
            value = static_cast<u16>(at - m_patches.begin());
    }
    if (file.Serialize(&value, 2) != VXFILE_OK)
    {
        TFSaveFields(file).Failed("patch");
        return false;
    }
    // A number past the end of the table, normally including 65535, reads as no patch. After a
    // failed transfer the caller's pointer is left untouched.
    if (file.IsReading())
        patch = value < m_patches.size() ? m_patches[value] : nullptr;
    return true;
}

TFMask* TFFastFindGrid::GetLayerMask(u16 layer, u16 index) const
{
    // Masks come from the compacted layer or, before that, from the build lists. GetLayerMaskCount
    // chooses the same way, so its count fits the indices accepted here.
    if (IsCompacted())
    {
        const TFGridLayer* l = GetLayer(layer);
        return l && index < l->masks.count ? l->masks.items[index] : nullptr;
    }
    const std::vector<TFMask*>* masks = BuildLayerMasks(layer);
    return masks && index < masks->size() ? (*masks)[index] : nullptr;
}

u32 TFFastFindGrid::GetLayerMaskCount(u16 layer) const
{
    if (IsCompacted())
    {
        const TFGridLayer* l = GetLayer(layer);
        return l ? l->masks.count : 0;
    }
    const std::vector<TFMask*>* masks = BuildLayerMasks(layer);
    return masks ? static_cast<u32>(masks->size()) : 0;
}

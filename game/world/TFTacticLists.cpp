/*
 * Holds four program-wide lists of owned records and remembers which grid they belong to, so that
 * they are emptied when another grid claims them or their own grid releases them.
 */
#include "game/world/TFTacticLists.h"

#include "game/world/TFBushMarker.h"
#include "game/world/TFSectorArchery.h"
#include "game/world/TFSeekLocation.h"
#include "game/world/TFSeekPoint.h"

std::vector<std::unique_ptr<TFBushMarker>>& TFTacticLists::Bushes()
{
    static std::vector<std::unique_ptr<TFBushMarker>> list;
    return list;
}

std::vector<std::unique_ptr<TFSeekLocation>>& TFTacticLists::SeekLocations()
{
    static std::vector<std::unique_ptr<TFSeekLocation>> list;
    return list;
}

std::vector<std::unique_ptr<TFSeekPoint>>& TFTacticLists::SeekPoints()
{
    static std::vector<std::unique_ptr<TFSeekPoint>> list;
    return list;
}

std::vector<std::unique_ptr<TFSectorArchery>>& TFTacticLists::ArcherySectors()
{
    static std::vector<std::unique_ptr<TFSectorArchery>> list;
    return list;
}

void TFTacticLists::Clear()
{
    Bushes().clear();
    SeekLocations().clear();
    SeekPoints().clear();
    ArcherySectors().clear();
    Owner() = nullptr;
}

// Returns a reference to the pointer itself, so Clear and Claim can assign through it.
const TFFastFindGrid*& TFTacticLists::Owner()
{
    static const TFFastFindGrid* owner = nullptr;
    return owner;
}

void TFTacticLists::Claim(const TFFastFindGrid* grid)
{
    // A repeated claim by the same grid keeps the contents.
    if (Owner() != grid)
        Clear();
    Owner() = grid;
}

void TFTacticLists::Release(const TFFastFindGrid* grid)
{
    // If grid B has claimed the lists since, a late release by grid A leaves B's records alone.
    if (Owner() == grid)
        Clear();
}

#pragma once

#include <memory>
#include <vector>

class TFBushMarker;
class TFFastFindGrid;
class TFSeekLocation;
class TFSectorArchery;
class TFSeekPoint;

// The AI's program-wide lists that the tactic hunk fills: hiding bushes, seek spots (the raw
// records in hunk order), the seek points the AI merges them into, and archery sectors. Their
// records point into the sectors of the grid that read them, so they go with that grid.
class TFTacticLists
{
public:
    static std::vector<std::unique_ptr<TFBushMarker>>& Bushes();
    static std::vector<std::unique_ptr<TFSeekLocation>>& SeekLocations();
    static std::vector<std::unique_ptr<TFSeekPoint>>& SeekPoints();
    static std::vector<std::unique_ptr<TFSectorArchery>>& ArcherySectors();
    // Empties all four (a new level, or a test restoring the program's state).
    static void Clear();
    // A grid about to fill the lists: what another grid left in them goes first.
    static void Claim(const TFFastFindGrid* grid);
    // A grid that goes: the lists go with it when they are its.
    static void Release(const TFFastFindGrid* grid);

private:
    static const TFFastFindGrid*& Owner();
};

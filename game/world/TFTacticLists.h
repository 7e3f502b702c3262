#pragma once

#include <memory>
#include <vector>

class TFBushMarker;
class TFSeekLocation;
class TFSectorArchery;

// The AI's program-wide lists that the tactic hunk fills: hiding bushes, seek spots (in hunk
// order; merging nearby spots is the seek points' own business) and archery sectors.
class TFTacticLists
{
public:
    static std::vector<std::unique_ptr<TFBushMarker>>& Bushes();
    static std::vector<std::unique_ptr<TFSeekLocation>>& SeekLocations();
    static std::vector<std::unique_ptr<TFSectorArchery>>& ArcherySectors();
    // Empties all three (a new level, or a test restoring the program's state).
    static void Clear();
};

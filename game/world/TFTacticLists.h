#pragma once

#include <memory>
#include <vector>

class TFBushMarker;
class TFSeekLocation;
class TFSectorArchery;
class TFSeekPoint;

// The AI's program-wide lists that the tactic hunk fills: hiding bushes, seek spots (the raw
// records in hunk order), the seek points the AI merges them into, and archery sectors.
class TFTacticLists
{
public:
    static std::vector<std::unique_ptr<TFBushMarker>>& Bushes();
    static std::vector<std::unique_ptr<TFSeekLocation>>& SeekLocations();
    static std::vector<std::unique_ptr<TFSeekPoint>>& SeekPoints();
    static std::vector<std::unique_ptr<TFSectorArchery>>& ArcherySectors();
    // Empties all four (a new level, or a test restoring the program's state).
    static void Clear();
};

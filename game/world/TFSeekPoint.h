#pragma once

#include "game/world/TFMapLocation.h"
#include "VXLibNG/VXTypes.h"

#include <vector>

class TFSeekLocation;
class TFSector;
class VXFile;

// A spot that searching soldiers visit and look around from: where it is, until when it is
// being searched, and the directions (0 to 15) to look in from it. The level's 'HOLE' records
// and the soldiers' own alerts make them; the AI keeps the level's in its table.
class TFSeekPoint
{
    template <class> friend struct TFSavedMembersProbe;

public:
    // Ids of a soldier's own two seek points in its saved search; others are table indices.
    static constexpr u32 kOwnPointA = 1111;
    static constexpr u32 kOwnPointB = 2222;

    TFSeekPoint() = default;
    // At the record's place, looking in the record's direction.
    explicit TFSeekPoint(const TFSeekLocation& record);
    // At the record's place, with one of four direction sets chosen by the generator's next
    // draw (its low two bits): {0, 3, 7, 11}, {2, 5, 10, 14}, {2, 7, 13}, {4, 10, 15}.
    struct RandomDirections
    {
    };
    TFSeekPoint(const TFSeekLocation& record, RandomDirections);
    virtual ~TFSeekPoint() = default;

    // A record within 10 of the point by the larger of |dx| and |dy| (10 itself included) merges
    // into it: its direction joins the set and the point stays where it is. False otherwise.
    bool MoveTo(const TFSeekLocation& record);
    // 0 to 100 by the time left until the deadline: 100 once it has come, 0 while 10000 or more
    // ticks remain, else 100 - left / 100. Also kept in `percent`.
    u8 GetPercent();
    // The deadline moves to at least now, then n x 100 ticks on, at most now + 10000.
    void AddTime(u8 n);
    // Adds a direction unless the set holds it.
    void AddDirection(u16 direction);
    TFMapLocation GetLocation() const;

    // The whole point, then its short record ("TFSeekPoint"); false after a reported failure.
    bool SerializeAllData(VXFile& file);
    bool Serialize(VXFile& file);

    float x = 0.0f;
    float y = 0.0f;
    TFSector* sector = nullptr;
    u16 layer = 0;
    u32 deadline = 0;
    std::vector<u16> directions; // in insertion order, each once
    u8 percent = 0;
    u8 flag = 0;
    // Not saved: the point's id in a soldier's search (its table index, or one of the two own
    // ids) and the cost the searches write and sort by.
    u32 id = 0;
    float cost = 0.0f;
};

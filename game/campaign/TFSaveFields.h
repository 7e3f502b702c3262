#pragma once

#include "VXLibNG/VXTypes.h"

#include <cstring>
#include <limits>
#include <unordered_set>

class TFElement;
class VXFile;
class VXGeoPoint2D;

// The one way a record moves its fields through a savegame: each field goes both ways (read
// when the file is read, written otherwise) and, when read, is held to its kind and bounds. A
// field out of them is refused with its name and the reason through Refuse, the one report that
// the save guard takes as the refusal ("load refused: <file>: <record>: <field>: <reason>").
// Every transfer returns false after a refusal; the record then stops and returns false too.
// A written value is never checked: the running game is its own proof.
//
// The level's bounds (map box, layers, sectors, elements) are the running engine's; without an
// engine (a record read alone) only what the field itself shows is checked.
class TFSaveFields
{
public:
    explicit TFSaveFields(VXFile& file) : m_file(file) {}

    // The kinds of field, as each transfer describes its field to the file's field describer
    // (VXFile::DescribeNextField: the savegame sweep learns from it where each field lies and
    // which values must be refused). The bounds each kind gives, NaN where the level cannot
    // tell them (no engine): kFlag 0 and 1; kRange and kReal low and high; kCount 0 and its
    // limit, with the bytes of an entry as the unit; kMapX and kMapY the map with its margin;
    // kLayer 0 and the grid's last layer; kSector 0 and the last sector slot; kSerial the kind
    // mask and the kind asked for, the unit 1 when none is allowed and 2 added when the level's
    // elements are there to check it; kCoordinate, kUniqueId, kPlain and kBytes none.
    enum Kind : u32
    {
        kPlain = 1,
        kBytes,
        kFlag,
        kRange,
        kCount,
        kCoordinate,
        kReal,
        kMapX,
        kMapY,
        kLayer,
        kSector,
        kSerial,
        kUniqueId,
    };

    VXFile& GetFile() const { return m_file; }
    bool IsReading() const;
    u32 BytesLeft() const;

    // Any value is sound (a timer, a seed, a colour).
    template <class T> bool Plain(const char* field, T& value)
    {
        Describe(field, kPlain);
        return Raw(field, &value, sizeof value);
    }
    bool Bytes(const char* field, void* bytes, u32 count);
    // A byte that is 0 or 1; 2 and above are refused.
    bool Flag(const char* field, u8& value);
    // A whole number from low to high, both included.
    template <class T> bool Range(const char* field, T& value, T low, T high)
    {
        static_assert(std::numeric_limits<T>::is_integer, "a range of whole numbers");
        Describe(field, kRange, static_cast<double>(low), static_cast<double>(high));
        if (!Raw(field, &value, sizeof value))
            return false;
        return !IsReading() || (value >= low && value <= high) || Refuse(field, "out of its range");
    }
    // A count of entries of entryBytes each that follow: no more than the file still holds and
    // no more than limit.
    template <class T>
    bool Count(const char* field, T& value, u32 entryBytes, u64 limit = std::numeric_limits<u32>::max())
    {
        static_assert(std::numeric_limits<T>::is_integer && !std::numeric_limits<T>::is_signed, "a count");
        Describe(field, kCount, 0.0, static_cast<double>(limit), entryBytes);
        if (!Raw(field, &value, sizeof value))
            return false;
        return !IsReading() || CheckCount(field, static_cast<u64>(value), entryBytes, limit);
    }
    // A finite number (a coordinate, a speed, a factor).
    bool Coordinate(const char* field, float& value);
    // A finite number from low to high.
    bool Real(const char* field, float& value, float low, float high);
    // A point on the map (x then y): finite and inside the level's map with its margin.
    bool MapPoint(const char* field, float& x, float& y);
    bool MapPoint(const char* field, VXGeoPoint2D& point);
    // A layer the level has.
    bool Layer(const char* field, u16& layer);
    // A sector as savegames name it (its id, 65534 the fallback area, 65535 none) that the
    // level has.
    bool Sector(const char* field, u16& saveId);
    // An element's creation serial, 0xFFFFFFFF for none when noneAllowed. When read it names an
    // element of the level whose kind word gives `kind` under `kindMask` (0 takes any); the element
    // goes to *found when given.
    bool Serial(const char* field, u32& serial, bool noneAllowed, u32 kindMask = 0, u32 kind = 0,
                TFElement** found = nullptr);
    // An id that no earlier field of its kind in this load gave (`seen` is the kind's set, kept by
    // the caller for the whole load).
    bool UniqueId(const char* field, u32& id, std::unordered_set<u32>& seen);

    // The same checks on values already read (a field of a block, a derived point).
    static bool CheckCount(const char* field, u64 count, u32 entryBytes, u64 limit, u32 bytesLeft);
    bool CheckCount(const char* field, u64 count, u32 entryBytes, u64 limit) const
    {
        return CheckCount(field, count, entryBytes, limit, BytesLeft());
    }
    static bool CheckMapPoint(const char* field, float x, float y);
    static bool CheckLayer(const char* field, u16 layer);
    static bool CheckFinite(const char* field, float value);

    // Refuses the record being read: the field and why. Always false.
    static bool Refuse(const char* field, const char* reason);
    // A transfer the file could not make (cut short, unreadable): refused with the file's reason.
    bool Failed(const char* field) const;

    // How far off the map box a point may lie and still be on the map: walkers step in from
    // beyond its edge and leave the same way.
    static constexpr float kMapMargin = 1024.0f;

private:
    // Tells the file's describer what the next field is (nothing when the file is written).
    void Describe(const char* field, Kind kind, double low = std::numeric_limits<double>::quiet_NaN(),
                  double high = std::numeric_limits<double>::quiet_NaN(), u32 unit = 0) const;
    // Moves the bytes undescribed: the transfer has described them already.
    bool Raw(const char* field, void* bytes, u32 count);

    VXFile& m_file;
};

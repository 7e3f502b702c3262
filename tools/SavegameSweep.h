#pragma once

// Damaged copies of one savegame, each loaded the whole way a player loads it: the main menu's
// load (or Play, which resumes "Continue") through the outer loop, the campaign read, the game
// built for its mission, the load in place and a few frames. A change that ends the program ends
// only the child process that tried it: the parent starts a new child at the next change and
// counts the one that ended. Used by `savegame_sweep` and by the test that runs a short sweep.

#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"
#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFPlayerProfile.h"
#include "game/campaign/TFRandom.h"
#include "game/campaign/TFSaveFields.h"
#include "game/campaign/TFSaveGame.h"
#include "game/elements/TFElement.h"
#include "game/engine/TFEngine.h"
#include "game/menus/TFMenuLayout.h"
#include "game/menus/TFMenuMain.h"
#include "game/start/TFGame.h"
#include "game/start/TFOuterLoop.h"
#include "game/start/TFPassHook.h"
#include "game/start/TFStartupRecord.h"
#include "platform/FileSystem.h"
#include "platform/ManualClock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace savegame_sweep
{

// The classes whose signature opens a record of a savegame of the demo mission.
inline const std::vector<const char*>& RecordKinds()
{
    static const std::vector<const char*> kinds = {
        "TFActorMarker", "TFArtificialBonhomie", "TFArtificialIntelligence", "TFArtificialIntelligenceLocalAI",
        "TFArtificialIntelligencePosition", "TFArtificialMalignity", "TFCampaign", "TFDetectable", "TFDoor",
        "TFElement", "TFElementActor", "TFElementActorCivilian", "TFElementActorHuman", "TFElementActorNPC",
        "TFElementActorPC", "TFElementActorSoldier", "TFElementArrow", "TFElementFX", "TFElementFXMasked",
        "TFElementMobile", "TFElementObject", "TFElementProjectile", "TFElementPurse", "TFElementScroll",
        "TFElementTarget", "TFElementWasp", "TFFastFindGrid", "TFGame", "TFGroundMark", "TFHeardRandom",
        "TFHikingGuide", "TFHumanStatus", "TFMessenger", "TFMinimap", "TFMission", "TFMissionStat",
        "TFMotionState", "TFOrder", "TFOrder::SerializeStaticStuff", "TFPCStatus", "TFPatch",
        "TFPath::SerializeStatus", "TFPathFinder", "TFRandom", "TFReconnaissanceReport", "TFRemarkMemory",
        "TFSectorArchery", "TFSectorBuilding", "TFSectorDoor", "TFSectorLift", "TFSectorProduction",
        "TFSectorScript", "TFSeekPoint", "TFSeekPoint::SerializeAllData", "TFSequence",
        "TFSequence::SerializeStaticStuff", "TFSequenceElement::Serialize",
        "TFSequenceElement::SerializeStaticStuff", "TFSequenceManager", "TFShortBriefings", "TFSound",
        "TFSoundGeometry", "TFSoundSource", "TFSoundSourceManager", "TFSprite", "TFStimulus", "TFTitbits",
        "TFWayPoint", "TFWidgetPortrait"};
    return kinds;
}

// The 16 bytes that open a record of the class.
inline std::string Signature(const char* name)
{
    VXFile file;
    file.OpenMemory();
    SerializeClassSignature(file, name);
    const std::vector<u8> bytes = file.TakeBytes();
    return std::string(bytes.begin(), bytes.end());
}

// The bytes as hex, for a repro.
inline std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes)
    {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

// One change: the byte at `offset` xored with `mask`; with `cut`, the file ending there; with
// `value`, the field at `offset` holding those bytes instead of `held` (`edge` names the value),
// and with `value2` the field at `offset2` too, a pair of related fields changed together.
// `field` is the reader's name of the (first) field, empty for a field read without one; with
// `outside` the change lies outside the field's declared bounds, and a load that takes it is a
// fault.
struct Change
{
    u32 offset = 0;
    u8 mask = 0;
    bool cut = false;
    std::string value, edge, held;
    u32 offset2 = 0;
    std::string value2, held2;
    std::string kind; // the record it was aimed at, empty for a change anywhere
    std::string field;
    bool outside = false;

    std::string Apply(const std::string& good) const
    {
        if (cut)
            return good.substr(0, offset);
        std::string bytes = good;
        if (!value.empty())
            bytes.replace(offset, value.size(), value);
        else
            bytes[offset] = static_cast<char>(bytes[offset] ^ mask);
        if (!value2.empty())
            bytes.replace(offset2, value2.size(), value2);
        return bytes;
    }
    std::string Describe() const
    {
        char text[128];
        std::string described;
        if (cut)
            std::snprintf(text, sizeof text, "cut at %u", static_cast<unsigned>(offset));
        else if (!value.empty())
            std::snprintf(text, sizeof text, "field %u of %u bytes set to %s", static_cast<unsigned>(offset),
                          static_cast<unsigned>(value.size()), edge.c_str());
        else
            std::snprintf(text, sizeof text, "byte %u xor %u", static_cast<unsigned>(offset), static_cast<unsigned>(mask));
        described = text;
        if (!value.empty() && !value2.empty())
            described = "fields " + std::to_string(offset) + " and " + std::to_string(offset2) + " set to " +
                        edge + " (" + Hex(held) + " to " + Hex(value) + ", " + Hex(held2) + " to " +
                        Hex(value2) + ")";
        else if (!value.empty() && !held.empty())
            described += " (" + Hex(held) + " to " + Hex(value) + ")";
        if (!field.empty())
            described = "\"" + field + "\": " + described;
        return kind.empty() ? described : described + " (" + kind + ")";
    }
};

// A seeded plan: for each record kind the file holds, `perKind` changes in its first record (a
// byte of its signature, a cut inside it, then bytes of its fields); then `anywhere` single bytes
// and `cuts` cuts at seeded offsets of the whole file. The same arguments give the same plan.
inline std::vector<Change> Plan(const std::string& good, u32 perKind, u32 anywhere, u32 cuts, u32 seed)
{
    std::vector<Change> plan;
    if (good.size() < 2)
        return plan;
    const u32 size = static_cast<u32>(good.size());
    const u32 kept = TFRandom::GetState();
    TFRandom::Seed(seed);
    auto mask = [] { return static_cast<u8>(1 + TFRandom::Below(255)); };
    for (const char* kind : RecordKinds())
    {
        const size_t at = good.find(Signature(kind));
        if (at == std::string::npos)
            continue;
        const u32 start = static_cast<u32>(at);
        for (u32 i = 0; i < perKind; ++i)
        {
            Change change;
            change.kind = kind;
            if (i == 0)
                change.offset = start + TFRandom::Below(16);
            else if (i == 1)
            {
                change.cut = true;
                change.offset = std::min(size - 1, start + 16 + TFRandom::Below(24));
            }
            else
                change.offset = std::min(size - 1, start + 16 + TFRandom::Below(48));
            if (!change.cut)
                change.mask = mask();
            plan.push_back(change);
        }
    }
    for (u32 i = 0; i < anywhere; ++i)
    {
        Change change;
        change.offset = TFRandom::Below(size);
        change.mask = mask();
        plan.push_back(change);
    }
    for (u32 i = 0; i < cuts; ++i)
    {
        Change change;
        change.cut = true;
        change.offset = TFRandom::Below(size);
        plan.push_back(change);
    }
    TFRandom::Seed(kept);
    return plan;
}

// What the checked reader (TFSaveFields) said of a field: its name, its kind (TFSaveFields::Kind,
// 0 for a field read without the reader), its bounds (NaN where unknown) and unit as the reader
// gave them; for a serial, `other` is the serial of an element of another kind than the field
// asks for and `absent` one that no element carries, and for a unique id `other` is an id an
// earlier field of the same name gave (each ~0 when there is none).
struct FieldNote
{
    std::string name;
    u32 kind = 0;
    double low = std::numeric_limits<double>::quiet_NaN(), high = std::numeric_limits<double>::quiet_NaN();
    u32 unit = 0;
    u64 other = ~0ull, absent = ~0ull;
};

// One field of a savegame as its loader reads it: where it lies, its size, the record it is in
// (counted by the signatures before it, 0 before the first), that record's kind ("header"
// before the first) and what the reader said of it.
struct Field
{
    u32 offset = 0, size = 0, record = 0;
    std::string kind;
    FieldNote note;
};

// Gathers the fields read from a file that holds `good`'s bytes, through VXFile's field
// observer: the offsets and sizes of the reads, the first read at each offset kept, each with
// what the checked reader described it as just before.
class FieldRecorder
{
public:
    explicit FieldRecorder(const std::string& good) : m_good(good)
    {
        s_good = &m_good;
        s_reads = &m_reads;
        s_notes = &m_notes;
        s_ids = &m_ids;
        VXFile::SetFieldObserver(&Observe, &Describe);
    }
    ~FieldRecorder()
    {
        VXFile::SetFieldObserver(nullptr);
        s_good = nullptr;
        s_reads = nullptr;
        s_notes = nullptr;
        s_ids = nullptr;
    }
    FieldRecorder(const FieldRecorder&) = delete;
    FieldRecorder& operator=(const FieldRecorder&) = delete;

    // The fields in file order: a read inside one before it is not a field of its own; a read
    // that is a known record kind's signature starts a record of that kind and is no field.
    std::vector<Field> Fields() const
    {
        std::vector<std::pair<std::string, const char*>> signatures;
        for (const char* kind : RecordKinds())
            signatures.emplace_back(Signature(kind), kind);
        std::vector<Field> fields;
        std::string kind = "header";
        u32 end = 0, record = 0;
        for (const auto& [offset, size] : m_reads)
        {
            if (offset < end)
                continue;
            end = offset + size;
            if (size == 16)
            {
                const std::string bytes = m_good.substr(offset, 16);
                const auto named = std::find_if(signatures.begin(), signatures.end(),
                                                [&](const auto& entry) { return entry.first == bytes; });
                if (named != signatures.end())
                {
                    kind = named->second;
                    ++record;
                    continue;
                }
            }
            Field field{offset, size, record, kind, {}};
            if (const auto note = m_notes.find(offset); note != m_notes.end())
                field.note = note->second;
            fields.push_back(field);
        }
        return fields;
    }

private:
    static void Describe(const VXFile& file, const VXFile::FieldNote& note)
    {
        if (!s_good || file.GetSize() != s_good->size())
            return;
        s_pending = note;
        s_pendingFile = &file;
        s_pendingAt = file.GetPosition();
    }
    static void Observe(const VXFile& file, u32 offset, const void* bytes, u32 count)
    {
        const bool described = s_pendingFile == &file && s_pendingAt == offset;
        s_pendingFile = nullptr;
        if (!s_good || count == 0 || file.GetSize() != s_good->size() || offset + count > s_good->size() ||
            std::memcmp(s_good->data() + offset, bytes, count) != 0)
            return;
        if (!s_reads->emplace(offset, count).second || !described)
            return;
        FieldNote note;
        note.name = s_pending.name ? s_pending.name : "";
        note.kind = s_pending.kind;
        note.low = s_pending.low;
        note.high = s_pending.high;
        note.unit = s_pending.unit;
        u64 value = 0;
        std::memcpy(&value, bytes, std::min<u32>(count, 8));
        if (note.kind == TFSaveFields::kSerial && count == 4)
            SerialsFor(note, static_cast<u32>(value));
        else if (note.kind == TFSaveFields::kUniqueId && count == 4)
        {
            // Any id another field of the name gave is a duplicate.
            std::vector<u32>& ids = (*s_ids)[note.name];
            for (u32 id : ids)
                if (id != value)
                    note.other = id;
            ids.push_back(static_cast<u32>(value));
        }
        s_notes->emplace(offset, note);
    }
    // A serial field's other values: one of an element of another kind than it asks for, one of
    // no element, from the elements the load has made so far.
    static void SerialsFor(FieldNote& note, u32 held)
    {
        const std::vector<TFElement*>* list = TFElement::ReferenceList();
        if (!list && TFEngine::GetInstance())
            list = &TFEngine::GetInstance()->allElements.items;
        if (!list)
            return;
        const u32 mask = static_cast<u32>(note.low), kind = static_cast<u32>(note.high);
        u32 largest = 0;
        for (const TFElement* element : *list)
        {
            if (!element)
                continue;
            largest = std::max(largest, element->serial);
            if (mask != 0 && (element->kind & mask) != kind && element->serial != held && note.other == ~0ull)
                note.other = element->serial;
        }
        note.absent = largest + 1000;
    }

    const std::string m_good;
    std::map<u32, u32> m_reads;
    std::map<u32, FieldNote> m_notes;
    std::map<std::string, std::vector<u32>> m_ids;
    static inline const std::string* s_good = nullptr;
    static inline std::map<u32, u32>* s_reads = nullptr;
    static inline std::map<u32, FieldNote>* s_notes = nullptr;
    static inline std::map<std::string, std::vector<u32>>* s_ids = nullptr;
    static inline VXFile::FieldNote s_pending;
    static inline const VXFile* s_pendingFile = nullptr;
    static inline u32 s_pendingAt = 0;
};

// The field list as lines "<offset> <size> <record> <kind> <reader kind> <low> <high> <unit>
// <other> <absent> <name>", and back; false for a damaged list.
inline std::string WriteFields(const std::vector<Field>& fields)
{
    std::ostringstream out;
    for (const Field& field : fields)
    {
        const FieldNote& n = field.note;
        char bounds[96];
        std::snprintf(bounds, sizeof bounds, "%.17g %.17g", n.low, n.high);
        out << field.offset << ' ' << field.size << ' ' << field.record << ' ' << field.kind << ' ' << n.kind
            << ' ' << bounds << ' ' << n.unit << ' ' << n.other << ' ' << n.absent << ' ' << n.name << '\n';
    }
    return out.str();
}
inline bool ReadFields(const std::string& text, std::vector<Field>& fields)
{
    fields.clear();
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream words(line);
        Field field;
        std::string low, high;
        FieldNote& n = field.note;
        if (!(words >> field.offset >> field.size >> field.record >> field.kind >> n.kind >> low >> high >>
              n.unit >> n.other >> n.absent) ||
            field.size == 0)
            return false;
        // strtod reads the "nan" of an unknown bound, which a stream does not.
        n.low = std::strtod(low.c_str(), nullptr);
        n.high = std::strtod(high.c_str(), nullptr);
        std::getline(words >> std::ws, n.name);
        fields.push_back(field);
    }
    return true;
}

// The edges a field of its size is set to, each with its name: none, the largest values, minus
// one, one above and below what it held (a neighbouring serial, a count past its list), a serial
// that names no element, and for four bytes the huge, tiny and not-a-number floats; with
// `neighbour`, the bytes the same field of the next record of its kind holds (a duplicate id or
// serial). A value the field already holds is left out. Longer fields are blocks: all zeros or
// all ones.
inline std::vector<std::pair<std::string, std::string>> Edges(const std::string& held,
                                                              const std::string& neighbour = "")
{
    std::vector<std::pair<std::string, std::string>> edges;
    auto add = [&](const std::string& bytes, const std::string& name)
    {
        if (bytes != held &&
            std::none_of(edges.begin(), edges.end(), [&](const auto& e) { return e.first == bytes; }))
            edges.emplace_back(bytes, name);
    };
    const size_t size = held.size();
    if (neighbour.size() == size)
        add(neighbour, "the next record's value");
    if (size != 1 && size != 2 && size != 4 && size != 8)
    {
        add(std::string(size, '\0'), "zeros");
        add(std::string(size, '\xFF'), "ones");
        return edges;
    }
    u64 value = 0;
    std::memcpy(&value, held.data(), size);
    const u64 mask = size == 8 ? ~0ull : (1ull << (8 * size)) - 1;
    auto number = [&](u64 v)
    {
        std::string bytes(size, '\0');
        v &= mask;
        std::memcpy(bytes.data(), &v, size);
        return bytes;
    };
    add(number(0), "0");
    add(number(mask), "the largest");
    add(number(mask >> 1), "the largest signed");
    add(number((mask >> 1) + 1), "the smallest signed");
    add(number(value + 1), "one more");
    add(number(value - 1), "one less");
    add(number(1), "1");
    if (size >= 2)
        add(number(9999), "9999 (a serial of no element)");
    if (size == 4)
    {
        auto real = [&](float f)
        {
            std::string bytes(4, '\0');
            std::memcpy(bytes.data(), &f, 4);
            return bytes;
        };
        add(real(3.0e38f), "a huge float");
        add(real(-3.0e38f), "a huge negative float");
        add(real(1.0e-40f), "a tiny float");
        add(real(std::numeric_limits<float>::quiet_NaN()), "not a number");
        add(real(std::numeric_limits<float>::infinity()), "infinity");
    }
    return edges;
}

// An edge of a field: its bytes, its name, and whether it lies outside the field's declared
// bounds (a load must refuse it).
struct Edge
{
    std::string bytes, name;
    bool outside = false;
};

// The edges of a field the checked reader described, by its kind: just outside its bounds
// (outside), on them, not-a-number and infinities for numbers and map points, a layer or sector
// the level lacks, a serial of no element or of an element of another kind, a duplicate id, a
// count past what the file still holds (`after`: the bytes after the field) or its limit; then
// the next record's value. A field the reader did not describe (or described as any value) has
// the size-based edges. A value the field already holds is left out.
inline std::vector<Edge> FieldEdges(const Field& field, const std::string& held, const std::string& neighbour,
                                    u32 after)
{
    std::vector<Edge> edges;
    auto add = [&](const std::string& bytes, const std::string& name, bool outside)
    {
        if (bytes.size() == held.size() && bytes != held &&
            std::none_of(edges.begin(), edges.end(), [&](const Edge& e) { return e.bytes == bytes; }))
            edges.push_back({bytes, name, outside});
    };
    const FieldNote& note = field.note;
    const size_t size = held.size();
    const bool whole = size == 1 || size == 2 || size == 4 || size == 8;
    const bool known = std::isfinite(note.low) && std::isfinite(note.high);
    auto integer = [&](i64 v)
    {
        std::string bytes(size, '\0');
        std::memcpy(bytes.data(), &v, std::min<size_t>(size, 8));
        return bytes;
    };
    auto real = [&](float f)
    {
        std::string bytes(4, '\0');
        std::memcpy(bytes.data(), &f, 4);
        return bytes;
    };
    // The value the bytes hold read both ways (unsigned and signed): the reader's type is not
    // told, so a value is outside only when it is outside read either way.
    auto outsideBoth = [&](i64 v)
    {
        const std::string bytes = integer(v);
        u64 u = 0;
        std::memcpy(&u, bytes.data(), size);
        i64 sgn = static_cast<i64>(u);
        if (size < 8 && (u >> (8 * size - 1)) != 0)
            sgn = static_cast<i64>(u | (~0ull << (8 * size)));
        auto out = [&](double x) { return x < note.low || x > note.high; };
        return out(static_cast<double>(u)) && out(static_cast<double>(sgn));
    };
    auto bound = [&](double v, const std::string& name)
    {
        const i64 i = static_cast<i64>(v);
        add(integer(i), name, outsideBoth(i));
    };
    const u32 kind = whole ? note.kind : 0;
    switch (kind)
    {
    case TFSaveFields::kFlag:
        add(integer(2), "2 (no flag)", true);
        add(integer(255), "255 (no flag)", true);
        add(integer(held == integer(0) ? 1 : 0), held == integer(0) ? "1" : "0", false);
        break;
    case TFSaveFields::kRange:
        if (known)
        {
            bound(note.high + 1, "one above its range");
            bound(note.low - 1, "one below its range");
            bound(note.high, "the top of its range");
            bound(note.low, "the bottom of its range");
        }
        break;
    case TFSaveFields::kCount:
    {
        const u64 mask = size == 8 ? ~0ull : (1ull << (8 * size)) - 1;
        if (note.unit != 0)
        {
            const u64 holds = after / note.unit;
            if (holds + 1 <= mask)
                add(integer(static_cast<i64>(holds + 1)), "a count past what the file holds", true);
            if (holds <= mask && holds <= note.high)
                add(integer(static_cast<i64>(holds)), "as many as the file holds", false);
        }
        if (std::isfinite(note.high) && note.high + 1 <= static_cast<double>(mask))
            add(integer(static_cast<i64>(note.high) + 1), "a count above its limit", true);
        add(integer(static_cast<i64>(mask)), "the largest count",
            (note.unit != 0 && mask > after / note.unit) || (std::isfinite(note.high) && mask > note.high));
        break;
    }
    case TFSaveFields::kCoordinate:
    case TFSaveFields::kReal:
    case TFSaveFields::kMapX:
    case TFSaveFields::kMapY:
        if (size != 4)
            break;
        add(real(std::numeric_limits<float>::quiet_NaN()), "not a number", true);
        add(real(std::numeric_limits<float>::infinity()), "infinity", true);
        add(real(-std::numeric_limits<float>::infinity()), "minus infinity", true);
        if (known)
        {
            const char* axis = kind == TFSaveFields::kMapY   ? " (y)"
                               : kind == TFSaveFields::kMapX ? " (x)"
                                                             : "";
            const bool map = kind != TFSaveFields::kReal;
            add(real(std::nextafter(static_cast<float>(note.high), std::numeric_limits<float>::infinity()) +
                     (map ? 1.0f : 0.0f)),
                std::string(map ? "just off the map" : "just above its range") + axis, true);
            add(real(std::nextafter(static_cast<float>(note.low), -std::numeric_limits<float>::infinity()) -
                     (map ? 1.0f : 0.0f)),
                std::string(map ? "just off the map" : "just below its range") + axis, true);
            add(real(static_cast<float>(note.high)),
                std::string(map ? "on the map's edge" : "the top of its range") + axis, false);
            add(real(static_cast<float>(note.low)),
                std::string(map ? "on the map's edge" : "the bottom of its range") + axis, false);
        }
        else if (kind == TFSaveFields::kCoordinate)
            add(real(3.0e38f), "a huge number", false);
        break;
    case TFSaveFields::kLayer:
        if (known)
        {
            bound(note.high + 1, "a layer the level lacks");
            bound(note.high, "the level's last layer");
        }
        add(integer(-1), "layer 65535", known && outsideBoth(-1));
        break;
    case TFSaveFields::kSector:
        if (known && note.high + 1 < 65534)
            add(integer(static_cast<i64>(note.high) + 1), "a sector the level lacks", true);
        add(integer(65534), "the fallback area", false);
        add(integer(65535), "no sector", false);
        break;
    case TFSaveFields::kSerial:
    {
        const bool checked = (note.unit & 2) != 0, none = (note.unit & 1) != 0;
        add(integer(-1), "no element", !none);
        if (note.absent != ~0ull)
            add(integer(static_cast<i64>(note.absent)), "a serial of no element", checked);
        if (note.other != ~0ull)
            add(integer(static_cast<i64>(note.other)), "a serial of an element of another kind", checked);
        break;
    }
    case TFSaveFields::kUniqueId:
        if (note.other != ~0ull)
            add(integer(static_cast<i64>(note.other)), "an id another of its kind has", true);
        break;
    default:
        for (const auto& [bytes, name] : Edges(held, neighbour))
            edges.push_back({bytes, name, false});
        return edges;
    }
    if (neighbour.size() == size)
        add(neighbour, "the next record's value", false);
    if (edges.empty() && kind != 0)
        for (const auto& [bytes, name] : Edges(held))
            add(bytes, name, false);
    return edges;
}

// The edges a pair of related fields next to each other is set to together, each with its name:
// a point at not-a-number (x and y), a count one more with its first entry the largest, a state
// one more with its timer 0, the largest count with an entry 0, and with `neighbour` (the two
// fields' bytes in the next record of their kind) both copied from there (an element's id and
// what it names taken from another element). Fields that are no numbers have no pair edges.
inline std::vector<std::pair<std::pair<std::string, std::string>, std::string>>
PairEdges(const std::string& first, const std::string& second,
          const std::pair<std::string, std::string>& neighbour = {})
{
    std::vector<std::pair<std::pair<std::string, std::string>, std::string>> edges;
    auto numeric = [](size_t size) { return size == 1 || size == 2 || size == 4 || size == 8; };
    if (!numeric(first.size()) || !numeric(second.size()))
        return edges;
    auto number = [](const std::string& like, u64 v)
    {
        const size_t size = like.size();
        std::string bytes(size, '\0');
        std::memcpy(bytes.data(), &v, size);
        return bytes;
    };
    auto value = [](const std::string& bytes)
    {
        u64 v = 0;
        std::memcpy(&v, bytes.data(), bytes.size());
        return v;
    };
    auto largest = [](const std::string& like)
    { return like.size() == 8 ? ~0ull : (1ull << (8 * like.size())) - 1; };
    auto add = [&](const std::string& a, const std::string& b, const std::string& name)
    {
        if (a != first || b != second)
            edges.push_back({{a, b}, name});
    };
    if (first.size() == 4 && second.size() == 4)
    {
        std::string nan(4, '\0');
        const float f = std::numeric_limits<float>::quiet_NaN();
        std::memcpy(nan.data(), &f, 4);
        add(nan, nan, "both not a number");
    }
    add(number(first, value(first) + 1), number(second, largest(second)), "one more and the largest");
    add(number(first, value(first) + 1), number(second, 0), "one more and 0");
    add(number(first, largest(first)), number(second, 0), "the largest and 0");
    if (neighbour.first.size() == first.size() && neighbour.second.size() == second.size())
        add(neighbour.first, neighbour.second, "the next record's values");
    return edges;
}

// The one edge of a map point on its bounds; the point's other edges lie outside them.
inline const std::string kMapCornerEdge = "on a corner of the map";

// The edges of a map point (x then y) the checked reader described, together: both not a
// number, both just off the map, on its corner (kMapCornerEdge).
inline std::vector<std::pair<std::pair<std::string, std::string>, std::string>> MapPointEdges(const Field& x,
                                                                                              const Field& y)
{
    auto real = [](double f)
    {
        const float v = static_cast<float>(f);
        std::string bytes(4, '\0');
        std::memcpy(bytes.data(), &v, 4);
        return bytes;
    };
    std::vector<std::pair<std::pair<std::string, std::string>, std::string>> edges;
    if (x.size != 4 || y.size != 4)
        return edges;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    edges.push_back({{real(nan), real(nan)}, "both not a number"});
    if (std::isfinite(x.note.high) && std::isfinite(y.note.high))
    {
        edges.push_back({{real(x.note.high + 2), real(y.note.high + 2)}, "both just off the map"});
        edges.push_back({{real(x.note.low), real(y.note.high)}, kMapCornerEdge});
        edges.push_back({{real(x.note.low - 2), real(y.note.low - 2)}, "both just off the map below"});
    }
    return edges;
}

// The field sweep's plan: for each record kind the fields of its first `records` records (a
// record runs from its signature to the next one; a nested record's signature ends the fields
// its outer record had read so far, and the rest count as the nested kind's), with
// `perRecord` of them spread over each record (0: all), each set to its edges: every edge with
// `everyEdge`, else one, taken in turn field by field so that each edge comes up along the plan.
// With `pairsPerRecord`, as many pairs of neighbouring fields spread over each record are set to
// their pair edges the same way. A field's neighbour value is the same field (by its place in
// the record) of the next record of its kind. In the n-th record of a kind the spread starts n
// fields on.
inline std::vector<Change> FieldPlan(const std::string& good, const std::vector<Field>& fields, u32 records,
                                     u32 perRecord, bool everyEdge, u32 pairsPerRecord = 0)
{
    // Every record's fields in file order, and the records of each kind.
    std::map<u32, std::vector<const Field*>> byRecord;
    std::map<std::string, std::vector<u32>> ofKind;
    for (const Field& field : fields)
    {
        if (field.offset + field.size > good.size())
            continue;
        std::vector<const Field*>& record = byRecord[field.record];
        if (record.empty())
            ofKind[field.kind].push_back(field.record);
        record.push_back(&field);
    }
    // The same field of the record of the kind after `record`, or null.
    auto neighbourOf = [&](u32 record, size_t index) -> const Field*
    {
        const std::vector<u32>& kind = ofKind[byRecord[record].front()->kind];
        const auto at = std::find(kind.begin(), kind.end(), record);
        if (at == kind.end() || at + 1 == kind.end())
            return nullptr;
        const std::vector<const Field*>& next = byRecord[*(at + 1)];
        return index < next.size() ? next[index] : nullptr;
    };
    auto bytes = [&](const Field* field)
    { return field ? good.substr(field->offset, field->size) : std::string(); };
    // The records taken, in file order, each with its place among the records of its kind.
    std::vector<std::pair<u32, size_t>> chosen;
    for (const auto& [number, record] : byRecord)
    {
        const std::vector<u32>& kind = ofKind[record.front()->kind];
        const size_t ordinal =
            static_cast<size_t>(std::find(kind.begin(), kind.end(), number) - kind.begin());
        if (ordinal < records)
            chosen.emplace_back(number, ordinal);
    }
    std::vector<Change> plan;
    u32 turn = 0, pairTurn = 0;
    for (const auto& [number, ordinal] : chosen)
    {
        // The spread starts one field further on in each next record of the kind, so that the
        // records of a kind together have their other fields changed.
        const std::vector<const Field*>& record = byRecord[number];
        const size_t count = perRecord == 0 ? record.size() : std::min<size_t>(perRecord, record.size());
        for (size_t k = 0; k < count; ++k)
        {
            const size_t index = (k * record.size() / count + ordinal) % record.size();
            const Field& field = *record[index];
            const std::string held = good.substr(field.offset, field.size);
            const auto edges = FieldEdges(field, held, bytes(neighbourOf(number, index)),
                                          static_cast<u32>(good.size() - field.offset - field.size));
            for (size_t i = 0; i < edges.size(); ++i)
            {
                if (!everyEdge && i != turn % edges.size())
                    continue;
                Change change;
                change.offset = field.offset;
                change.value = edges[i].bytes;
                change.held = held;
                change.edge = edges[i].name;
                change.outside = edges[i].outside;
                change.kind = field.kind;
                change.field = field.note.name;
                plan.push_back(change);
            }
            ++turn;
        }
        const size_t pairs = record.size() < 2 ? 0 : std::min<size_t>(pairsPerRecord, record.size() - 1);
        for (size_t k = 0; k < pairs; ++k)
        {
            const size_t index = (k * (record.size() - 1) / pairs + ordinal) % (record.size() - 1);
            const Field &a = *record[index], &b = *record[index + 1];
            const std::string heldA = good.substr(a.offset, a.size), heldB = good.substr(b.offset, b.size);
            const bool point = a.note.kind == TFSaveFields::kMapX && b.note.kind == TFSaveFields::kMapY;
            const auto edges =
                point ? MapPointEdges(a, b)
                      : PairEdges(heldA, heldB,
                                  {bytes(neighbourOf(number, index)), bytes(neighbourOf(number, index + 1))});
            for (size_t i = 0; i < edges.size(); ++i)
            {
                if (!everyEdge && i != pairTurn % edges.size())
                    continue;
                Change change;
                change.field = a.note.name;
                change.outside = point && edges[i].second != kMapCornerEdge;
                change.offset = a.offset;
                change.value = edges[i].first.first;
                change.held = heldA;
                change.offset2 = b.offset;
                change.value2 = edges[i].first.second;
                change.held2 = heldB;
                change.edge = edges[i].second;
                change.kind = a.kind;
                plan.push_back(change);
            }
            ++pairTurn;
        }
    }
    return plan;
}

// A refusal as the player is told it: "load refused: <file>: <record>: <reason>", each part there.
inline bool NamesFileRecordAndReason(const std::string& text, const std::string& path)
{
    const std::string lead = "load refused: " + path + ": ";
    if (text.rfind(lead, 0) != 0)
        return false;
    const size_t split = text.find(": ", lead.size());
    return split != std::string::npos && split > lead.size() && split + 2 < text.size();
}

enum class Way
{
    kLoad, // the main menu's load of the savegame
    kPlay, // Play, which resumes the newer of "Continue" and "Restart"
};

// The first character of the running game that stands where none can: at a position that is
// not a number, in the world outside the map with its margin, or on a layer the level lacks; as
// "pc 1 at nan,nan layer 0", or empty.
inline std::string Misplaced(TFEngine& engine)
{
    // Leaving soldiers walk a little way beyond the map's edge before they go.
    constexpr float kMargin = 512.0f;
    const VXGeoBoundingBox2D& map = engine.grid.GetMapBox();
    // The grid keeps its layers 0 to the count, both included.
    const u16 layers = engine.grid.GetLayerCount();
    for (const auto* list : {&engine.pcs, &engine.npcs})
        for (const TFElement* e : list->items)
        {
            const bool finite = std::isfinite(e->x) && std::isfinite(e->y);
            const bool inside = e->x >= map.min.x - kMargin && e->x <= map.max.x + kMargin &&
                                e->y >= map.min.y - kMargin && e->y <= map.max.y + kMargin;
            if (finite && (!e->inWorld || (inside && e->layer <= layers)))
                continue;
            char text[160];
            std::snprintf(text, sizeof text, "%s %u at %.0f,%.0f layer %u of %u%s",
                          list == &engine.pcs ? "pc" : "npc", static_cast<unsigned>(e->GetStartIndex()),
                          static_cast<double>(e->x), static_cast<double>(e->y),
                          static_cast<unsigned>(e->layer), static_cast<unsigned>(layers),
                          finite ? (inside ? "" : " off the map") : " not a number");
            return text;
        }
    return "";
}

// How one load through the outer loop went.
struct Outcome
{
    enum Kind
    {
        kLoaded,    // the game ran its frames, or to its end, or played no level as the campaign was over
        kRefused,   // the player was told why, and no game ran after that
        kMisplaced, // a character of the loaded game stood where none can: `text` says who
        kFault,     // anything else: `text` says what
    };
    Kind kind = kFault;
    std::string text;
};

// Loads the savegame once through the outer loop, in this process, as a player would: the main
// menu's load of it, or Play, then `frames` passes of the game that was built (or fewer when its
// mission ends before), and back to the menu, which quits. After each pass every character is
// held to the map (Misplaced). The campaign is put back as it was before.
inline Outcome LoadAsAPlayer(TFSaveGame& saveGame, TFCampaign& campaign, platform::ManualClock& clock, Way way,
                             u32 frames)
{
    const std::vector<u8> image = campaign.SaveImage();
    std::string notice;
    bool ranAfterNotice = false;
    u32 gamePasses = 0;
    u32 menus = 0;
    std::string misplaced;
    TFPassHook::Set(
        [&](TFPassHook::Kind kind)
        {
            if (TFGame* game = TFGame::GetInstance(); game && game->GetEngine())
            {
                game->GetEngine()->waitForPaths = 1;
                if (!notice.empty())
                    ranAfterNotice = true;
                if (misplaced.empty() && gamePasses > 0)
                    if (std::string who = Misplaced(*game->GetEngine()); !who.empty())
                        misplaced = who + " after " + std::to_string(gamePasses) + " frames";
                // The in-game menu that a loaded "Continue" opens counts as the game's frames.
                if (++gamePasses >= frames)
                    g_windowDestroyed = 1;
            }
            if (kind == TFPassHook::kMenu)
                clock.Advance(TFMenuLayout::kPassMs);
        });
    TFOuterLoop loop(campaign);
    // One load builds one game: a game built for the savegame that hands it back to be built
    // again would go round for ever under a player.
    u32 games = 0;
    loop.SetGameFactory(
        [&games, make = TFOuterLoop::RunningGames()](TFMission* mission)
        {
            ++games;
            return make(mission);
        });
    loop.SetMainMenu(
        [&]() -> TFOuterLoop::MenuChoice
        {
            if (menus++ > 0)
                return {TFMenuMain::kQuit, nullptr};
            return way == Way::kPlay ? TFOuterLoop::MenuChoice {TFMenuMain::kPlay, nullptr}
                                     : TFOuterLoop::MenuChoice {TFMenuMain::kLoad, &saveGame};
        });
    loop.SetNotice([&](const std::string& text) { notice = text; });
    loop.SetCinematicPlayer([](const std::string&) {});
    g_windowDestroyed = 0;
    g_startupRecord.quitRequested = 0;
    loop.Run();
    g_windowDestroyed = 0;
    g_startupRecord.quitRequested = 0;
    TFPassHook::Set(nullptr);
    // A campaign state of 0 is the campaign over: the game built for it plays no level.
    const bool campaignOver = campaign.GetARES() == 0;
    campaign.RestoreImage(image);

    Outcome outcome;
    if (games > 1)
        outcome.text = "the load built " + std::to_string(games) + " games one after another";
    else if (ranAfterNotice)
        outcome.text = "a game ran after the refusal \"" + notice + "\"";
    else if (!notice.empty() && !NamesFileRecordAndReason(notice, saveGame.GetFilePath()))
        outcome.text = "the refusal \"" + notice + "\" does not name the file, the record and the reason";
    else if (!notice.empty())
        outcome = {Outcome::kRefused, notice};
    else if (!misplaced.empty())
        outcome = {Outcome::kMisplaced, misplaced};
    // A game that played and ended by itself reached its mission's end.
    else if (gamePasses >= frames || (games == 1 && (campaignOver || gamePasses > 1)))
        outcome.kind = Outcome::kLoaded;
    else
        outcome.text = "no game ran and no refusal was told";
    return outcome;
}

// Writes the change into the savegame's file, loads it as a player would and prints one line:
// "sweep <n> loaded", "sweep <n> refused: <text>", "sweep <n> misplaced: <who>" or
// "sweep <n> fault: <what>", after a line
// "sweep <n> begun: <change>" that stands alone when the change ends the program. The good bytes
// go back into the file.
inline void TryOne(u32 number, const Change& change, const std::string& good, TFSaveGame& saveGame,
                   TFCampaign& campaign, platform::ManualClock& clock, Way way, u32 frames)
{
    const std::string native = platform::FileSystem::ToNative(saveGame.GetFilePath());
    std::printf("sweep %u begun: %s\n", static_cast<unsigned>(number), change.Describe().c_str());
    std::fflush(stdout);
    {
        std::ofstream(native, std::ios::binary | std::ios::trunc) << change.Apply(good);
    }
    if (way == Way::kPlay)
    {
        // Play resumes the newer of the two: the damaged one is made the newer.
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path restart = fs::path(native).parent_path() / "Restart";
        auto time = fs::file_time_type::clock::now();
        if (fs::exists(restart, ec))
            time = std::max(time, fs::last_write_time(restart, ec) + std::chrono::seconds(5));
        fs::last_write_time(native, time, ec);
    }
    Outcome outcome = LoadAsAPlayer(saveGame, campaign, clock, way, frames);
    // A value outside the bounds its reader declares must not get in.
    if (change.outside && outcome.kind == Outcome::kLoaded)
        outcome = {Outcome::kFault, "a field set outside its bounds was taken"};
    static const char* const words[] = {"loaded", "refused", "misplaced", "fault"};
    if (outcome.kind == Outcome::kLoaded)
        std::printf("sweep %u loaded\n", static_cast<unsigned>(number));
    else
        std::printf("sweep %u %s: %s\n", static_cast<unsigned>(number), words[outcome.kind],
                    outcome.text.c_str());
    std::fflush(stdout);
    std::ofstream(native, std::ios::binary | std::ios::trunc) << good;
}

// The tally of a sweep, and the changes that ended the program (by a crash, a fatal report or
// another exit), ran past the time limit, left a character off the map or misbehaved.
struct Tally
{
    u32 changes = 0, loaded = 0, refused = 0, ended = 0, crashes = 0, fatal = 0, hung = 0, misplaced = 0,
        faults = 0;
    std::vector<std::string> problems;

    std::string Summary() const
    {
        std::ostringstream out;
        out << changes << " changes: " << loaded << " loaded, " << refused << " refused, " << ended
            << " ended the program (" << crashes << " crashes, " << fatal << " fatal reports), " << hung
            << " ran past the time limit, " << misplaced << " misplaced characters, " << faults << " faults";
        return out.str();
    }
};

// Runs children until every change of the plan was tried. `command(from)` gives the argument
// vector and the environment of a child that tries the plan's changes from `from` on (each in
// turn, printing TryOne's lines); a child that dies leaves its begun change counted as ended.
// With `limitSeconds`, a child that prints no line for that long is killed (a game that hangs
// may not hear a polite signal) and its begun change counted as past the limit.
// `echo` sees every line the children print.
// With `folder`, the children start there.
inline Tally
Run(u32 count,
    const std::function<std::pair<std::vector<std::string>, std::vector<std::string>>(u32 from)>& command,
    const std::function<void(const std::string&)>& echo = nullptr, const std::string& folder = "",
    u32 limitSeconds = 0)
{
    using Clock = std::chrono::steady_clock;
    Tally tally;
    tally.changes = count;
    u32 from = 0;
    while (from < count)
    {
        auto [args, env] = command(from);
        std::vector<char*> argv, envp;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
        {
            tally.problems.push_back("no pipe for a child");
            return tally;
        }
        const pid_t pid = fork();
        if (pid == 0)
        {
            if (!folder.empty() && chdir(folder.c_str()) != 0)
                _exit(120);
            dup2(pipeEnds[1], 1);
            close(pipeEnds[0]);
            close(pipeEnds[1]);
            execve(argv[0], argv.data(), envp.data());
            _exit(121);
        }
        close(pipeEnds[1]);

        // The lines of this child as they come: each begun change ends with one outcome line,
        // or the child died or hung inside it.
        i64 begun = -1;
        bool closed = true, killed = false;
        std::string pending;
        auto take = [&](const std::string& line)
        {
            if (echo)
                echo(line);
            unsigned number = 0;
            char word[16] = {};
            if (line.rfind("sweep ", 0) != 0 || std::sscanf(line.c_str(), "sweep %u %15[a-z]", &number, word) != 2)
                return;
            const std::string outcome = word;
            if (outcome == "begun")
            {
                begun = number;
                closed = false;
                return;
            }
            closed = true;
            if (outcome == "loaded")
                ++tally.loaded;
            else if (outcome == "refused")
                ++tally.refused;
            else if (outcome == "misplaced")
            {
                ++tally.misplaced;
                tally.problems.push_back(line);
            }
            else
            {
                ++tally.faults;
                tally.problems.push_back(line);
            }
        };
        Clock::time_point heard = Clock::now();
        char buffer[4096];
        for (;;)
        {
            int wait = -1;
            if (limitSeconds != 0)
            {
                const auto left = std::chrono::seconds(limitSeconds) - (Clock::now() - heard);
                if (left <= Clock::duration::zero())
                {
                    kill(pid, SIGKILL);
                    killed = true;
                    break;
                }
                wait =
                    static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count()) + 1;
            }
            pollfd ready{pipeEnds[0], POLLIN, 0};
            const int polled = poll(&ready, 1, wait);
            if (polled < 0 && errno != EINTR)
                break;
            if (polled <= 0)
                continue;
            const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
            if (n == 0 || (n < 0 && errno != EINTR))
                break;
            if (n < 0)
                continue;
            pending.append(buffer, static_cast<size_t>(n));
            for (size_t end; (end = pending.find('\n')) != std::string::npos;)
            {
                take(pending.substr(0, end));
                pending.erase(0, end + 1);
                heard = Clock::now();
            }
        }
        if (!killed && !pending.empty())
            take(pending);
        close(pipeEnds[0]);
        int status = 0;
        waitpid(pid, &status, 0);

        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (begun < 0 && !closed)
            begun = from;
        if (!closed || begun < 0)
        {
            // The child ended or hung inside a change (or before its first one).
            const u32 at = begun < 0 ? from : static_cast<u32>(begun);
            if (killed)
            {
                ++tally.hung;
                tally.problems.push_back("change " + std::to_string(at) + " ran past the time limit of " +
                                         std::to_string(limitSeconds) + " s");
            }
            else
            {
                // A fatal report ends the program with _exit(-1).
                ++tally.ended;
                const bool crash = WIFSIGNALED(status), fatal = WIFEXITED(status) && code == 255;
                tally.crashes += crash ? 1 : 0;
                tally.fatal += fatal ? 1 : 0;
                tally.problems.push_back("change " + std::to_string(at) + " ended the program " +
                                         (crash   ? "with a crash, signal " + std::to_string(WTERMSIG(status))
                                          : fatal ? std::string("with a fatal report")
                                                  : "with exit code " + std::to_string(code)));
            }
            from = at + 1;
        }
        else
        {
            if (killed)
                tally.problems.push_back("the child ran past the time limit after change " +
                                         std::to_string(begun));
            from = static_cast<u32>(begun) + 1;
        }
    }
    return tally;
}

} // namespace savegame_sweep

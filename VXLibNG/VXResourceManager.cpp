/*
 * Loads pictures, texts, sound names and cursors from resource files and serves them by id.
 * AddFile checks the header, then ReadChunks walks the records in order and ReadResource notes
 * where each lies before passing it to the reader of its kind. The getters go through Find, which
 * returns what is in memory or has LoadById seek back to the noted position and run the same
 * reader again. A reader must consume its record to the exact end, kept or not, because the next
 * record starts there. One recursive lock guards the maps and the file positions.
 */
#include "VXLibNG/VXResourceManager.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXPicture16.h"

#include <algorithm>

namespace
{

VXResourceManager* g_resourceManager = nullptr;

// Longest string kept from a TEXT (code units) or WAVE (bytes) resource.
constexpr u32 kMaxStringLength = 4096;

bool IsPictureKind(u32 kind)
{
    return kind == VXRESOURCE_NPTF || kind == VXRESOURCE_SLID || kind == VXRESOURCE_BTTN ||
           kind == VXRESOURCE_RDO || kind == VXRESOURCE_TOGL || kind == VXRESOURCE_PIC ||
           kind == VXRESOURCE_PICC;
}

bool IsKnownKind(u32 kind)
{
    return IsPictureKind(kind) || kind == VXRESOURCE_TEXT || kind == VXRESOURCE_WAVE ||
           kind == VXRESOURCE_CUR;
}

// Number of surface slots of the kinds with a slot mask.
u32 MaskSlots(u32 kind)
{
    // A slot count is also the number of mask bits that are looked at; NPTF and SLID take the
    // final value of 6.
    if (kind == VXRESOURCE_BTTN)
        return 4;
    if (kind == VXRESOURCE_RDO)
        return 7;
    if (kind == VXRESOURCE_TOGL)
        return 5;
    return 6;
}

u32 Remaining(const VXFile* file)
{
    // The comparison keeps the unsigned subtraction from wrapping to a huge count when the
    // position is at or past the end.
    return file->GetSize() > file->GetPosition() ? file->GetSize() - file->GetPosition() : 0;
}

template <class T> bool Get(VXFile* file, T& value)
{
    return file->Serialize(&value, sizeof(value)) == VXFILE_OK;
}

// Reads a string of `length` units of `unitSize` bytes, keeping the first kMaxStringLength units
// and stopping the text at a zero unit; false when the file ends first.
template <class Unit> bool ReadString(VXFile* file, u16 length, std::vector<Unit>& units, bool& truncated)
{
    // Tested before anything is allocated or read. With two-byte units, a length of 5000 needs
    // 10000 bytes; 4096 units are kept and the seek below passes over the other 904, which is 1808
    // bytes.
    if (static_cast<u32>(length) * sizeof(Unit) > Remaining(file))
        return false;
    truncated = length > kMaxStringLength;
    const u32 kept = std::min<u32>(length, kMaxStringLength);
    units.assign(kept, 0);
    if (kept != 0 && file->Serialize(units.data(), kept * sizeof(Unit)) != VXFILE_OK)
        return false;
    // Moves on from the current position over the units not kept, so that the file stands at the
    // next string.
    if (truncated && file->Seek(static_cast<i32>((length - kept) * sizeof(Unit)), 1) != VXFILE_OK)
        return false;
    // Cuts at the first zero unit, so the units a, b, 0, c become "ab"; without a zero nothing is
    // erased.
    units.erase(std::find(units.begin(), units.end(), Unit(0)), units.end());
    return true;
}

} // namespace

VXResourceManager::VXResourceManager() : m_drawManager(VXDrawManager::GetInstance())
{
    g_resourceManager = this;
}

VXResourceManager::~VXResourceManager()
{
    // Surfaces stay with the draw manager, which releases them when it goes.
    m_files.clear();
    m_knownIds.clear();
    m_pictures.clear();
    m_locations.clear();
    m_cursors.clear();
    m_texts.clear();
    m_waves.clear();
    // A manager constructed later has taken over the pointer, and destroying this one must not
    // clear it.
    if (g_resourceManager == this)
        g_resourceManager = nullptr;
}

VXResourceManager* VXResourceManager::GetInstance()
{
    return g_resourceManager;
}

bool VXResourceManager::AddFile(const std::string& fileName)
{
    // Opened outside the lock: a missing file may ask the user, and that question draws the cursor.
    auto file = std::make_unique<VXFile>();
    if (file->Open(fileName, VXFILE_READ) != VXFILE_OK)
        return false;

    std::lock_guard<std::recursive_mutex> guard(m_lock);
    u32 magic = 0, version = 0;
    if (!Get(file.get(), magic) || magic != VXRESOURCE_FILE_MAGIC)
    {
        ReportError(0, __FILE__, __LINE__,
                    "Tried to add a file which is not a resource to the resource manager");
        return false;
    }
    // A file that ends before its version counts as version 0 and is turned down by the test
    // below.
    if (!Get(file.get(), version))
        version = 0;
    file->SetVersion(version);
    if (version != VXRESOURCE_FILE_VERSION)
    {
        ReportError(0, __FILE__, __LINE__, "Unsupported version of the resource file");
        return false;
    }
    const bool ok = ReadChunks(file.get());
    // Resources read before a failure may still be loaded on demand from this file.
    const bool referenced = std::any_of(m_locations.begin(), m_locations.end(),
                                        [&](const auto& entry) { return entry.second.file == file.get(); });
    // The locations hold plain pointers to the file, so it must live as long as one of them names
    // it. A file that failed before leaving a location is closed on return.
    if (ok || referenced)
        m_files.push_back(std::move(file));
    return ok;
}

bool VXResourceManager::ReadChunks(VXFile* file)
{
    u32 count = 0;
    if (!Get(file, count))
    {
        ReportError(0, __FILE__, __LINE__, "Resource file is truncated");
        return false;
    }
    for (u32 i = 0; i < count; ++i)
    {
        u32 kind = 0, id = 0;
        if (!Get(file, kind) || !Get(file, id))
        {
            ReportError(0, __FILE__, __LINE__, "Resource file is truncated");
            return false;
        }
        // Kept for the error reports of MakeSurface, which is not given the id.
        m_currentId = id;
        // Remembers whether this record introduced the id, so that a failure takes back its own
        // entry and not that of an earlier record.
        const bool newId = m_knownIds.emplace(id, 0).second;
        if (!IsKnownKind(kind))
        {
            // The low byte holds the first character, so 0x44434241 is reported as "ABCD".
            const char name[5] = {static_cast<char>(kind), static_cast<char>(kind >> 8),
                                  static_cast<char>(kind >> 16), static_cast<char>(kind >> 24), 0};
            ReportError(0, __FILE__, __LINE__, "Unsupported resource type in resource file (%s)", name);
            if (newId)
                m_knownIds.erase(id);
            // No length is stored with a record, so one of an unknown kind cannot be stepped over
            // and reading has to stop.
            return false;
        }
        if (!ReadResource(file, kind, id, false))
        {
            ReportError(0, __FILE__, __LINE__, "Unable to read resource %u of the resource file", id);
            if (newId)
                m_knownIds.erase(id);
            return false;
        }
    }
    return true;
}

// The file must stand just behind the id. On a first reading the location decides what is kept:
// emplace fails for an id already present, so the first resource wins. A reload always keeps,
// since its location exists already.
bool VXResourceManager::ReadResource(VXFile* file, u32 kind, u32 id, bool reload)
{
    // A later resource with an id already met is read past and not kept.
    bool keep = reload;
    if (!reload)
    {
        keep = m_locations.emplace(id, VXResourceRecord{file, file->GetPosition(), kind}).second;
        // An id asked for in vain earlier may be supplied by a file added later, so Find has to
        // try it again.
        m_unknownIds.erase(id);
    }
    bool ok = false;
    if (IsPictureKind(kind))
        ok = ReadPictures(file, kind, id, keep, reload);
    else if (kind == VXRESOURCE_CUR)
        ok = ReadCursor(file, id, keep);
    else if (kind == VXRESOURCE_TEXT)
        ok = ReadTexts(file, id, keep);
    else if (kind == VXRESOURCE_WAVE)
        ok = ReadWaves(file, id, keep);
    // Takes back the location entered above, so that LoadById does not return to a record that
    // could not be read. A failed reload leaves it in place.
    if (!ok && keep && !reload)
        m_locations.erase(id);
    return ok;
}

// ok tells whether the picture record was read, not whether a surface exists. When creating or
// filling the surface fails, the result is 0 with ok still true: the file is already past the
// record and the caller can go on with the next one.
VXSurfaceId VXResourceManager::MakeSurface(VXFile* file, u32 memory, bool& ok)
{
    VXPicture16 picture;
    ok = picture.Read(file);
    if (!ok || !picture.HasData() || !m_drawManager)
        return 0;
    const VXSurfaceId surface = m_drawManager->CreateSurface(picture.GetWidth(), picture.GetHeight(), memory);
    if (surface == VXSURFACE_INVALID)
    {
        ReportError(0, __FILE__, __LINE__, "Unable to create a surface for resource %u", m_currentId);
        return 0;
    }
    if (!picture.CopyToSurface(m_drawManager, surface))
    {
        // The surface is not in any list yet, so it has to be deleted here or nothing would refer
        // to it.
        m_drawManager->DeleteSurface(surface);
        ReportError(0, __FILE__, __LINE__, "Unable to copy a picture of resource %u", m_currentId);
        return 0;
    }
    return surface;
}

void VXResourceManager::DeleteSurfaces(const std::vector<VXSurfaceId>& surfaces)
{
    for (VXSurfaceId surface : surfaces)
    {
        // Slot value 0 stands for no picture and has nothing to delete.
        if (surface != 0 && m_drawManager)
            m_drawManager->DeleteSurface(surface);
    }
}

// Reads the flags, then a picture count for PICC, nothing more for PIC or a slot mask for the
// other kinds, and then the pictures. Any failure deletes the surfaces made so far, so that no
// partial list is stored.
bool VXResourceManager::ReadPictures(VXFile* file, u32 kind, u32 id, bool keep, bool reload)
{
    u32 flags = 0, mask = 1, slots = 1;
    if (!Get(file, flags))
        return false;
    if (kind == VXRESOURCE_PICC)
    {
        if (!Get(file, slots))
            return false;
        // Every picture takes at least its record header: a count the file cannot hold is corrupt.
        if (slots > Remaining(file) / VXPicture16::kHeaderSize)
            return false;
        mask = 0xFFFFFFFF;
    }
    else if (kind != VXRESOURCE_PIC)
    {
        if (!Get(file, mask))
            return false;
        slots = MaskSlots(kind);
    }
    const bool videoKind = kind == VXRESOURCE_NPTF || kind == VXRESOURCE_SLID || kind == VXRESOURCE_BTTN ||
                           kind == VXRESOURCE_RDO;
    // The video memory flag counts for the kinds listed above; for TOGL, PIC and PICC it is
    // ignored.
    const u32 memory =
        videoKind && (flags & VXRESOURCE_VIDEO_MEMORY) ? VXSURFACE_VIDEOMEMORY : VXSURFACE_SYSTEMMEMORY;
    // An on-demand resource is skipped on the first pass and gets no entry in m_pictures. That
    // absence makes Find call LoadById, whose reload overrides the flag.
    const bool create = keep && (reload || !(flags & VXRESOURCE_ON_DEMAND));

    std::vector<VXSurfaceId> surfaces(slots, 0);
    for (u32 i = 0; i < slots; ++i)
    {
        // A clear bit means the file holds no picture for that slot. A BTTN mask of 5 reads two
        // pictures into slots 0 and 2 and leaves 1 and 3 at 0, so slot numbers stay fixed. PICC
        // has no mask and may hold more than 32 pictures, so the shift is not reached for it.
        if (kind != VXRESOURCE_PICC && !(mask & (1u << i)))
            continue;
        bool ok = true;
        if (create)
            surfaces[i] = MakeSurface(file, memory, ok);
        else
            ok = VXPicture16::Skip(file);
        if (!ok)
        {
            DeleteSurfaces(surfaces);
            return false;
        }
    }
    if (create)
        m_pictures.emplace(id, std::move(surfaces));
    return true;
}

bool VXResourceManager::ReadCursor(VXFile* file, u32 id, bool keep)
{
    u32 flags = 0, frames = 0;
    u16 drawMode = 0, hotX = 0, hotY = 0, delay = 0;
    // The reads follow the order of the fields in the file, and the short-circuit stops at the
    // first that fails.
    if (!Get(file, flags) || !Get(file, drawMode) || !Get(file, hotX) || !Get(file, hotY) ||
        !Get(file, delay) || !Get(file, frames))
        return false;
    if (frames > Remaining(file) / VXPicture16::kHeaderSize)
        return false;
    std::vector<VXSurfaceId> surfaces(frames, 0);
    for (u32 i = 0; i < frames; ++i)
    {
        bool ok = true;
        if (keep)
            surfaces[i] = MakeSurface(file, VXSURFACE_SYSTEMMEMORY, ok);
        else
            ok = VXPicture16::Skip(file);
        if (!ok)
        {
            DeleteSurfaces(surfaces);
            return false;
        }
    }
    if (keep)
    {
        // The frames go into the picture map under the cursor's id, which is how GetPictureCount
        // and the surface getters find them; m_cursors holds the rest.
        m_pictures.emplace(id, std::move(surfaces));
        VXCursorRecord record;
        record.hotSpot = VXGeoPoint2D(hotX, hotY);
        record.drawMode = drawMode;
        record.frameDelay = delay;
        m_cursors.emplace(id, record);
    }
    return true;
}

// All strings are read even when the resource is not kept, because their lengths are the only way
// to reach the next record.
bool VXResourceManager::ReadTexts(VXFile* file, u32 id, bool keep)
{
    u32 flags = 0;
    u16 count = 0;
    if (!Get(file, flags) || !Get(file, count))
        return false;
    std::vector<std::u16string> texts;
    std::vector<u16> units;
    for (u32 i = 0; i < count; ++i)
    {
        u16 length = 0;
        bool truncated = false;
        if (!Get(file, length) || !ReadString(file, length, units, truncated))
            return false;
        // A cut string is reported but is no failure: 4096 units of two bytes are kept, which is 8
        // KB.
        if (truncated)
            ReportError(0, __FILE__, __LINE__, "String size is greater than 8kb, truncating");
        texts.emplace_back(units.begin(), units.end());
    }
    if (keep)
        m_texts.emplace(id, std::move(texts));
    return true;
}

// Same layout as the texts, with one-byte units, so the limit here is 4096 bytes.
bool VXResourceManager::ReadWaves(VXFile* file, u32 id, bool keep)
{
    u32 flags = 0;
    u16 count = 0;
    if (!Get(file, flags) || !Get(file, count))
        return false;
    std::vector<std::string> names;
    std::vector<char> bytes;
    for (u32 i = 0; i < count; ++i)
    {
        u16 length = 0;
        bool truncated = false;
        if (!Get(file, length) || !ReadString(file, length, bytes, truncated))
            return false;
        if (truncated)
            ReportError(0, __FILE__, __LINE__, "String size is greater than 4kb, truncating");
        names.emplace_back(bytes.begin(), bytes.end());
    }
    if (keep)
        m_waves.emplace(id, std::move(names));
    return true;
}

bool VXResourceManager::LoadById(u32 id)
{
    // Find gets here with the lock already held by a getter, hence the recursive mutex.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const auto location = m_locations.find(id);
    if (location == m_locations.end())
    {
        ReportError(0, __FILE__, __LINE__, "Asking to recover a resource with unknow id");
        return false;
    }
    const VXResourceRecord record = location->second;
    // Sound names are kept from the first reading and are not read again.
    if (record.kind == VXRESOURCE_WAVE)
        return false;
    if (record.kind == VXRESOURCE_TEXT)
    {
        // The old entry must go first, because the readers store with emplace, which would leave
        // an existing one unchanged.
        m_texts.erase(id);
    }
    else
    {
        const auto pictures = m_pictures.find(id);
        if (pictures != m_pictures.end())
        {
            // Surface ids handed out before this call no longer refer to the resource; callers
            // must ask for them again.
            DeleteSurfaces(pictures->second);
            m_pictures.erase(pictures);
        }
        m_cursors.erase(id);
    }
    // Counted from the start of the file. The offset lies just behind the id, where the readers
    // expect to begin.
    if (record.file->Seek(static_cast<i32>(record.offset), 0) != VXFILE_OK)
        return false;
    m_currentId = id;
    return ReadResource(record.file, record.kind, id, true);
}

// Shared look-up of the getters, which must hold the lock and use the pointer before releasing it.
// Null means that the map has no entry for the id, even after an attempt to load it.
template <class Map> typename Map::mapped_type* VXResourceManager::Find(Map& map, u32 id)
{
    auto found = map.find(id);
    if (found != map.end())
        return &found->second;
    // An id that no file holds is reported once: the cursor and the menus ask again every frame.
    if (m_unknownIds.count(id) != 0)
        return nullptr;
    if (!LoadById(id))
    {
        ReportError(0, __FILE__, __LINE__, "Unable to recover a resource");
        // An id with a location is known, so a failed read of it is tried again at the next
        // request.
        if (m_locations.count(id) == 0)
            m_unknownIds.insert(id);
        return nullptr;
    }
    // Loading follows the recorded kind, not the map asked: a text request for a PIC id fills
    // m_pictures and still ends with null.
    found = map.find(id);
    return found != map.end() ? &found->second : nullptr;
}

// Counts slots, empty ones included: a loaded BTTN gives 4 whatever its mask.
u32 VXResourceManager::GetPictureCount(u32 id)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const auto* surfaces = Find(m_pictures, id);
    return surfaces ? static_cast<u32>(surfaces->size()) : 0;
}

bool VXResourceManager::GetPictureSize(u32 id, VXGeoPoint2D& size)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const auto* surfaces = Find(m_pictures, id);
    if (!surfaces || !m_drawManager)
        return false;
    u16 width = 0, height = 0;
    bool any = false;
    // Width and height are taken separately: surfaces of 10 x 40 and 30 x 20 give 30 x 40. With no
    // surface at all the result is false and size keeps its value.
    for (VXSurfaceId surface : *surfaces)
    {
        if (surface == 0)
            continue;
        any = true;
        width = std::max(width, m_drawManager->GetSurfaceWidth(surface));
        height = std::max(height, m_drawManager->GetSurfaceHeight(surface));
    }
    if (any)
        size = VXGeoPoint2D(width, height);
    return any;
}

// True means that the slot exists; its surface may still be 0, for a clear mask bit or a surface
// that could not be made.
bool VXResourceManager::GetPictureSurface(u32 id, u32 index, VXSurfaceId& surface)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const auto* surfaces = Find(m_pictures, id);
    if (!surfaces || index >= surfaces->size())
    {
        surface = 0;
        if (m_missRecorder)
            m_missRecorder('P', id, index);
        return false;
    }
    surface = (*surfaces)[index];
    return true;
}

void VXResourceManager::GetPictureSurfaces(u32 id, u32 count, VXSurfaceId* surfaces)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const auto* list = Find(m_pictures, id);
    // For a count of 6 and a list of 4, entries 4 and 5 become 0 and are recorded one by one. An
    // empty slot inside the list also gives 0 but is no miss.
    for (u32 index = 0; index < count; ++index)
    {
        if (list && index < list->size())
        {
            surfaces[index] = (*list)[index];
            continue;
        }
        surfaces[index] = 0;
        if (m_missRecorder)
            m_missRecorder('P', id, index);
    }
}

bool VXResourceManager::GetPictureSurfaceUnchecked(u32 id, u32 index, VXSurfaceId& surface)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const auto* surfaces = Find(m_pictures, id);
    if (!surfaces)
    {
        surface = 0;
        if (m_missRecorder)
            m_missRecorder('P', id, index);
        return false;
    }
    // An index past the end is not recorded as a miss here, unlike in GetPictureSurface.
    surface = index < surfaces->size() ? (*surfaces)[index] : 0;
    return true;
}

bool VXResourceManager::GetText(u32 id, u32 index, std::u16string& text)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const auto* texts = Find(m_texts, id);
    if (!texts || index >= texts->size())
    {
        if (m_missRecorder)
            m_missRecorder('T', id, index);
        return false;
    }
    // Copied under the lock, so the caller's string does not depend on the map entry. After a miss
    // it keeps its former content.
    text = (*texts)[index];
    return true;
}

// The recorder runs inside the getters with the lock held, so it should be brief. An empty
// function turns recording off.
void VXResourceManager::SetMissRecorder(MissRecorder recorder)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_missRecorder = std::move(recorder);
}

bool VXResourceManager::GetWaveName(u32 id, u32 index, std::string& name)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const auto* names = Find(m_waves, id);
    if (!names || index >= names->size())
        return false;
    name = (*names)[index];
    return true;
}

u32 VXResourceManager::GetWaveCount(u32 id)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const auto* names = Find(m_waves, id);
    return names ? static_cast<u32>(names->size()) : 0;
}

u16 VXResourceManager::GetCursorDrawMode(u32 id)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const auto* cursor = Find(m_cursors, id);
    return cursor ? cursor->drawMode : 0;
}

u16 VXResourceManager::GetCursorFrameDelay(u32 id)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const auto* cursor = Find(m_cursors, id);
    return cursor ? cursor->frameDelay : 0;
}

// Returned by value, so the result stays usable after the lock is released; an id without cursor
// data gives a default point.
VXGeoPoint2D VXResourceManager::GetCursorHotSpot(u32 id)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const auto* cursor = Find(m_cursors, id);
    return cursor ? cursor->hotSpot : VXGeoPoint2D();
}

bool VXResourceManager::HasPicture(u32 id)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_pictures.count(id) != 0 || m_knownIds.count(id) != 0;
}

bool VXResourceManager::HasText(u32 id)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_texts.count(id) != 0 || m_knownIds.count(id) != 0;
}

void VXResourceManager::ReleaseResource(u32 id)
{
    // This id is accepted silently, before the lock and without the report an unknown id causes.
    if (id == 0xFFFFFFFF)
        return;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const auto location = m_locations.find(id);
    if (location == m_locations.end())
    {
        ReportError(0, __FILE__, __LINE__, "Asking to recover a resource with unknow id");
        return;
    }
    const u32 kind = location->second.kind;
    // SLID, RDO and CUR surfaces stay loaded, as do texts and sound names.
    if (kind != VXRESOURCE_NPTF && kind != VXRESOURCE_PIC && kind != VXRESOURCE_PICC &&
        kind != VXRESOURCE_BTTN && kind != VXRESOURCE_TOGL)
        return;
    const auto pictures = m_pictures.find(id);
    if (pictures == m_pictures.end())
        return;
    DeleteSurfaces(pictures->second);
    // The location remains, so Find misses in the map and reads the pictures again. Surface ids
    // obtained earlier must not be used after this.
    m_pictures.erase(pictures);
}

#pragma once

#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXTypes.h"
#include "VXLibNG/VXViewport.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class VXDrawManager;
class VXFile;

// Kinds of resources, four characters in file order read as one little-endian u32.
constexpr u32 VXResourceKind(const char (&name)[5])
{
    return static_cast<u32>(static_cast<u8>(name[0])) | static_cast<u32>(static_cast<u8>(name[1])) << 8 |
           static_cast<u32>(static_cast<u8>(name[2])) << 16 |
           static_cast<u32>(static_cast<u8>(name[3])) << 24;
}
constexpr u32 VXRESOURCE_NPTF = VXResourceKind("NPTF");
constexpr u32 VXRESOURCE_SLID = VXResourceKind("SLID");
constexpr u32 VXRESOURCE_BTTN = VXResourceKind("BTTN");
constexpr u32 VXRESOURCE_RDO = VXResourceKind("RDO ");
constexpr u32 VXRESOURCE_TOGL = VXResourceKind("TOGL");
constexpr u32 VXRESOURCE_PIC = VXResourceKind("PIC ");
constexpr u32 VXRESOURCE_PICC = VXResourceKind("PICC");
constexpr u32 VXRESOURCE_TEXT = VXResourceKind("TEXT");
constexpr u32 VXRESOURCE_WAVE = VXResourceKind("WAVE");
constexpr u32 VXRESOURCE_CUR = VXResourceKind("CUR ");

// Magic and the one version of a resource file.
constexpr u32 VXRESOURCE_FILE_MAGIC = VXResourceKind("SRES");
constexpr u32 VXRESOURCE_FILE_VERSION = 0x100;

// Flags of the picture kinds.
constexpr u32 VXRESOURCE_ON_DEMAND = 1;    // read only when first asked for
constexpr u32 VXRESOURCE_VIDEO_MEMORY = 2; // NPTF, SLID, BTTN and RDO only

// Where a resource lies, so that it can be read again.
struct VXResourceRecord
{
    VXFile* file = nullptr;
    u32 offset = 0; // just behind the resource's id
    u32 kind = 0;
};

// What an animated cursor adds to its frames.
struct VXCursorRecord
{
    VXGeoPoint2D hotSpot;
    u16 drawMode = 0;   // the renderer uses the low four bits
    u16 frameDelay = 0; // in units of 25 ms
};

// Reads "SRES" resource files and hands out their resources by numeric id: pictures as draw
// manager surfaces (the draw manager owns them), texts, sound file names and cursors. Resource
// files stay open so that pictures marked on demand are read at their first request.
//
// Threads: every operation takes the manager's lock, so the input thread may ask for cursor
// frames (GetPictureSurfaceUnchecked) while the main thread loads or releases other pictures.
// Cursor resources are read when their file is added and never released, so a cursor frame
// request from the input thread is one map look-up under the lock. The cursor getters return
// values, never references into the maps.
class VXResourceManager
{
public:
    VXResourceManager();
    virtual ~VXResourceManager();
    VXResourceManager(const VXResourceManager&) = delete;
    VXResourceManager& operator=(const VXResourceManager&) = delete;

    // The one resource manager, null outside its lifetime.
    static VXResourceManager* GetInstance();

    // True when the file was opened and every resource in it was read. A file whose reading
    // stops part-way stays open when resources read before still refer to it.
    bool AddFile(const std::string& fileName);

    u32 GetPictureCount(u32 id);
    bool GetPictureSize(u32 id, VXGeoPoint2D& size);
    bool GetPictureSurface(u32 id, u32 index, VXSurfaceId& surface);
    // Leaves out the caller's index test; an index outside the list still answers surface 0.
    bool GetPictureSurfaceUnchecked(u32 id, u32 index, VXSurfaceId& surface);
    // GetPictureSurface for the indexes 0 to count - 1 under one lock and one look-up: each
    // surface, 0 where the call would fail (and a miss recorded as it would be).
    void GetPictureSurfaces(u32 id, u32 count, VXSurfaceId* surfaces);
    bool GetText(u32 id, u32 index, std::u16string& text);
    bool GetWaveName(u32 id, u32 index, std::string& name);
    u32 GetWaveCount(u32 id);
    u16 GetCursorDrawMode(u32 id);
    u16 GetCursorFrameDelay(u32 id);
    VXGeoPoint2D GetCursorHotSpot(u32 id);
    bool HasPicture(u32 id);
    bool HasText(u32 id);
    // Frees the surfaces of a loaded NPTF, PIC, PICC, BTTN or TOGL resource; the next request
    // reads it again.
    void ReleaseResource(u32 id);
    // Reads a resource again from where it was found, creating its surfaces.
    bool LoadById(u32 id);

    // Told of every picture or text asked for that no file supplies (kind 'P' or 'T', id and
    // index), so that a tool can list what its data lacks. Presence tests are not misses.
    using MissRecorder = std::function<void(char kind, u32 id, u32 index)>;
    void SetMissRecorder(MissRecorder recorder);

private:
    bool ReadChunks(VXFile* file);
    bool ReadResource(VXFile* file, u32 kind, u32 id, bool reload);
    bool ReadPictures(VXFile* file, u32 kind, u32 id, bool keep, bool reload);
    bool ReadCursor(VXFile* file, u32 id, bool keep);
    bool ReadTexts(VXFile* file, u32 id, bool keep);
    bool ReadWaves(VXFile* file, u32 id, bool keep);
    VXSurfaceId MakeSurface(VXFile* file, u32 memory, bool& ok);
    void DeleteSurfaces(const std::vector<VXSurfaceId>& surfaces);
    const std::vector<VXSurfaceId>* FindPictures(u32 id);
    template <class Map> typename Map::mapped_type* Find(Map& map, u32 id);

    std::recursive_mutex m_lock;
    VXDrawManager* m_drawManager = nullptr;
    u32 m_currentId = 0;
    std::vector<std::unique_ptr<VXFile>> m_files;
    std::map<u32, u32> m_knownIds;
    std::map<u32, std::vector<VXSurfaceId>> m_pictures;
    std::map<u32, VXResourceRecord> m_locations;
    std::set<u32> m_unknownIds; // asked for, held by no file: not looked up again
    std::map<u32, VXCursorRecord> m_cursors;
    std::map<u32, std::vector<std::u16string>> m_texts;
    std::map<u32, std::vector<std::string>> m_waves;
    MissRecorder m_missRecorder;
};

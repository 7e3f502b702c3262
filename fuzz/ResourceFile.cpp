// Resource files: the header, every kind of resource and the pictures read on demand.
#include "fuzz/FuzzPictures.h"
#include "fuzz/FuzzTarget.h"

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXResourceManager.h"
#include "tools/ResourceFileWriter.h"

#include <memory>

namespace
{

// Loads the input as a resource file and puts a fixed set of ids to it, with one small draw
// manager made on first use and kept for all inputs. The resource manager is new for each input,
// so no resources carry over. The seed file defines the same ids, which lets changed copies of it
// still reach the getters.
VXDrawManager& DrawManager()
{
    static std::unique_ptr<VXDrawManager> manager = []
    {
        auto made = std::make_unique<VXDrawManager>(false);
        made->Initialize(64, 48, 0);
        return made;
    }();
    return *manager;
}

} // namespace

void FuzzOneInput(const uint8_t* data, size_t size)
{
    DrawManager();
    VXResourceManager resources;
    resources.AddFile(WriteFuzzFile("fuzz.res", data, size));
    // The seed's ids: pictures on demand load here, texts and sound names are copied out.
    for (u32 id : {10u, 11u, 12u, 13u, 14u})
    {
        VXSurfaceId surface = 0;
        VXGeoPoint2D pictureSize;
        std::u16string text;
        std::string wave;
        // Each id goes through all four getters whatever its kind, so the text id 13 is also asked
        // for a picture and a sound name.
        resources.GetPictureSize(id, pictureSize);
        resources.GetPictureSurface(id, 0, surface);
        resources.GetText(id, 0, text);
        resources.GetWaveName(id, 0, wave);
    }
}

std::vector<std::string> FuzzSeeds()
{
    auto picture = FuzzSeedPicture(6, 4, VXPICTURE_BZIP2);
    auto other = FuzzSeedPicture(3, 3, VXPICTURE_RAW);
    ResourceFileWriter writer;
    writer.AddPicture(10, 0, picture.get());
    writer.AddPictureList(11, VXRESOURCE_ON_DEMAND, {picture.get(), other.get()});
    writer.AddMasked(VXRESOURCE_BTTN, 12, 0, 0x5, {picture.get(), other.get()});
    // The second text is empty, so the seed also holds a text of length zero.
    writer.AddTexts(13, {u"Grey ford", u""});
    writer.AddWaves(14, {"sound\\bell.wav"});
    writer.AddCursor(15, 1, 2, 2, 4, {other.get()});
    writer.Save(FuzzFolder() + "/seed.res");
    return {ReadFuzzFile("seed.res")};
}

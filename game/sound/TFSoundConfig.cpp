/*
 * Resets a player's sound settings and moves them to or from a file field by field through one
 * table, so that reading and writing share the same order.
 */
#include "game/sound/TFSoundConfig.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"

void TFSoundConfig::SetDefaults()
{
    music = dialogue = effects = speech = 9;
    remarkLevel = 5;
    use3D = 0;
    lowQuality = 0;
}

bool TFSoundConfig::Serialize(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFSoundConfig"))
        return false;
    struct Field
    {
        void* data;
        u32 size;
    };
    // Each size must match its member's type, and together they make kFieldBytes: 2 x 1 + 5 x 2 =
    // 12.
    const Field fields[] = {{&use3D, 1},  {&lowQuality, 1}, {&dialogue, 2},   {&speech, 2},
                            {&effects, 2}, {&music, 2},      {&remarkLevel, 2}};
    // Stops at the first failure; when reading, the fields before it already hold the file's
    // values.
    for (const Field& field : fields)
        if (file.Serialize(field.data, field.size) != VXFILE_OK)
        {
            ReportError(0, "TFSoundConfig", __LINE__, "Serialize failed reason is %s",
                        file.GetLastErrorText().c_str());
            return false;
        }
    return true;
}

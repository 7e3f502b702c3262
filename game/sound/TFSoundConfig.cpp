#include "game/sound/TFSoundConfig.h"

#include "VXLibNG/VXSerialize.h"
#include "game/characters/TFFieldArchive.h"

void TFSoundConfig::SetDefaults()
{
    music = dialogue = effects = speech = 9;
    remarkLevel = 5;
    use3D = 0;
    lowQuality = 0;
}

bool TFSoundConfig::Serialize(VXFile& file)
{
    SerializeClassSignature(file, "TFSoundConfig");
    return TFFieldArchive::Transfer(file, use3D, lowQuality, dialogue, speech, effects, music, remarkLevel);
}

#include "game/characters/TFTimedSilhouette.h"

#include "game/campaign/TFSaveFields.h"
#include "game/characters/TFFieldArchive.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"

void TFTimedSilhouette::Start(u8 fadingOut, float duration)
{
    fading = fadingOut;
    seconds = duration;
    const float frames = duration * kFramesPerSecond;
    // A negative or absurd duration gives no frames or the longest run, never an undefined cast.
    framesTotal = framesLeft = !(frames > 0.0f) ? 0u : frames >= 4294967040.0f ? 0xFFFFFF00u : static_cast<u32>(frames);
}

void TFTimedSilhouette::Advance()
{
    if (framesLeft == 0)
        return;
    --framesLeft;
    if (framesLeft == 0)
    {
        fading = 1;
        seconds = 1.0f;
        return;
    }
    const u64 n = fading == 0 ? framesTotal - framesLeft : framesLeft;
    alpha = static_cast<u16>(kMinAlpha + n * kAlphaSpan / framesTotal);
}

bool TFTimedSilhouette::Serialize(VXFile& file)
{
    TFSaveFields f(file);
    if (!f.Plain("TFTimedSilhouette framesLeft", framesLeft) ||
        !f.Plain("TFTimedSilhouette framesTotal", framesTotal) ||
        !f.Plain("TFTimedSilhouette alpha", alpha) || !f.Plain("TFTimedSilhouette fading", fading) ||
        !f.Coordinate("TFTimedSilhouette seconds", seconds))
        return false;
    // The frames left count down within the run: more than its length would divide by none.
    return !file.IsReading() || framesLeft <= framesTotal ||
           TFSaveFields::Refuse("TFTimedSilhouette framesLeft", "more frames left than in its run");
}

/*
 * Plays and draws effects that ride on moving scenery. The carrier sets `speed`, which stretches
 * the frame timing in Update, and its stopped and active states decide whether the effect plays
 * and shows.
 */
#include "game/elements/TFElementFXMasked.h"

#include "game/campaign/TFSaveFields.h"
#include "game/elements/TFElementMobile.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/start/TFMessenger.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"

#include <algorithm>
#include <cmath>

TFElementFXMasked::TFElementFXMasked() : TFElementFX(ElementMaskedFX)
{
    code = ClassCodeMaskedFX;
    drawBlended = 1;
}

TFElementSignal* TFElementFXMasked::Animate(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible, u32)
{
    const TFEngine* engine = TFEngine::GetInstance();
    // The railroad display replaces the effects, and an inactive carrier hides them even if their
    // own flag is set.
    if ((engine && engine->showRailroads) || !inWorld || (carrier && !carrier->inWorld))
        return nullptr;
    TFElementSignal* events = TakeFrameSound();
    if (!sprite->ComputeFrameBox(visible, zoom))
        return events;
    TFSpriteDrawParams params;
    params.applyMasks = 1;
    // The messenger's sprite switch keeps an edge line where the scenery hides the effect.
    params.edgeMode = TFMessenger::Instance().spriteFlag ? 1 : 0;
    params.edgeColour = outlineColors[2];
    DrawFrame(params, surface, zoom, visible);
    return events;
}

bool TFElementFXMasked::Update()
{
    if (!inWorld)
        return true;
    // Only a mobile can be stopped; without a carrier the cast gives null and the effect plays on.
    if (const auto* mobile = dynamic_cast<const TFElementMobile*>(carrier); mobile && mobile->stopped)
        return true;
    // A carrier at speed 2 sets 0.5, so frames last half as long; a standing one sets 1e6, which
    // is capped at 65535.
    if (speed == 1.0f)
        sprite->Animate(0);
    else // a cart running backwards plays at the same pace; a standing one holds its frame
        sprite->AnimateScaled(std::min(std::fabs(speed), 65535.0f), 0);
    SyncFromSprite();
    return true;
}

bool TFElementFXMasked::Serialize(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFElementFXMasked"))
    {
        TFSaveFields(file).Failed("TFElementFXMasked signature");
        return false;
    }
    // The carrier is not saved: it is set when the level loads.
    if (!TFSaveFields(file).Coordinate("TFElementFXMasked speed", speed))
        return false;
    return TFElement::Serialize(file);
}

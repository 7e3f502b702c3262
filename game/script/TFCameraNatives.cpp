/*
 * Lets scripts steer the camera, pause the animations and control sound sources. A row with
 * arguments pops them as words, turns handles into objects, and then writes fields of the engine
 * singleton or calls its sound object. ScrollCameraTo and MoveCameraTo just set up a move through
 * StartMove, while JumpCameraTo changes the view's origin at once. The rows that go through
 * ActiveSound leave the sound alone unless the level's sound is active.
 */
#include "game/script/TFCameraNatives.h"

#include "game/engine/TFEngine.h"
#include "game/script/TFNativeChecks.h"
#include "game/script/TFNativeTable.h"
#include "game/script/TFScriptHandles.h"
#include "game/sound/TFSound.h"
#include "game/world/TFLocation.h"

// Named, so that its helpers stay apart from other sources' in the unity build.
namespace camera_natives
{

using C = TFNativeChecks;

constexpr char kNoPlace[] = "JETZT GEHT'S LOS ! Script error : Trying to move the camera to NULL !";

// The point a camera move aims at, or null after the row's report.
const TFLocation* CameraPoint(u32 handle, TFEngine*& engine)
{
    // The engine is set before either test, so a caller may dereference it once the returned point
    // is non-null. A missing engine gives the same report as a bad handle.
    engine = TFEngine::GetInstance();
    const TFLocation* point = C::Point(handle);
    if (!point || !engine)
    {
        C::Report(kNoPlace);
        return nullptr;
    }
    return point;
}

void StartMove(TFEngine& engine, const VXGeoPoint2D& point, float speed)
{
    // The target is the view origin that belongs to the point, computed once here. The step
    // returns to 0 so that progress of an earlier move does not carry over.
    engine.cameraMoveCentre = point;
    engine.cameraMoveTarget = engine.ComputeCameraOrigin(point);
    engine.cameraMoveFixedSpeed = 0;
    engine.cameraMoveSpeed = speed;
    engine.cameraMoveStep = 0;
}

u32 ScrollCameraTo(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFEngine* engine = nullptr;
    const TFLocation* point = CameraPoint(handle, engine);
    if (!point)
        return 0;
    StartMove(*engine, point->point, 2.0f);
    // 1 means that the move was set up, not that the camera has arrived.
    return 1;
}

u32 MoveCameraTo(VMNativeArgs* args)
{
    auto [handle, speedBits] = TFNativeTable::Pop<2>(args);
    TFEngine* engine = nullptr;
    const TFLocation* point = CameraPoint(handle, engine);
    float speed = 0.0f;
    // A speed that is no number, or none, would never arrive.
    if (!point || !C::Finite(speedBits, speed, "Script Error: the camera speed of MoveCameraTo is no number"))
        return 0;
    // 0 and -1 are finite numbers, so they need this second test. The word 0x40000000 holds the
    // bits of 2.0f, the speed ScrollCameraTo uses, and passes both.
    if (speed <= 0.0f)
    {
        C::Report("Script Error: the camera speed of MoveCameraTo is no number");
        return 0;
    }
    StartMove(*engine, point->point, speed);
    return 1;
}

u32 JumpCameraTo(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFEngine* engine = nullptr;
    const TFLocation* point = CameraPoint(handle, engine);
    if (!point)
        return 0;
    engine->origin = engine->ComputeCameraOrigin(point->point);
    // The buffered view belongs to the old origin, so it is marked invalid and a full redraw is
    // requested along with the jump.
    engine->viewBufferValid = 0;
    engine->RaiseViewState(TFEngine::ViewFullRedraw);
    return 1;
}

u32 SetZoom(VMNativeArgs* args)
{
    auto [bits] = TFNativeTable::Pop<1>(args);
    constexpr char kWrong[] = "Script Error: Wanted zoom level is incorrect";
    float zoom = 0.0f;
    if (!C::Finite(bits, zoom, kWrong))
        return 0;
    // Exact comparison works here because 0.5, 1 and 2 have exact float forms. A zoom of 0.75 is
    // reported and leaves the target zoom as it was.
    if (zoom != 0.5f && zoom != 1.0f && zoom != 2.0f)
    {
        C::Report(kWrong);
        return 0;
    }
    if (TFEngine* engine = TFEngine::GetInstance())
        engine->cameraTargetZoom = zoom;
    return 1;
}

u32 PauseAllAnimations(VMNativeArgs* args)
{
    auto [paused] = TFNativeTable::Pop<1>(args);
    // The low byte alone is stored: 1 pauses, while 0x100 is cut to 0.
    if (TFEngine* engine = TFEngine::GetInstance())
        engine->animationPaused = static_cast<u8>(paused & 0xFF);
    return 0;
}

// --- Sound: every row answers true, and acts only while the level's sound runs ---

TFSound* ActiveSound()
{
    TFEngine* engine = TFEngine::GetInstance();
    return engine && engine->sound && engine->sound->levelActive ? engine->sound : nullptr;
}

TFSoundSource* SourceOf(u32 handle)
{
    return static_cast<TFSoundSource*>(TFScriptHandles::Resolve(handle, TFHandleKind::SoundSource));
}

u32 StopAllSoundSources(VMNativeArgs*)
{
    if (TFSound* sound = ActiveSound())
        sound->StopAllSoundSources();
    return 1;
}

u32 ResetSoundListener(VMNativeArgs*)
{
    // A non-null result of ActiveSound proves that the engine exists, so it is dereferenced
    // without another test.
    if (TFSound* sound = ActiveSound())
        sound->ResetListener(TFEngine::GetInstance()->origin, TFEngine::GetInstance()->zoom);
    return 1;
}

u32 ActivateSoundSource(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFSound* sound = ActiveSound();
    // A handle that resolves to no source is passed over without a report, and the answer is still
    // 1.
    if (TFSoundSource* source = SourceOf(handle); source && sound)
        sound->ActivateSoundSource(source);
    return 1;
}

u32 DeactivateSoundSource(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFSound* sound = ActiveSound();
    if (TFSoundSource* source = SourceOf(handle); source && sound)
        sound->DeactivateSoundSource(source);
    return 1;
}

u32 RemoveSoundSource(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFSound* sound = ActiveSound();
    // Without active sound nothing is deleted, so the handle is kept as well.
    if (TFSoundSource* source = SourceOf(handle); source && sound)
    {
        // The source is deleted: its handle goes stale first.
        TFScriptHandles::Release(source);
        sound->RemoveSoundSource(source);
    }
    return 1;
}

u32 PlayJingle7(VMNativeArgs*)
{
    // Unlike the rows above, this one does not ask for levelActive: a sound object is enough.
    if (TFEngine* engine = TFEngine::GetInstance(); engine && engine->sound)
        engine->sound->PlayJingle(6);
    return 0;
}

} // namespace camera_natives

void TFCameraNatives::Bind()
{
    using namespace camera_natives;
    // The number is the native's row in the table. It must stay paired with its function, or
    // scripts reach a different native.
    TFNativeTable::Bind(18, &ScrollCameraTo);
    TFNativeTable::Bind(19, &MoveCameraTo);
    TFNativeTable::Bind(20, &JumpCameraTo);
    TFNativeTable::Bind(21, &SetZoom);
    TFNativeTable::Bind(139, &PauseAllAnimations);
    TFNativeTable::Bind(147, &StopAllSoundSources);
    TFNativeTable::Bind(148, &ResetSoundListener);
    TFNativeTable::Bind(149, &ActivateSoundSource);
    TFNativeTable::Bind(150, &DeactivateSoundSource);
    TFNativeTable::Bind(151, &RemoveSoundSource);
    TFNativeTable::Bind(251, &PlayJingle7);
}

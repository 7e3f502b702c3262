/*
 * Holds the one installed audio pointer and falls back to a silent static object while that
 * pointer is null.
 */
#include "game/ai/TFAIAudio.h"

#include "game/elements/TFElementActor.h"

namespace
{

TFAIAudio* g_installedAudio = nullptr;

} // namespace

void TFAIAudio::PlaySpeech(u32, u32, u32 index, u32, const VXGeoPoint2D&, TFElementActor* owner)
{
    // The owner is called back before PlaySpeech returns, so callers must expect OnSpeechEnded
    // within the call.
    if (owner)
        owner->OnSpeechEnded(static_cast<u16>(index));
}

TFAIAudio& TFAIAudio::Get()
{
    static TFAIAudio silent;
    return g_installedAudio ? *g_installedAudio : silent;
}

void TFAIAudio::Install(TFAIAudio* audio)
{
    g_installedAudio = audio;
}

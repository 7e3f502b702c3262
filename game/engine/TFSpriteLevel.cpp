/*
 * Each getter asks for the engine anew on every call and copes with null, so sprite code can run
 * with no engine; AnimationPaused turns the byte into a bool.
 */
#include "game/engine/TFSpriteLevel.h"

#include "game/engine/TFEngine.h"

u16 TFSpriteLevel::ShadowColour()
{
    const TFEngine* engine = TFEngine::GetInstance();
    return engine ? engine->shadowColour : shadowColour;
}

bool TFSpriteLevel::AnimationPaused()
{
    const TFEngine* engine = TFEngine::GetInstance();
    return (engine ? engine->animationPaused : animationPaused) != 0;
}

u32 TFSpriteLevel::Ambiance()
{
    const TFEngine* engine = TFEngine::GetInstance();
    return engine ? engine->ambiance : ambiance;
}

// The human's side of a bow shot: whether a target lies within the bow's reach from where the
// human stands, and which aim the shot takes.

#include "game/characters/TFBow.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/engine/TFEngine.h"

#include <cmath>

u32 TFElementActorHuman::TestShot(const VXGeoVector3D& point, u32& kind, bool doubleRange)
{
    constexpr u32 kArrows = 1;
    if ((this->kind & 15) == ElementPC && GetAmmunition(kArrows) == 0)
        return 1;
    if (!bow)
        return 2;
    VXGeoVector3D from;
    GetHotSpotPoint(from, -1.0f);
    const float dz = from.z - point.z;
    // A bow reaches farther down from a height.
    float range = static_cast<float>(bow->GetMaxRange());
    if (dz > 0.0f)
        range += std::tan(0.3f) * dz;
    if (doubleRange)
        range *= 2.0f;
    const float vx = point.x - from.x, vy = 1.33f * (point.y - from.y);
    if (vx * vx + vy * vy >= range * range)
        return 2;
    const float dx = point.x - from.x, dy = point.y - from.y;
    u32 aim = static_cast<u32>(bow->GetDistanceSet(std::sqrt(dx * dx + dy * dy + dz * dz)));
    if (posture == 19)
        aim = 2;
    // An obstacle in the straight line makes the shot go high once the grid answers lines of
    // sight; until then every line is free.
    kind = aim;
    return 0;
}

u32 TFElementActorHuman::CanReach(TFElement* target, u32& kind)
{
    auto* human = dynamic_cast<TFElementActorHuman*>(target);
    if (!human)
    {
        // On the levels of the hero's own flag a bow reaches twice as far at things that are not people.
        const TFEngine* engine = TFEngine::GetInstance();
        return TestShot(VXGeoVector3D(target->x, target->y, target->z), kind, engine && engine->levelFlag != 0);
    }
    VXGeoVector3D torso;
    human->GetTorsoPoint(torso);
    if (human->posture != 19)
        return TestShot(torso, kind, false);
    // A soldier on the alert shows its head over what covers its body.
    VXGeoVector3D eye;
    human->GetEyePoint(eye, human->posture);
    const u32 torsoAnswer = TestShot(torso, kind, false);
    if (torsoAnswer != 0)
        return TestShot(eye, kind, false);
    if (kind == 1)
    {
        u32 eyeKind = 0;
        if (TestShot(eye, eyeKind, false) == 0 && eyeKind == 0)
            kind = 0;
    }
    return 0;
}

// The engine's view cone: the free debug cone with its steering, post and trace marks, the flat
// effects redrawn under the cone's tint, and the console switches of the cone.

#include "game/engine/TFEngine.h"

#include "VXLibNG/VXDrawManager.h"
#include "game/elements/TFElement.h"
#include "game/start/TFConsole.h"
#include "game/start/TFMessenger.h"
#include "game/engine/TFShapePainter.h"
#include "game/world/TFSightObstacle.h"

#include <cmath>

namespace
{

// The element code of a plain effect.
constexpr u16 kPlainEffectCode = 0x1001;
// Colours of the free cone's marks (16-bit pixel constants).
constexpr u16 kConeMarkBlocked = 0xFA00;
constexpr u16 kConeMarkFree = 0xFFFF;
constexpr u16 kConeMarkGround = 0x00FF;

bool IsGroundEffect(const TFElement* element)
{
    return element->code == kPlainEffectCode && element->z <= 0.0f;
}

} // namespace

bool TFEngine::HasGroundEffects(const VXGeoBoundingBox2D&) const
{
    for (const TFElement* element : allElements.items)
        if (IsGroundEffect(element))
            return true;
    return false;
}

void TFEngine::PaintGroundEffects(VXSurfaceId surface, const VXGeoBoundingBox2D& box)
{
    for (TFElement* element : allElements.items)
        if (IsGroundEffect(element))
            element->DrawOnGround(surface, 1.0f, box);
}

void TFEngine::DrawFreeShadowPolygon(VXSurfaceId surface, const VXGeoBoundingBox2D& visible)
{
    if (!viewCone)
        return;
    // The free cone's range is the level's sight range; white, whatever colour an NPC's cone
    // drawn through the same polygon left.
    freeShadowParams.range = sightRange;
    viewCone->tintRed = viewCone->tintGreen = viewCone->tintBlue = 255;
    viewCone->Compute(visible, zoom, nullptr, freeShadowEye, freeShadowParams, surface);
    const VXGeoPoint2D ground(freeShadowEye.x, freeShadowEye.y);
    if (!drawManager || !visible.Contains(ground))
        return;
    // The eye's post: red when something stands above the eye, with that obstacle outlined.
    VXGeoVector3D hit;
    TFSightObstacle* obstacle = nullptr;
    const bool covered = !grid.TraceDown(VXGeoVector3D(ground.x, ground.y, 1000.0f), freeShadowEye.z, hit, obstacle, 2);
    const VXGeoSegment2D post(VXGeoPoint2D(ground.x, ground.y - freeShadowEye.z), ground);
    TFShapePainter::PaintSegment(*drawManager, surface, visible, zoom, post, covered ? kConeMarkBlocked : kConeMarkFree);
    if (covered)
    {
        if (obstacle)
            obstacle->DrawOutline(*drawManager, kConeMarkBlocked, visible, zoom, 0);
        return;
    }
    // Otherwise a mark where the eye would land.
    VXGeoVector3D landing(ground.x, ground.y, -1.0f);
    if (!grid.TraceDown(freeShadowEye, -1.0f, hit, obstacle, 2))
        landing = hit;
    const VXGeoPoint2D mark(landing.x, landing.y - landing.z);
    if (!visible.Contains(mark))
        return;
    const VXGeoBoundingBox2D box((mark.x - 4.0f - visible.min.x) * zoom, (mark.y - 4.0f - visible.min.y) * zoom,
                                 (mark.x + 4.0f - visible.min.x) * zoom, (mark.y + 4.0f - visible.min.y) * zoom);
    drawManager->Fill(surface, &box, kConeMarkGround);
}

bool TFEngine::SteerFreeShadowPolygon(u32 direction)
{
    if (!freeShadowPolygon || !messenger || messenger->selectModifier || messenger->pickMode)
        return false;
    if (messenger->addModifier)
    {
        // Left and right turn the view, up and down raise and lower the eye (never below 1).
        if (direction == 1 || direction == 2)
        {
            const double a = direction == 1 ? -0.01 : 0.01;
            const VXGeoVector2D d = freeShadowParams.direction;
            freeShadowParams.direction = VXGeoVector2D(static_cast<float>(d.x * std::cos(a) - d.y * std::sin(a)),
                                                       static_cast<float>(d.x * std::sin(a) + d.y * std::cos(a)));
        }
        else if (direction == 0)
            freeShadowEye.z += 1.0f;
        else if (direction == 3 && freeShadowEye.z > 1.0f)
            freeShadowEye.z -= 1.0f;
        return true;
    }
    switch (direction)
    {
    case 0: freeShadowEye.y -= 1.0f; break;
    case 1: freeShadowEye.x -= 1.0f; break;
    case 2: freeShadowEye.x += 1.0f; break;
    case 3: freeShadowEye.y += 1.0f; break;
    default: break;
    }
    return true;
}

void TFEngine::AttachConsole()
{
    TFConsole* console = TFConsole::Instance();
    console->SetEngine(this);
    // A command that ends the level closes the console: the tick's end flags tell.
    TFConsole::Game game;
    game.levelEnded = []
    {
        const TFEngine* engine = TFEngine::GetInstance();
        return engine && (engine->endWonRequest || engine->endLostRequest || engine->endAbortRequest);
    };
    console->SetGame(game);
    console->SetHandler("SHADOW", [this](TFConsole& c, u32, char**) {
        freeShadowPolygon = freeShadowPolygon ? 0 : 1;
        c.Printf("%s", freeShadowPolygon ? "Free shadow polygon enabled" : "Free shadow polygon disabled");
    });
    console->SetHandler("SPHERE", [this](TFConsole&, u32, char**) { showShadowSphere = showShadowSphere ? 0 : 1; });
}

void TFEngine::DetachConsole()
{
    TFConsole* console = TFConsole::Existing();
    if (!console || console->GetEngine() != this)
        return;
    console->SetHandler("SHADOW", nullptr);
    console->SetHandler("SPHERE", nullptr);
    console->SetEngine(nullptr);
}

#include "tools/run/LevelWatch.h"

#include "game/start/TFMessenger.h"

#include "game/ai/TFArtificialIntelligence.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFOrder.h"
#include "game/elements/TFElement.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/engine/TFSpriteLevel.h"
#include "game/engine/TFTitbits.h"
#include "game/interface/TFMinimap.h"
#include "game/script/TFSequenceElement.h"
#include "game/start/TFGame.h"
#include "game/start/TFMessenger.h"
#include "game/world/TFPatch.h"
#include "game/world/TFSector.h"
#include "game/world/TFSectorKind.h"
#include "tools/run/PCOrders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace
{

// Where an actor stands: layer, sector, and whether inside a building, on a lift or off the map.
std::string WhereText(const TFElement* e)
{
    const TFSector* sector = e->GetPlacement().sector;
    char where[120];
    std::snprintf(where, sizeof where, "layer %u sector %d%s%s%s", static_cast<unsigned>(e->layer),
                  sector ? static_cast<int>(sector->id) : -1,
                  sector && (sector->kind & TF_SECTOR_BUILDING) ? " in building" : "",
                  sector && (sector->kind & (TF_SECTOR_LIFT | TF_SECTOR_LIFT_CABIN)) ? " on lift" : "",
                  e->inWorld ? "" : " off the map");
    return where;
}

std::string SelectionText(TFEngine& engine)
{
    std::string text = "selection:";
    for (TFElement* e : engine.selection)
        text += " " + std::to_string(e->GetStartIndex());
    return text;
}

// Keeps 'now' as what 'e' last showed; true when it is new or differs from what was kept.
bool Changed(std::map<TFElement*, std::string>& shown, TFElement* e, const std::string& now)
{
    auto [kept, first] = shown.try_emplace(e, now);
    const bool changed = first || kept->second != now;
    kept->second = now;
    return changed;
}

} // namespace

void LevelWatch::PrintCharacters(TFEngine& engine)
{
    std::printf("%s\n", SelectionText(engine).c_str());
    for (TFElement* e : engine.pcs.items)
        std::printf("pc %u at %.0f,%.0f\n", e->GetStartIndex(), static_cast<double>(e->x),
                    static_cast<double>(e->y));
}

LevelWatch::LevelWatch()
{
    TFSpriteLevel::edgesDrawn = [this](const TFSprite& sprite, u32 pixels)
    { m_edgePixels[&sprite] += pixels; };
    TFTitbits::slotLinkDrawn =
        [this](const TFElementActorPC& pc, const VXGeoPoint2D& from, const VXGeoPoint2D& to, u32)
    {
        std::string& line = m_slotLines[&pc];
        char link[64];
        std::snprintf(link, sizeof link, "%s%.0f,%.0f to %.0f,%.0f", line.empty() ? "" : ", ",
                      static_cast<double>(from.x), static_cast<double>(from.y), static_cast<double>(to.x),
                      static_cast<double>(to.y));
        line += link;
    };
}

LevelWatch::~LevelWatch()
{
    TFSpriteLevel::edgesDrawn = nullptr;
    TFTitbits::slotLinkDrawn = nullptr;
}

void LevelWatch::Print(TFEngine& engine, u32 frame)
{
    const std::string selection = SelectionText(engine);
    if (selection != m_selection)
        std::printf("  %s\n", selection.c_str());
    m_selection = selection;
    // The minimap: open, opening, closing or shut.
    if (const TFMinimap* minimap = TFMinimap::GetInstance())
    {
        const char* state = minimap->IsAnimating()  ? (minimap->IsExpanded() ? "closing" : "opening")
                            : minimap->IsExpanded() ? "open"
                                                    : "shut";
        // At rest, where it was drawn: the map where it opened, the button when shut.
        if (m_minimap != state && minimap->IsAnimating())
            std::printf("  minimap: %s\n", state);
        else if (m_minimap != state)
        {
            const VXGeoBoundingBox2D& box = minimap->GetDrawnBox();
            std::printf("  minimap: %s, drawn at %.0f,%.0f to %.0f,%.0f\n", state,
                        static_cast<double>(box.min.x), static_cast<double>(box.min.y),
                        static_cast<double>(box.max.x), static_cast<double>(box.max.y));
        }
        m_minimap = state;
    }
    // The outline switch, with which every PC is drawn as the edge line of its outline colour
    // where the scenery hides it (only a change prints: the run starts with it off).
    const bool outlines = TFMessenger::Instance().spriteFlag != 0;
    if (outlines != m_outlines)
        std::printf("  outline switch: %s\n", outlines ? "on" : "off");
    m_outlines = outlines;
    // What of it was drawn: each PC's edge line where the scenery hides it, in pixels of its
    // outline colour.
    for (TFElement* e : engine.pcs.items)
    {
        const auto drawn = m_edgePixels.find(e->GetSprite());
        const u32 pixels = drawn == m_edgePixels.end() ? 0 : drawn->second;
        if (pixels != m_edgeShown[e])
            pixels ? std::printf("  pc %u edge line: %u pixels\n", e->GetStartIndex(), pixels)
                   : std::printf("  pc %u edge line: none\n", e->GetStartIndex());
        m_edgeShown[e] = pixels;
    }
    m_edgePixels.clear();
    // The dotted line from each selected PC through the marks of its action slots, by its links.
    for (TFElement* e : engine.pcs.items)
    {
        const auto drawn = m_slotLines.find(e);
        const std::string line = drawn == m_slotLines.end() ? std::string() : drawn->second;
        if (line != m_slotShown[e])
            std::printf("  pc %u slot line: %s\n", e->GetStartIndex(), line.empty() ? "none" : line.c_str());
        m_slotShown[e] = line;
    }
    m_slotLines.clear();
    m_debugDisplays.Print();
    // The debug overlay (frame times and the sound panel) that End switches, off at the start.
    const bool overlay = TFMessenger::Instance().overlayFlag != 0;
    if (overlay != m_overlay)
        std::printf("  debug overlay: %s\n", overlay ? "on" : "off");
    m_overlay = overlay;
    // The clock's group mode and its slot.
    if (const TFGame* game = TFGame::GetInstance())
    {
        const int group = game->groupMode ? static_cast<int>(game->groupSlot) : -1;
        if (group != m_group)
            group < 0 ? std::printf("  group mode: off\n") : std::printf("  group mode: slot %d\n", group);
        m_group = group;
        // The posture arrows beside the party bar: which is there to click, and which is chosen.
        auto arrow = [&](const char* name, const TFWidgetCheckButton& button)
        {
            const char* shown =
                game->characterSelection.IsWidgetHidden(const_cast<TFWidgetCheckButton*>(&button)) ? "hidden"
                : button.IsChecked()                                                               ? "chosen"
                : button.IsEnabled()                                                               ? "offered"
                                                                                                   : "shown";
            return std::string(name) + " " + shown;
        };
        const std::string arrows =
            arrow("down", game->downArrowButton) + ", " + arrow("up", game->upArrowButton);
        if (arrows != m_arrows)
            std::printf("  posture arrows: %s\n", arrows.c_str());
        m_arrows = arrows;
    }
    for (TFElement* e : engine.pcs.items)
    {
        const VXGeoPoint2D at = e->GetPlacement().mapPoint;
        auto [it, fresh] = m_at.try_emplace(e, at);
        if (!fresh && it->second != at)
        {
            m_lastMove[e] = frame;
            std::printf("  pc %u at %.1f,%.1f sequence %u frame %u\n", e->GetStartIndex(),
                        static_cast<double>(at.x), static_cast<double>(at.y), e->GetSprite()->GetSequence(),
                        e->GetSprite()->GetFrame());
        }
        it->second = at;
        // A PC whose actions ended (done, stopped or refused) stands idle.
        const auto* actor = dynamic_cast<const TFElementActor*>(e);
        const u32 idle = actor && actor->currentElement && actor->currentElement == actor->idleElement
                             ? actor->currentElement->id
                             : 0;
        if (!fresh && idle && idle != m_idle[e])
            std::printf("  pc %u goes idle\n", e->GetStartIndex());
        m_idle[e] = idle;
        // How it stands or lies: a knocked-out PC is drawn from its lying posture.
        if (const auto* human = dynamic_cast<const TFElementActorHuman*>(e))
        {
            const u32 pose = human->GetPosture() << 8 | human->GetActionState();
            auto [last, first] = m_pose.try_emplace(e, pose);
            if (!first && last->second != pose)
                std::printf("  pc %u posture %u state %u sequence %u%s\n", e->GetStartIndex(),
                            human->GetPosture(), human->GetActionState(),
                            e->GetSprite() ? e->GetSprite()->GetSequence() : 0,
                            human->knockedOut ? " knocked out" : "");
            last->second = pose;
        }
        // The deeds of a PC on others and on itself, each as its order begins: throws, tying,
        // finishing off, listening, whistling, the disguise, taking, alms, the lock's wait,
        // gathering a net and a lever pulled by one who knows levers.
        if (actor)
        {
            static const u32 kDeeds[] = {218, 220, 124, 243, 168, 240, 244, 251, 252, 253, 125, 254, 246,
                                         247, 242, 327, 239, 271, 122, 282, 170, 305, 173, 169, 184};
            const TFOrder* order = actor->currentOrder;
            const u32 code = order ? order->code : 0;
            const u32 serial = order ? order->serial : 0;
            auto [last, first] = m_deed.try_emplace(e, serial);
            if (!first && last->second != serial &&
                std::find(std::begin(kDeeds), std::end(kDeeds), code) != std::end(kDeeds))
                std::printf("  pc %u order %u\n", e->GetStartIndex(), code);
            last->second = serial;
        }
        // The body it bears, if any.
        if (const auto* bearer = dynamic_cast<const TFElementActorPC*>(e))
        {
            const TFElement* body = bearer->heldActor;
            auto [last, first] = m_borne.try_emplace(e, body);
            if (!first && last->second != body)
            {
                i32 npc = -1;
                for (u32 i = 0; body && i < engine.npcs.Size(); ++i)
                    if (engine.npcs[i] == body)
                        npc = static_cast<i32>(i);
                if (body && (body->kind & 15) == ElementPC)
                    std::printf("  pc %u bears pc %u\n", e->GetStartIndex(), body->GetStartIndex());
                else if (npc >= 0)
                    std::printf("  pc %u bears npc %d\n", e->GetStartIndex(), npc);
                else if (body)
                    std::printf("  pc %u bears a body\n", e->GetStartIndex());
                else
                    std::printf("  pc %u bears nobody\n", e->GetStartIndex());
            }
            last->second = body;
        }
        // The PC it keeps beside in the two-person stance, if any.
        if (const auto* pc = dynamic_cast<const TFElementActorPC*>(e))
        {
            const TFElement* partner = pc->partner;
            auto [last, first] = m_partner.try_emplace(e, partner);
            if (!first && last->second != partner)
            {
                if (partner)
                    std::printf("  pc %u partners pc %u\n", e->GetStartIndex(), partner->GetStartIndex());
                else
                    std::printf("  pc %u partners nobody\n", e->GetStartIndex());
            }
            last->second = partner;
        }
        // Where it stands: layer, sector, and whether inside a building or on a lift.
        {
            const std::string where = WhereText(e);
            if (Changed(m_where, e, where))
                std::printf("  pc %u %s\n", e->GetStartIndex(), where.c_str());
        }
        // The silhouette flash of a newly selected PC.
        if (const auto* pc = dynamic_cast<const TFElementActorPC*>(e))
        {
            const bool flashing = pc->silhouette.framesLeft != 0;
            if (flashing && !m_flashing[e])
                std::printf("  pc %u flashes\n", e->GetStartIndex());
            m_flashing[e] = flashing;
        }
    }
    // Each patch whose state changed, with whether its switch is under way and how many
    // actors stand in its trigger zone.
    const auto& patches = engine.grid.GetPatches();
    m_patches.resize(patches.size());
    for (size_t i = 0; i < patches.size(); ++i)
    {
        const TFPatch* patch = patches[i];
        char state[80];
        std::snprintf(state, sizeof state, "state %u%s occupants %d", static_cast<unsigned>(patch->state),
                      patch->running ? " switching" : "", patch->occupants.GetCount());
        if (m_patches[i] != state)
            std::printf("  patch %zu %s\n", i, state);
        m_patches[i] = state;
    }
}

void LevelWatch::PrintNPCs(TFEngine& engine, u32 frame, const PCOrders& orders)
{
    for (u32 i = 0; i < engine.npcs.Size(); ++i)
    {
        auto* npc = dynamic_cast<TFElementActorHuman*>(engine.npcs[i]);
        if (!npc)
            continue;
        char line[160];
        std::snprintf(line, sizeof line, "blip %u posture %u state %u health %d knockout %u links %u",
                      static_cast<unsigned>(npc->blip), npc->GetPosture(), npc->GetActionState(),
                      static_cast<int>(npc->GetHealth()), static_cast<unsigned>(npc->knockOutLevel),
                      static_cast<unsigned>(npc->links.size()));
        if (Changed(m_npcState, npc, line))
            std::printf("  npc %u %s\n", i, line);
        if (orders.GetWeary().count(i) && Changed(m_fatigue, npc, "fatigue " + std::to_string(npc->fatigue)))
            std::printf("  npc %u fatigue %u at tick %u\n", i, static_cast<unsigned>(npc->fatigue),
                        static_cast<unsigned>(engine.tick));
        // An NPC given his arrows, as his quiver empties and fills again.
        if (orders.GetArmed().count(i) && Changed(m_quiver, npc, std::to_string(npc->GetAmmunition(1))))
            std::printf("  npc %u arrows %d\n", i, static_cast<int>(npc->GetAmmunition(1)));
        // An NPC strangled (the sinking animation 164), frame by frame: a story shows him sink.
        if (TFSprite* sprite = npc->GetSprite(); sprite && sprite->GetAnimation() == 164)
        {
            if (Changed(m_sinking, npc, std::to_string(sprite->GetFrame())))
                std::printf("  npc %u sinks, frame %u\n", i, static_cast<unsigned>(sprite->GetFrame()));
        }
        else
            m_sinking.erase(npc);
        // A posted NPC's sector, as it changes: the routes it takes through doors show.
        if (orders.GetPosted().count(i))
        {
            const std::string where = WhereText(npc);
            auto [place, fresh] = m_where.try_emplace(npc, where);
            if (!fresh && place->second != where)
                std::printf("  npc %u %s\n", i, where.c_str());
            place->second = where;
        }
        TFArtificialIntelligence* mind = TFArtificialIntelligence::Of(npc);
        if (!mind)
            continue;
        // A raised shield's facing beside the direction of the one it is raised against, as
        // either changes: a story shows the bearer turning it toward a shooter.
        if (npc->GetActionState() == 12)
        {
            const TFPositionInterface& at = npc->GetPlacement();
            std::string shield = "shield up facing " + std::to_string(at.direction & 15);
            if (TFElement* target = mind->personTarget.Get())
            {
                const VXGeoPoint2D& to = target->GetPlacement().mapPoint;
                shield += ", its target toward " +
                          std::to_string(VXGeoVector2D(to.x - at.mapPoint.x, to.y - at.mapPoint.y)
                                             .GetDirection16(0.57357645f));
            }
            if (Changed(m_shield, npc, shield))
                std::printf("  npc %u %s\n", i, shield.c_str());
        }
        else
            m_shield.erase(npc);
        // A fleeing NPC's run, as its goal or the danger it runs from changes: where it stands,
        // the danger's point and the goal, so a story shows the flight going away from it.
        if (mind->state == AIStateFleeing)
        {
            const VXGeoPoint2D& here = npc->GetPlacement().mapPoint;
            char flight[120];
            std::snprintf(flight, sizeof flight, "from %.0f,%.0f toward %.0f,%.0f", mind->dangerPoint.x,
                          mind->dangerPoint.y, mind->movementTarget.x, mind->movementTarget.y);
            if (Changed(m_flight, npc, flight))
                std::printf("  npc %u at %.0f,%.0f flees %s\n", i, here.x, here.y, flight);
        }
        else
            m_flight.erase(npc);
        u32& seen = m_npcHistory[npc];
        const u32 fresh = mind->historyTotal - seen;
        const i32 count = mind->eventHistory.GetCount();
        for (i32 k = fresh >= static_cast<u32>(count) ? 0 : count - static_cast<i32>(fresh); k < count; ++k)
        {
            const TFArtificialIntelligence::HistoryEntry& entry = *mind->eventHistory.GetAt(k);
            if (entry.kind == TFArtificialIntelligence::HistoryEvent)
                std::printf("  npc %u event %s tick %u frame %u\n", i,
                            TFArtificialIntelligence::GetEventName(entry.value).c_str(), entry.frame, frame);
        }
        seen = mind->historyTotal;
    }
}

void LevelWatch::TrackLeastDistance(TFEngine& engine, u32 frame)
{
    const std::vector<TFElement*>& pcs = engine.pcs.items;
    for (size_t i = 0; i < pcs.size(); ++i)
        for (size_t j = i + 1; j < pcs.size(); ++j)
        {
            const VXGeoPoint2D a = pcs[i]->GetPlacement().mapPoint, b = pcs[j]->GetPlacement().mapPoint;
            const float d = std::hypot(a.x - b.x, a.y - b.y);
            if (d < m_least)
            {
                m_least = d;
                m_leastFrame = frame;
                m_leastPair = {pcs[i]->GetStartIndex(), pcs[j]->GetStartIndex()};
                m_radii = {pcs[i]->GetPlacement().initialAvoidanceRadius,
                           pcs[j]->GetPlacement().initialAvoidanceRadius};
            }
        }
}

void LevelWatch::PrintLeastDistance() const
{
    if (m_leastPair.first == m_leastPair.second)
        return;
    // A PC's radius is the room its anti-collision keeps around it.
    std::printf("least distance between PCs: %.1f (pc %u and pc %u at frame %u; radii %.1f + %.1f)\n",
                static_cast<double>(m_least), m_leastPair.first, m_leastPair.second, m_leastFrame,
                static_cast<double>(m_radii.first), static_cast<double>(m_radii.second));
}

void LevelWatch::PrintArrivals(TFEngine& engine) const
{
    for (TFElement* e : engine.pcs.items)
        if (auto it = m_lastMove.find(e); it != m_lastMove.end())
            std::printf("pc %u arrived on frame %u\n", e->GetStartIndex(), it->second);
}

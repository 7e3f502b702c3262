#pragma once

// The trace run_level prints of a running level, frame by frame, each line when what it tells
// changes: the selection, the minimap, the group mode and the posture arrows; for every PC its
// edge line behind the scenery, the dotted line to its slot marks, its moves, its idling, its posture, its
// deeds, the body it bears, its partner, where it stands and its selection flash; each patch's state; for
// every NPC its state, its fatigue when made weary, its sinking, its sector when posted, its raised shield,
// its flight and the events its mind was handed. At the end: the selection and the PCs' places, their
// arrivals and the least distance between two PCs.

#include "tools/run/DebugDisplayWatch.h"

#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXTypes.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class PCOrders;
class TFElement;
class TFEngine;
class TFSprite;

class LevelWatch
{
public:
    // While it lives, the edge lines the outline switch draws and the slot lines drawn from the
    // selected PCs are gathered for its frames.
    LevelWatch();
    ~LevelWatch();
    LevelWatch(const LevelWatch&) = delete;
    LevelWatch& operator=(const LevelWatch&) = delete;

    // What changed in a frame: the selection, the PCs that moved (with their sprite's sequence
    // and frame), the PCs that went idle and the PCs whose selection flash began.
    void Print(TFEngine& engine, u32 frame);

    // Each NPC whose blip, posture, action state, health, knock-out level or fight links
    // changed, and each event its mind was handed (with the tick it came on).
    void PrintNPCs(TFEngine& engine, u32 frame, const PCOrders& orders);

    // The closest two PCs came to each other, by their map points, and when.
    void TrackLeastDistance(TFEngine& engine, u32 frame);
    void PrintLeastDistance() const;

    // The frame on which each PC that moved took its last step.
    void PrintArrivals(TFEngine& engine) const;

    // The selection and every PC's place.
    static void PrintCharacters(TFEngine& engine);

private:
    float m_least = 1e30f;
    u32 m_leastFrame = 0;
    std::pair<u16, u16> m_leastPair{0, 0};
    std::pair<float, float> m_radii{0.0f, 0.0f};
    std::string m_selection = "selection:";
    int m_group = -1;
    std::string m_arrows;
    bool m_outlines = false;
    bool m_overlay = false;
    std::string m_minimap = "shut";
    DebugDisplayWatch m_debugDisplays;           // what the debug displays drew
    std::map<const TFSprite*, u32> m_edgePixels; // drawn this frame, by sprite
    std::map<TFElement*, u32> m_edgeShown;       // each PC's edge line last printed
    std::map<const TFElement*, std::string> m_slotLines; // drawn this frame, by PC
    std::map<TFElement*, std::string> m_slotShown;       // each PC's slot line last printed
    std::map<TFElement*, u32> m_lastMove;
    std::map<TFElement*, VXGeoPoint2D> m_at;
    std::map<TFElement*, bool> m_flashing;
    std::map<TFElement*, u32> m_idle;                 // the id of the idle element it stands in, 0 none
    std::map<TFElement*, u32> m_pose;                 // posture and action state of each PC
    std::map<TFElement*, const TFElement*> m_borne;   // the body each PC bears
    std::map<TFElement*, const TFElement*> m_partner; // the PC each PC keeps beside
    std::map<TFElement*, u32> m_deed;                 // the serial of the order each PC plays
    std::map<TFElement*, std::string> m_where;
    std::vector<std::string> m_patches;
    std::map<TFElement*, std::string> m_npcState;
    std::map<TFElement*, std::string> m_shield;
    std::map<TFElement*, std::string> m_fatigue;
    std::map<TFElement*, std::string> m_quiver; // the arrows of each NPC a story armed
    std::map<TFElement*, std::string> m_sinking;
    std::map<TFElement*, std::string> m_flight;
    std::map<TFElement*, u32> m_npcHistory;
};

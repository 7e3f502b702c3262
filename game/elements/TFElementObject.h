#pragma once

#include "game/elements/TFElement.h"
#include "game/world/TFObstacleLine.h"

class TFElementActorPC;
class TFElementObjectTemplate;

// Everything on the map that is neither a character, an effect nor moving scenery: things a PC
// picks up, carries, throws or shoots. Each kind copies its look from its item's template.
class TFElementObject : public TFElement
{
    template <class> friend struct TFSavedMembersProbe;

public:
    // Interaction codes a hovering PC sees.
    enum InteractionCode : u16
    {
        InteractPickUp = 91,
        InteractRefused = 92,
        InteractTakeOne = 202, // 202 to 206: a pile of 1 to 5 pieces
    };

    TFElementObject(u32 kindWord, u8 blipFlag, u32 subtype);
    ~TFElementObject() override;

    bool HitTest(const VXGeoPoint2D& point, TFElement* actor, u32 mode) override;
    TFElementSignal* GetInteraction(TFElement* actor) override;
    bool Interact(const VXGeoPoint2D& point, u32 flags, TFElement* actor) override;
    // The pick-up once it is allowed: the walk to the object and the taking, launched or stored
    // in the recording slot; false when there is no room beside the object.
    bool StartPickUp(u32 flags, class TFElementActorPC* pc);
    TFElementSignal* Animate(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible, u32 flags) override;
    bool Update() override = 0;
    bool Serialize(VXFile& file) override;
    bool StartSequenceElement(TFSequenceElement* element) override;
    void CollectObstacles(TFIndexedList<TFObstacleLine*>& posts, TFIndexedList<TFMotionEdgeLine*>& walls,
                          const TFElement* asking) override;

    // How far walkers keep off; 0: no obstacle.
    virtual float GetObstacleRadius() const { return 0.0f; }
    virtual bool CanBePickedUpBy(TFElementActorPC* pc);
    virtual void SetState(u16 value) { state = value; }

    // Takes code, item index, sprite and surfaces from the template; always true.
    bool CopyFromTemplate(u8 activeByte, const TFElementObjectTemplate& from);
    void SetItemIndex(u32 index) { itemIndex = index; }
    u16 GetState() const { return state; }
    u32 GetItemIndex() const { return itemIndex; }
    u32 GetSubtype() const { return subtype; }
    // The interaction code the last GetInteraction posted.
    static TFElementSignal& SharedInteraction();

    u32 subtype;
    u8 reservedByte = 0;
    u8 paletteFlag = 0;
    u16 state = 1;
    u32 itemIndex = 0;
    u32 animation = 3;
    const TFElementObjectTemplate* itemTemplate = nullptr;
    TFObstacleLine obstacleLine;
    u8 hidden = 0;
    u8 taken = 0;
    u16 reservedWord = 0;

    // Where a level record puts an object: its projected point, facing, projection area
    // (65535 none), sector id (65535 the grid's default) and layer.
    struct LevelPlacement
    {
        u16 x = 0, y = 0;
        u32 direction = 0;
        u16 projectionArea = 0xFFFF;
        u16 sectorId = 0xFFFF;
        u16 layer = 0;
    };
    static LevelPlacement ReadPlacement(class TFHunkReader& in);
    // Checks the record against the level (a broken one is a fatal report naming `what`, "Bonus"
    // or "Scroll") and places the object there.
    void PlaceOnLevel(const LevelPlacement& at, const char* what);

protected:
    // The sprite plays an animation with its current direction.
    void PlayLook(u32 animationNumber);
    // The sprite shows a random frame of its current animation.
    void RandomizeFrame();
    // Draws the current frame with a palette set; shared by the kinds that draw as objects do.
    TFElementSignal* DrawObject(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible, bool useLevelPalette);
};

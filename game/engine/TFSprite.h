#pragma once

#include "game/engine/TFSpriteSequence.h"
#include "game/world/TFMapLocation.h"
#include "game/world/TFPositionInterface.h"

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXGeoVector2D.h"
#include "VXLibNG/VXTypes.h"
#include "VXLibNG/VXViewport.h"

#include <memory>
#include <string>
#include <vector>

class TFElement;
class TFFrameHolder;
class TFOrder;
class VXDrawManager;
class VXFile;

// Results of the play operations.
enum TFSpritePlayResult : u32
{
    TF_PLAY_FINISHED = 0,    // the sprite stands at the animation's finishing point
    TF_PLAY_STARTED = 1,     // a new order started the animation; no step was taken
    TF_PLAY_RUNNING = 2,     // also every call while animation is paused
    TF_PLAY_CYCLE_ENDED = 3, // the frames of the sequence were released
    TF_PLAY_ERROR = 4,
};

// The caller's record for TFSprite::Draw.
struct TFSpriteDrawParams
{
    u32 surface = 0;
    u8 edgeMode = 0; // 1: masked pixels keep a one-pixel edge line in edgeColour
    u32 flags = 0;   // bit 0 next frame, bit 1 shadows black, bit 2 build the outline, bit 3 flat colour
    u32 maskQuery = 0;
    u8 applyMasks = 0;
    u16 edgeColour = 0;
    u16 flatColour = 0;
    u32 dictionarySet = 0; // 0 default, 1 night, 2 fog
};

// One mask of the map's scenery as the sprite applies it: its box in drawing coordinates and its
// run-length rows (one bit per pixel, 1 = the scenery covers it).
struct TFSpriteMask
{
    VXGeoBoundingBox2D box;
    const u8* data = nullptr;
    size_t size = 0;
};

// The animated picture of a map element: the play state over the tables of a sprite-script
// profile, the decoding into the element's own surface, the masks, the outline and the
// pixel-exact click test.
class TFSprite
{
    template <class> friend struct TFSavedMembersProbe;

public:
    static constexpr u32 kNoAnimation32 = kAnimationCount;
    static constexpr u16 kNotBegun = 0xFFFF;

    explicit TFSprite(TFElement* owner = nullptr);
    virtual ~TFSprite();
    TFSprite(const TFSprite&) = delete;
    TFSprite& operator=(const TFSprite&) = delete;

    // Profiles.
    void SetScriptProfile(u32 folderMode, const std::string& fileName, const std::string& profileName,
                          u8 asReplacement);
    void LoadFromLevelRecord(VXFile& file, u32 folderMode);
    void LoadProfileFromRecord(VXFile& file, u32 folderMode);
    void ReadPlacement(VXFile& file, u32 folderMode);
    void CopyProfile(const TFSprite& other);
    void CreateSequenceTable(u16 count);
    void BuildFrameSequence(u32 firstFrame, u16 count, u16 duration, u16 stride,
                            const std::vector<VXGeoPoint2D>& hotSpots);
    void FillSequence(u16 index, u32 firstFrame, u16 count, u16 duration, u16 stride,
                      const std::vector<VXGeoPoint2D>& hotSpots);

    // Replacement of animations.
    void AddReplacement(u32 replaced, u32 replacing);
    void RemoveReplacement(u32 replaced);
    void ToggleReplacement();

    // Play operations: one tick each. An order is named by its serial; null plays without one.
    TFSpritePlayResult PlayAnimation(const u32* orderSerial, u32 animation, u32 mode, u8 startFrozen);
    TFSpritePlayResult Animate(u32 mode);
    TFSpritePlayResult AnimateScaled(float factor, u32 mode);
    u32 SetAnimation(u32 animation, u16 sequenceOffset);
    // A fixed displacement over one animation (jumps and the like): Clamp finds how much of the
    // displacement is free from the start location and sets the per-tick velocity; PlayAndMove
    // plays the animation and applies it, ending on the displacement target.
    void ClampAnimationDisplacement(u32 animation, const TFMapLocation& start, const VXGeoVector2D* displacement,
                                    const VXGeoBoundingBox2D& footprint, u32 timingMode);
    TFSpritePlayResult PlayAnimationAndMove(const u32* orderSerial, u32 animation, u32 mode, u32 repeatMode,
                                            u8 startFrozen);
    bool HoldFrame(u8 atLast);
    // Plays a walking animation for a movement order and moves the sprite by each frame's stride
    // toward the order's destination (TFSpriteMove.cpp). Motion 3 double steps, 5 follows the
    // destination and looks ahead in the order list, 6 doubles turning strides, 7 and 8 move
    // straight without anti-collision.
    TFSpritePlayResult PlayMovingAnimation(const TFOrder& order, const TFOrder* next,
                                           u32 animation, u32 motion, float speedFactor, u32 mode, u8 startFrozen);
    u32 GetOrderTag() const { return m_orderTag; }

    // Queries.
    bool IsAnimationFinished(const u32* orderSerial, u32 animation) const;
    u16 GetTicksToFinish() const;
    u32 GetAnimationDuration(u32 animation) const;
    u32 GetSequenceLength(u32 animation) const;
    u16 GetAnimationAttribute(u32 animation) const;
    u16 GetKeyFrame(u16 s) const;
    u16 GetFrameCount(u16 s) const;
    VXGeoPoint2D GetSequenceData(u16 s) const;
    u32 GetFrameIdAt(u16 s, u16 f) const;
    u16 GetFrameDuration(u16 s, u16 f) const;
    u16 GetFrameStride(u16 s, u16 f) const;
    u16 GetFrameEvent(u16 s, u16 f) const;
    VXGeoPoint2D GetFrameHotSpot(u16 s, u16 f) const;
    u16 GetFrameWidthAt(u16 s, u16 f) const;
    u16 GetFrameHeightAt(u16 s, u16 f) const;
    u16 GetCurrentFrameWidth() const { return GetFrameWidthAt(m_sequence, m_frame); }
    u16 GetCurrentFrameHeight() const { return GetFrameHeightAt(m_sequence, m_frame); }
    VXGeoPoint2D GetCurrentFrameHotSpot() const { return GetFrameHotSpot(m_sequence, m_frame); }
    const class TFFrameDictionary* GetCurrentDictionary() const;
    bool IsOnePixelFrame() const;
    float GetSequenceValue() const;
    u16 GetMaxFrameWidth() const;
    u16 GetMaxFrameHeight() const;
    VXGeoPoint2D GetAnchorPoint() const;
    VXGeoBoundingBox2D GetProfileBox() const;
    u16 GetSurfaceWidth() const { return static_cast<u16>((m_frameWidth + 3) & ~3); }
    u16 GetSurfaceHeight() const { return m_frameHeight; }
    u16 TakeFrameEvent();
    void SaveAnimationState();
    void RestoreAnimationState();
    void PageInSequenceFrames();
    void ReleaseSequenceFrames();
    void SetDepthNextTo(const TFSprite* other, u8 behind);

    // Drawing.
    bool Draw(const TFSpriteDrawParams& params);
    // Draws the frame straight into `target` where IsInView places it at `zoom`: the pixels that
    // Draw followed by a colour-keyed blit of IsInView's boxes would give, decoded clipped from the
    // frame's rows without the sprite's own surface (params.surface is not used). Masks, outline
    // and flags as for Draw. False when the target cannot be locked.
    bool DrawInView(const TFSpriteDrawParams& params, u32 target, const VXGeoBoundingBox2D& view, float zoom);
    // The same into a target the caller has locked.
    void DrawInView(const TFSpriteDrawParams& params, const VXViewport& target, const VXGeoBoundingBox2D& view,
                    float zoom);
    bool ComputeFrameBox(const VXGeoBoundingBox2D& box, float zoom);
    bool UpdateFrameBox();
    bool IsInView(const VXGeoBoundingBox2D& view, float zoom, VXGeoBoundingBox2D& source,
                  VXGeoBoundingBox2D& destination) const;
    bool ComputeOutlineBlitBoxes(const VXGeoBoundingBox2D& view, float zoom, VXGeoBoundingBox2D& source,
                                 VXGeoBoundingBox2D& destination, const VXGeoVector2D& offset) const;
    void BuildOutline(const VXViewport& image, const VXGeoVector2D& size);
    bool DrawOutline(u32 surface, u16 colour, u16 thickness, VXGeoVector2D& offset, u8 flags);
    bool HitTest(const VXGeoPoint2D& point, u32 surface, u8 includeShadow);
    void ApplyMask(const TFSpriteMask& mask, const VXViewport& image, const VXGeoPoint2D& origin);
    void ApplyMaskEdges(const TFSpriteMask& mask, const VXViewport& image, const VXGeoPoint2D& origin,
                        u16 edgeColour);
    bool Serialize(VXFile& file);

    // Play state and tables.
    TFPositionInterface& GetPosition() { return m_position; }
    const TFPositionInterface& GetPosition() const { return m_position; }
    TFSpriteSequenceTable* GetSequenceTable() const;
    TFAnimationTable* GetAnimationTable() const;
    u16 GetSequence() const { return m_sequence; }
    u16 GetFrame() const { return m_frame; }
    u16 GetTick() const { return m_tick; }
    u32 GetAnimation() const { return m_animation; }
    u32 GetOrderSerial() const { return m_orderSerial; }
    u16 GetFinishFrame() const { return m_finishFrame; }
    u16 GetFinishTick() const { return m_finishTick; }
    u8 IsReplacementActive() const { return m_replacementActive; }
    u8 IsFrameMasked() const { return m_frameMasked; }
    u16 GetFrameWidth() const { return m_frameWidth; }
    u16 GetFrameHeight() const { return m_frameHeight; }
    const VXGeoBoundingBox2D& GetFrameBox() const { return m_frameBox; }
    const std::vector<u16>& GetOutline() const { return m_outline; }
    u16 GetOutlineLeft() const { return m_outlineLeft; }
    u16 GetOutlineRight() const { return m_outlineRight; }
    float GetDepth() const { return m_depth; }
    const std::string& GetSpriteName() const { return m_spriteName; }
    const std::vector<u32>& GetReplacedAnimations() const { return m_replaced; }
    const std::vector<u32>& GetReplacingAnimations() const { return m_replacing; }
    // Sets the play position directly (sprites with built tables step themselves).
    void SetPlayPosition(u16 sequence, u16 frame, u16 tick);

    // One step by a play mode; true when the step ended a cycle.
    bool StepAnimation(u32 mode);
    bool RestartAnimation(u32 animation, u32 mode);
    // Forgets the order and the animation being played: the next play starts afresh from where
    // the element now stands.
    void ResetAnimation()
    {
        m_orderSerial = 65535;
        m_animation = kNoAnimation32;
        m_tick = kNotBegun;
    }
    void ComputeFinishPoint(u32 animation);

private:
    const TFSpriteSequence* Current() const;
    const TFSpriteSequence* SequenceAt(u16 s) const;
    const TFSpriteSequence* FirstSequenceOf(u32 animation) const;
    // A per-frame value of sequence s, or the value type's zero outside the table.
    template <class T> T FrameValue(u16 s, u16 f, std::vector<T> TFSpriteSequence::*field) const;
    // The sequence for an animation in the current direction; it falls back to the animation's
    // first sequence when entry + direction leaves the table or lands in another animation.
    u16 DirectionalSequence(u16 entry, u32 animation) const;
    u16 Duration(u16 f) const;
    void Advance(u16 k);
    u32 MapReplacement(u32 animation) const;
    bool CheckedAnimation(u32 animation, u16& entry);
    void AttachProfile(const struct TFSpriteProfile& profile, bool asReplacement, bool setSize);
    u16 ColourKey(const VXViewport& view) const { return view.bitDepth == 16 ? 0x07C0 : 0x03E0; }
    template <bool Edges>
    u32 MaskPixels(const TFSpriteMask& mask, const VXViewport& image, const VXGeoPoint2D& origin,
                   u16 edgeColour);
    // The outline cache is built row by row: Begin sizes it, each row of the decoded frame adds
    // its spans, End closes it. `pos` is the next free value.
    void BeginOutline(i32 width, i32 height);
    size_t AddOutlineRow(size_t pos, const u16* row, i32 width, u16 key, u16 shadow);
    void EndOutline(size_t pos);
    // Builds the outline of a frame from its rows, as Draw builds it from the decoded surface.
    void BuildOutlineFromRows(u32 frame, const TFSpriteDrawParams& params, u16 bitDepth);
    bool ComputeBlitBoxes(const VXGeoPoint2D& origin, float width, float height, const VXGeoBoundingBox2D& view,
                          float zoom, VXGeoBoundingBox2D& source, VXGeoBoundingBox2D& destination) const;
    VXGeoPoint2D FrameOrigin() const;
    // The masks of the map's scenery in front of the sprite, by mask query.
    void CollectMasks(u32 query, std::vector<TFSpriteMask>& masks) const;
    // The position fields a savegame keeps of the sprite.
    bool SerializePosition(VXFile& file);
    // A reached destination: the ground point snaps to it unless the walk keeps its distance.
    void SnapToDestination();
    // Joins the walk with the orders behind the current one (a follow move's cycle ended short).
    static void LookAhead(const TFOrder& order);

    TFElement* m_owner = nullptr;
    TFPositionInterface m_position;
    u16 m_savedSequence = 0;
    u16 m_savedFrame = 0;
    u16 m_savedTick = 0;
    u32 m_savedAnimation = kNoAnimation32;
    u32 m_orderSerial = 65535;
    TFSpriteSequenceTable* m_sequences = nullptr;
    TFSpriteSequenceTable* m_replacementSequences = nullptr;
    TFAnimationTable* m_animations = nullptr;
    TFAnimationTable* m_replacementAnimations = nullptr;
    std::string m_spriteName;
    std::string m_replacementName;
    u16 m_sequence = 0;
    u16 m_frame = 0;
    u16 m_tick = kNotBegun;
    u16 m_lastEvent = 0;
    u16 m_finishFrame = 65535;
    u16 m_finishTick = 65535;
    u16 m_repeatCount = 0;
    u8 m_frameDecoded = 0;
    u8 m_frameMasked = 0;
    u8 m_surfaceHoldsFrame = 0; // Draw left the frame in the sprite's surface (DrawInView does not)
    u8 m_replacementActive = 0;
    u8 m_ownsTables = 1;
    u16 m_frameWidth = 0;
    u16 m_frameHeight = 0;
    VXGeoBoundingBox2D m_frameBox{0, 0, 1, 1};
    std::vector<u16> m_outline;
    u32 m_outlineFrame = 0xFFFFFFFF;
    u16 m_outlineLeft = 0;
    u16 m_outlineRight = 0;
    u8 m_outlineValid = 0;
    float m_depth = 0.0f;
    TFFrameHolder* m_frameHolder = nullptr;
    VXDrawManager* m_drawManager = nullptr;
    u32 m_animation = kNoAnimation32;
    std::vector<u32> m_replaced;
    std::vector<u32> m_replacing;
    u8 m_dustStepCounter = 0;
    u32 m_orderTag = 0;
    std::unique_ptr<TFSpriteSequenceTable> m_ownedTable; // tables built by the sprite itself
};

/*
 * Plays a sprite's frame sequences and answers questions about them, while frame pictures stay
 * with the frame holder. A profile supplies a sequence table and an animation table; an
 * animation's entry there is the index of its first sequence, and the facing direction is added to
 * it. PlayAnimation is called once per step with an order serial: a new serial starts the
 * animation and computes its finish point, and later calls advance m_frame and m_tick through
 * StepAnimation. A second pair of tables, the replacement, can stand in for the sprite's own, and
 * lookups go through GetSequenceTable and GetAnimationTable to respect that switch. Displacement
 * needs ClampAnimationDisplacement before PlayAnimationAndMove.
 */
#include "game/engine/TFSprite.h"

#include "game/campaign/TFRandom.h"
#include "game/elements/TFElement.h"
#include "game/engine/TFFrameHolder.h"
#include "game/engine/TFSpriteLevel.h"
#include "game/engine/TFSpritePlayMode.h"
#include "game/engine/TFSpriteScriptor.h"
#include "game/world/TFSectorMotionArea.h"
#include "game/world/TFSightObstacle.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr const char* kSource = "TFSprite";
// The finish point given to a one-frame sequence with a duration of 0 or 1. Its only frame is 0,
// so this pair is not matched and such a sequence reports no finish.
constexpr u16 kUnreachableFrame = 761;
constexpr u16 kUnreachableTick = 1984;

// Modes 4 and 5 go on from a cycle's start only now and then.
bool Chance(u32 below)
{
    // A negative random number turns into a huge unsigned one here and so counts as a miss.
    return static_cast<u32>(TFRandom::Next()) < below;
}

} // namespace

// A null owner is accepted and gives kind 0. The two managers are looked up once, so one created
// later is not noticed; without a frame holder the frame size queries return 0.
TFSprite::TFSprite(TFElement* owner)
    : m_owner(owner), m_position(owner ? owner->kind : 0), m_frameHolder(TFFrameHolder::GetInstance()), m_drawManager(VXDrawManager::GetInstance())
{
}

TFSprite::~TFSprite() = default;

// --- Profiles ---------------------------------------------------------------------------------

void TFSprite::AttachProfile(const TFSpriteProfile& profile, bool asReplacement, bool setSize)
{
    // The tables stay the property of whoever supplied the profile, and the sprite keeps only
    // pointers, so they must outlive it.
    m_ownsTables = 0;
    if (asReplacement)
    {
        m_replacementSequences = profile.sequences;
        m_replacementAnimations = profile.animations;
    }
    else
    {
        m_sequences = profile.sequences;
        m_animations = profile.animations;
        // Only the sprite's own profile sets the draw offset; a replacement is drawn with the
        // offset already there.
        m_position.drawOffset = VXGeoVector2D(profile.drawOffset.x, profile.drawOffset.y);
    }
    const u16 w = static_cast<u16>(profile.maxFrameSize.x);
    const u16 h = static_cast<u16>(profile.maxFrameSize.y);
    // Without setSize the size only grows, so that it covers the own and the replacement frames
    // alike: 40x60 followed by 30x80 gives 40x80.
    m_frameWidth = setSize ? w : std::max(m_frameWidth, w);
    m_frameHeight = setSize ? h : std::max(m_frameHeight, h);
}

void TFSprite::SetScriptProfile(u32 folderMode, const std::string& fileName, const std::string& profileName,
                                u8 asReplacement)
{
    TFSpriteProfile profile;
    TFSpriteScriptor::Instance()->GetProfile(profile, folderMode, fileName, profileName);
    if (asReplacement)
        m_replacementName = profileName;
    else
        m_spriteName = profileName;
    AttachProfile(profile, asReplacement != 0, false);
    if (folderMode == TFSpriteScriptor::kCharactersWithBlip)
    {
        // The sprite keeps its own profile but starts out showing the blip. The toggle flips the
        // state and does not set it, so this relies on the replacement being inactive beforehand.
        SetScriptProfile(TFSpriteScriptor::kCharacters, "blip00", "Blip 00", 1);
        ToggleReplacement();
    }
}

void TFSprite::LoadFromLevelRecord(VXFile& file, u32 folderMode)
{
    // The order is fixed twice over: the profile names precede the placement in the record, and
    // ReadPlacement adds the draw offset that the profile brings.
    LoadProfileFromRecord(file, folderMode);
    ReadPlacement(file, folderMode);
}

void TFSprite::LoadProfileFromRecord(VXFile& file, u32 folderMode)
{
    std::string fileName;
    std::string profileName;
    if (!SerializeString(file, fileName) || !SerializeString(file, profileName))
        ReportError(1, kSource, __LINE__, "Unable to read the sprite profile of a level record");
    m_spriteName = fileName;
    TFSpriteProfile profile;
    TFSpriteScriptor::Instance()->GetProfile(profile, folderMode, fileName, profileName);
    AttachProfile(profile, false, true);
}

void TFSprite::ReadPlacement(VXFile& file, u32)
{
    i16 x = 0;
    i16 y = 0;
    u16 height = 0;
    if (file.Serialize(&x, 2) != VXFILE_OK || file.Serialize(&y, 2) != VXFILE_OK ||
        file.Serialize(&height, 2) != VXFILE_OK)
        ReportError(1, kSource, __LINE__, "Unable to read the sprite placement of a level record");
    const VXGeoVector2D& offset = m_position.drawOffset;
    // World y is map y plus height. A record of x 100, y 200, height 30 with a zero offset gives
    // the world point (100, 230, 30); subtracting z from y leads back to the map point.
    m_position.SetWorldPoint(VXGeoVector3D(x + offset.x, y + offset.y + height, height));
    m_position.Validate();
    // The depth is taken from the world point's y, so this has to follow the placement.
    SetDepthNextTo(nullptr, 0);
}

// Shares the other sprite's tables by pointer and copies no sequences, so they must live as long
// as this sprite plays them. The play position, the replaced animation pairs and the active state
// of the replacement are not taken over.
void TFSprite::CopyProfile(const TFSprite& other)
{
    m_sequences = other.m_sequences;
    m_animations = other.m_animations;
    m_replacementSequences = other.m_replacementSequences;
    m_replacementAnimations = other.m_replacementAnimations;
    m_spriteName = other.m_spriteName;
    m_frameWidth = other.m_frameWidth;
    m_frameHeight = other.m_frameHeight;
    m_position.drawOffset = other.m_position.drawOffset;
    m_position.footprint = other.m_position.footprint;
    m_ownsTables = 0;
}

void TFSprite::CreateSequenceTable(u16 count)
{
    // This frees a table the sprite made earlier, so a sprite that took the old pointer through
    // CopyProfile must not go on using it.
    m_ownedTable = std::make_unique<TFSpriteSequenceTable>(count);
    m_sequences = m_ownedTable.get();
    m_ownsTables = 1;
    // FillSequence only enlarges the size, so it has to start from zero for the new table.
    m_frameWidth = 0;
    m_frameHeight = 0;
}

// Fills one sequence with consecutive frame ids: firstFrame 500 and count 3 give 500, 501 and 502,
// all with the same duration and stride. An index outside the table is ignored. Hot spots may be
// fewer than the frames; the rest get a default point.
void TFSprite::FillSequence(u16 index, u32 firstFrame, u16 count, u16 duration, u16 stride,
                            const std::vector<VXGeoPoint2D>& hotSpots)
{
    if (!m_sequences || index >= m_sequences->size())
        return;
    TFSpriteSequence& s = (*m_sequences)[index];
    // Clearing first matters because the loop appends; a second fill of the same index would
    // otherwise lengthen the sequence.
    s = TFSpriteSequence{};
    for (u16 i = 0; i < count; ++i)
    {
        const u32 id = firstFrame + i;
        // The per-frame lists must keep equal lengths, because FrameValue checks an index against
        // the frame count alone before reading from whichever list it was given.
        s.frameIds.push_back(id);
        s.durations.push_back(duration);
        s.strides.push_back(stride);
        s.hotSpots.push_back(i < hotSpots.size() ? hotSpots[i] : VXGeoPoint2D());
        s.events.push_back(0);
        if (m_frameHolder)
        {
            m_frameWidth = std::max(m_frameWidth, m_frameHolder->GetFrameWidth(id));
            m_frameHeight = std::max(m_frameHeight, m_frameHolder->GetFrameHeight(id));
        }
    }
}

void TFSprite::BuildFrameSequence(u32 firstFrame, u16 count, u16 duration, u16 stride,
                                  const std::vector<VXGeoPoint2D>& hotSpots)
{
    CreateSequenceTable(1);
    FillSequence(0, firstFrame, count, duration, stride, hotSpots);
}

// --- Replacement ------------------------------------------------------------------------------

void TFSprite::AddReplacement(u32 replaced, u32 replacing)
{
    // m_replaced and m_replacing are parallel lists: the same index holds an animation and its
    // substitute. A known animation only gets a new substitute, so it is listed once.
    auto at = std::find(m_replaced.begin(), m_replaced.end(), replaced);
    if (at != m_replaced.end())
    {
        m_replacing[size_t(at - m_replaced.begin())] = replacing;
        return;
    }
    // With 5 replaced by 9, adding 9 replaced by 12 changes the pair to 5 and 12. No pair is made
    // for 9 itself, so a direct request for 9 still plays 9.
    at = std::find(m_replacing.begin(), m_replacing.end(), replaced);
    if (at != m_replacing.end())
    {
        *at = replacing; // a chain: what replaced the first now becomes the new one
        return;
    }
    m_replaced.push_back(replaced);
    m_replacing.push_back(replacing);
}

void TFSprite::RemoveReplacement(u32 replaced)
{
    auto at = std::find(m_replaced.begin(), m_replaced.end(), replaced);
    if (at == m_replaced.end())
        return;
    // The substitute goes first, because its index is worked out from `at`, which the erase on
    // m_replaced makes invalid.
    m_replacing.erase(m_replacing.begin() + (at - m_replaced.begin()));
    m_replaced.erase(at);
}

// Swaps the visible tables in the middle of play. The animation number carries over, but the
// sequence index belongs to one table only and is looked up again. When the other table lacks the
// animation, the sequence index stays as it was.
void TFSprite::ToggleReplacement()
{
    m_replacementActive = m_replacementActive ? 0 : 1;
    const TFAnimationTable* animations = GetAnimationTable();
    if (m_animation >= kAnimationCount || !animations || (*animations)[m_animation] == kNoAnimation)
        return;
    m_sequence = DirectionalSequence((*animations)[m_animation], m_animation);
    const TFSpriteSequence* s = Current();
    // The other table's sequence may be shorter; the tick is kept even when the frame goes back to
    // 0.
    if (s && m_frame >= s->GetFrameCount())
        m_frame = 0;
}

// Looks up one step only; chains were already folded together by AddReplacement.
u32 TFSprite::MapReplacement(u32 animation) const
{
    auto at = std::find(m_replaced.begin(), m_replaced.end(), animation);
    return at == m_replaced.end() ? animation : m_replacing[size_t(at - m_replaced.begin())];
}

// --- Tables -----------------------------------------------------------------------------------

TFSpriteSequenceTable* TFSprite::GetSequenceTable() const
{
    return m_replacementActive ? m_replacementSequences : m_sequences;
}

TFAnimationTable* TFSprite::GetAnimationTable() const
{
    return m_replacementActive ? m_replacementAnimations : m_animations;
}

// Returns null for a missing table or an index beyond its end. The pointer refers into the table
// and is good only until that table is replaced or freed.
const TFSpriteSequence* TFSprite::SequenceAt(u16 s) const
{
    const TFSpriteSequenceTable* table = GetSequenceTable();
    return table && s < table->size() ? &(*table)[s] : nullptr;
}

const TFSpriteSequence* TFSprite::Current() const
{
    return SequenceAt(m_sequence);
}

// Sequences of one animation lie side by side, one per direction. Entry 40 with direction 3 tries
// 43 and takes it only if that sequence carries the same animation number; otherwise the animation
// has fewer directions and 40 itself is used.
u16 TFSprite::DirectionalSequence(u16 entry, u32 animation) const
{
    const TFSpriteSequenceTable* table = GetSequenceTable();
    const u32 wanted = u32(entry) + m_position.direction;
    if (table && wanted < table->size() && (*table)[wanted].animation == animation)
        return static_cast<u16>(wanted);
    return entry;
}

u16 TFSprite::Duration(u16 f) const
{
    const TFSpriteSequence* s = Current();
    return s && f < s->durations.size() ? s->durations[f] : 0;
}

// --- Play rules -------------------------------------------------------------------------------

void TFSprite::Advance(u16 k)
{
    const u16 duration = Duration(m_frame);
    ++m_tick;
    if (m_tick > duration)
    {
        m_frame = static_cast<u16>(m_frame + k);
        m_tick = 0;
    }
}

// Moves the play position by one step under the given mode and returns true when a cycle has
// ended. Modes that loop, hold or freeze return false throughout, so their callers see no cycle
// end.
bool TFSprite::StepAnimation(u32 mode)
{
    if (TFSpriteLevel::AnimationPaused())
        return false;
    const TFSpriteSequence* s = Current();
    const i32 count = s ? s->GetFrameCount() : 0;
    const u16 key = s ? s->keyFrame : 0;
    auto wrap = [&]
    {
        if (m_frame >= count)
            m_frame = 0;
    };
    // The end is reported on the last tick of the last frame, before the wrap: with 4 frames of
    // duration 2 that is frame 3, tick 2. A frame of duration 0 has no later tick and counts as
    // soon as it is reached.
    auto endOfLoop = [&] { return m_frame == count - 1 && (m_tick == Duration(m_frame) || Duration(m_frame) == 0); };
    switch (mode)
    {
    case PlayCycle:
    case PlayCycleFromKey:
        Advance(1);
        wrap();
        return endOfLoop();
    case PlayLoop:
        Advance(1);
        wrap();
        return false;
    // Ignores durations and, unlike PlayCycle, reports the end on the step that has already gone
    // back to frame 0.
    case PlayFramePerStep:
        ++m_frame;
        m_tick = 0;
        if (m_frame >= count)
        {
            m_frame = 0;
            return true;
        }
        return false;
    case PlayDoubleSpeed:
        Advance(2);
        wrap();
        // Going by twos, a sequence of 6 shows frames 0, 2 and 4, so the end is looked for on
        // count - 2.
        return m_frame == count - 2 && m_tick == Duration(m_frame);
    case PlayLoopSeldom:
    case PlayLoopSometimes:
        // The roll takes place only at tick 0 of frame 0. Once it succeeds, the tick or the frame
        // is no longer zero and the cycle runs through without further rolls.
        if (static_cast<u16>(m_tick + m_frame) == 0 && !Chance(mode == PlayLoopSeldom ? 131 : 327))
            return false;
        Advance(1);
        wrap();
        return false;
    case PlaySpin:
        if (m_frame == key)
        {
            ++m_tick;
            // Turns the sprite by two of 16 directions per step while the key frame holds; adding
            // 14 modulo 16 is subtracting 2 without going below zero. Entered at tick 0, the eight
            // turns add up to a full circle and end in the first direction. PlayAnimation picks
            // the sequence before stepping, so a turn shows on the next call.
            if (m_tick <= 8)
                m_position.direction = m_position.targetDirection = static_cast<u16>((m_position.direction + 14) % 16);
            else
            {
                ++m_frame;
                m_tick = 0;
            }
        }
        else
            Advance(1);
        wrap();
        return m_frame == count - 1 && m_tick == Duration(m_frame);
    case PlayHoldLast:
        if (i32(m_frame) < count - 1)
            Advance(1);
        return false;
    case PlayHoldBeforeLast:
        if (i32(m_frame) < count - 2)
            Advance(1);
        return false;
    case PlayFirstFrame:
        m_frame = 0;
        return false;
    case PlayLastFrame:
        m_frame = static_cast<u16>(count - 1);
        return false;
    // Runs from the last frame down to 0 and then jumps back to the last. The cycle ends on the
    // last tick of frame 0; RestartAnimation puts this mode on the last frame to begin with.
    case PlayReverse:
        ++m_tick;
        if (m_tick > Duration(m_frame))
        {
            m_tick = 0;
            m_frame = m_frame == 0 ? static_cast<u16>(count - 1) : static_cast<u16>(m_frame - 1);
        }
        return m_frame == 0 && (m_tick == Duration(0) || Duration(m_frame) == 0);
    case PlayDoubleSpeedHold:
        if (i32(m_frame) < count - 2)
            Advance(2);
        return false;
    default: // 10: frozen
        return false;
    }
}

// Does nothing when the animation is already the current one, so that calling it at each step does
// not rewind. A new order for the same animation therefore goes on from the current frame.
// PlayAnimation must have set m_sequence beforehand, as the last-frame modes read the current
// sequence.
bool TFSprite::RestartAnimation(u32 animation, u32 mode)
{
    if (animation == m_animation)
        return false;
    m_animation = animation;
    m_tick = kNotBegun;
    switch (mode)
    {
    case PlayCycleFromKey:
    {
        const TFAnimationTable* animations = GetAnimationTable();
        const TFSpriteSequence* first =
            animations && animation < kAnimationCount ? SequenceAt((*animations)[animation]) : nullptr;
        m_frame = first ? first->keyFrame : 0;
        break;
    }
    // Frozen play does not advance the tick, so it gets a real one at once in place of kNotBegun.
    case PlayFrozen:
        m_frame = 0;
        m_tick = 0;
        break;
    case PlayLastFrame:
    case PlayReverse:
    {
        const TFSpriteSequence* s = Current();
        m_frame = static_cast<u16>((s ? s->GetFrameCount() : 0) - 1);
        break;
    }
    default:
        m_frame = 0;
        break;
    }
    m_position.spriteVector3D = VXGeoVector3D(); // the per-step displacement
    return true;
}

// Works out the frame and tick at which an order counts as finished, normally tick 0 of the key
// frame. It reads the animation's first sequence and not the directional one, and PlayAnimation
// calls it only for a new order serial.
void TFSprite::ComputeFinishPoint(u32 animation)
{
    const TFAnimationTable* animations = GetAnimationTable();
    const TFSpriteSequence* first =
        animations && animation < kAnimationCount ? SequenceAt((*animations)[animation]) : nullptr;
    if (!first)
        return;
    const u16 k = first->keyFrame;
    const u16 n = first->GetFrameCount();
    auto duration = [&](u16 f) { return f < n ? first->durations[f] : u16(0); };
    m_finishFrame = k;
    m_finishTick = 0;
    // The special cases: key frame 0 would match right at the start, so the finish moves to tick
    // 1, or to frame 1 if frame 0 has no duration. A key on the last frame moves to the last tick
    // of the frame before it: with 6 frames of duration 3 and key 5 the finish is frame 4, tick 3.
    if (n == 1 && duration(0) <= 1)
    {
        m_finishFrame = kUnreachableFrame;
        m_finishTick = kUnreachableTick;
    }
    else if (k == 0)
    {
        if (duration(0) == 0)
            m_finishFrame = 1;
        else
            m_finishTick = 1;
    }
    else if (k + 1 >= n)
    {
        if (k > 1)
        {
            m_finishFrame = static_cast<u16>(n - 2);
            m_finishTick = duration(static_cast<u16>(n - 2));
        }
        else
            m_finishFrame = 65535;
    }
}

// Looks the animation up and reports an error if it is absent or its first sequence is empty.
// `entry` is written in either case, as kNoAnimation when there is none.
bool TFSprite::CheckedAnimation(u32 animation, u16& entry)
{
    const TFAnimationTable* animations = GetAnimationTable();
    entry = animations && animation < kAnimationCount ? (*animations)[animation] : kNoAnimation;
    if (entry == kNoAnimation)
    {
        ReportError(1, kSource, __LINE__, "Trying to play non-existing animation %i of sprite %s",
                    static_cast<i32>(static_cast<u16>(animation)), m_spriteName.c_str());
        return false;
    }
    const TFSpriteSequence* s = SequenceAt(entry);
    if (!s || s->GetFrameCount() == 0)
    {
        ReportError(0, kSource, __LINE__, "Animation %u of sprite %s has no frames", animation, m_spriteName.c_str());
        return false;
    }
    return true;
}

// One step of an order. A serial that differs from the stored one marks a new order, which sets
// the position without stepping; the same serial or a null pointer goes on with the running
// animation. The end of a cycle outranks a finish reached in the same step, and a finish outranks
// the start.
TFSpritePlayResult TFSprite::PlayAnimation(const u32* orderSerial, u32 animation, u32 mode, u8 startFrozen)
{
    if (TFSpriteLevel::AnimationPaused())
        return TF_PLAY_RUNNING;
    animation = MapReplacement(animation);
    u16 entry = 0;
    if (!CheckedAnimation(animation, entry))
        return TF_PLAY_ERROR;
    m_sequence = DirectionalSequence(entry, animation);
    // CheckedAnimation looked at the first sequence only; the one for the current direction may
    // still be empty.
    if (Current()->GetFrameCount() == 0)
        return TF_PLAY_ERROR;

    TFSpritePlayResult result = TF_PLAY_RUNNING;
    bool ended = false;
    if (orderSerial && *orderSerial != m_orderSerial)
    {
        m_orderSerial = *orderSerial;
        result = TF_PLAY_STARTED;
        ComputeFinishPoint(animation);
        // Holding leaves m_animation alone, so if the animation is a different one, the next call
        // with this serial restarts it and then steps.
        if (startFrozen)
            HoldFrame(0);
        else
            RestartAnimation(animation, mode);
    }
    else
    {
        RestartAnimation(animation, mode);
        ended = StepAnimation(mode);
    }
    if (m_frame == m_finishFrame && m_tick == m_finishTick)
        result = TF_PLAY_FINISHED;
    if (ended)
    {
        // Pages out the frames of the sequence that is current now, so m_sequence must not change
        // before this.
        ReleaseSequenceFrames();
        return TF_PLAY_CYCLE_ENDED;
    }
    return result;
}

// Steps the current sequence without looking up an animation, an order or a replacement. It
// reports the finish at tick 0 of the key frame and does not use the finish point computed for
// orders.
TFSpritePlayResult TFSprite::Animate(u32 mode)
{
    if (TFSpriteLevel::AnimationPaused())
        return TF_PLAY_RUNNING;
    const TFSpriteSequence* s = Current();
    if (!s || s->GetFrameCount() == 0)
        return TF_PLAY_ERROR;
    const bool ended = StepAnimation(mode);
    if (ended)
        return TF_PLAY_CYCLE_ENDED;
    return m_tick == 0 && m_frame == s->keyFrame ? TF_PLAY_FINISHED : TF_PLAY_RUNNING;
}

TFSpritePlayResult TFSprite::AnimateScaled(float factor, u32 mode)
{
    if (TFSpriteLevel::AnimationPaused())
        return TF_PLAY_RUNNING;
    const TFSpriteSequence* s = Current();
    if (!s || s->GetFrameCount() == 0)
        return TF_PLAY_ERROR;
    bool ended = false;
    // Only these two modes move; for others the call just reports the present position.
    if (mode == 0 || mode == 6)
    {
        const u16 count = s->GetFrameCount();
        // The product is cut to a whole number: duration 5 at factor 1.5 gives 7, so the frame
        // lasts 8 steps.
        auto scaled = [&](u16 f) { return static_cast<u32>(static_cast<float>(Duration(f)) * factor); };
        ++m_tick;
        if (m_tick > scaled(m_frame))
        {
            ++m_frame;
            m_tick = 0;
        }
        if (m_frame >= count)
            m_frame = 0;
        ended = m_frame == count - 1 && (m_tick == scaled(m_frame) || Duration(m_frame) == 0);
    }
    if (ended)
    {
        ReleaseSequenceFrames();
        return TF_PLAY_CYCLE_ENDED;
    }
    return m_tick == 0 && m_frame == s->keyFrame ? TF_PLAY_FINISHED : TF_PLAY_RUNNING;
}

// Plans the movement that goes with an animation: picks a reachable target, finds its floor height
// and spreads the way over the animation's steps. PlayAnimationAndMove then uses the velocity,
// target, layer and sector stored here.
void TFSprite::ClampAnimationDisplacement(u32 animation, const TFMapLocation& start,
                                          const VXGeoVector2D* displacement, const VXGeoBoundingBox2D& footprint,
                                          u32)
{
    const VXGeoVector3D from = m_position.worldPoint;
    const VXGeoPoint2D origin(start.x, start.y);
    VXGeoPoint2D target = origin;
    if (displacement)
    {
        // Whether the way is free decides which share is tried next; a free point is taken only
        // when it stays in the start's motion area.
        auto free = [&](float part)
        {
            const VXGeoPoint2D p(origin.x + displacement->x * part, origin.y + displacement->y * part);
            const bool clear =
                !TFSpriteLevel::canMoveStraight || TFSpriteLevel::canMoveStraight(origin, p, start.layer, footprint);
            if (clear && (!start.sector || start.sector->polygon.IsPointInside(p)))
                target = p;
            return clear;
        };
        // Tries the full way, then the half, then three quarters or one quarter. Each accepted
        // point overwrites the target, so the farther one wins: for 80 units with the full way
        // blocked, 40 is taken and 60 replaces it if free. If none is accepted, the target remains
        // the start.
        if (!free(1.0f))
        {
            if (free(0.5f))
                free(0.75f);
            else
                free(0.25f);
        }
    }
    auto* area = dynamic_cast<TFSectorMotionArea*>(start.sector);
    TFSightObstacle* floor = area ? area->GetFloorAt(target) : nullptr;
    // A plane parallel to the view (b = 1) gives no height: it counts as no floor.
    const float z = TFPositionInterface::FloorHeight(floor ? &floor->topPlane : nullptr, target.x, target.y);
    const VXGeoVector3D destination(target.x, target.y + z, z);
    m_position.SetCarrier(floor);

    // The last frame is left out because PlayAnimationAndMove stops the movement when it begins.
    // Durations 3, 3 and 5 give 1 + 4 + 4 = 9 steps, so 90 units are covered at 10 per step.
    u32 ticks = 1;
    if (const TFSpriteSequence* first = FirstSequenceOf(animation))
        for (u16 f = 0; f + 1 < first->GetFrameCount(); ++f)
            ticks += first->durations[f] + 1U;
    m_position.velocity = VXGeoVector3D((destination.x - from.x) / float(ticks), (destination.y - from.y) / float(ticks),
                                        (destination.z - from.z) / float(ticks));
    // The displacement target: world point, layer and the start's motion area.
    m_position.spritePoint3D = destination;
    m_position.field32 = start.layer;
    m_position.secondSector = start.sector;
}

TFSpritePlayResult TFSprite::PlayAnimationAndMove(const u32* orderSerial, u32 animation, u32 mode, u32,
                                                  u8 startFrozen)
{
    const TFSpritePlayResult result = PlayAnimation(orderSerial, animation, mode, startFrozen);
    const TFSpriteSequence* s = Current();
    if (s && m_tick == 0 && m_frame + 1 == s->GetFrameCount())
        m_position.velocity = VXGeoVector3D(); // the last frame has begun
    // The velocity is cleared above before it is added here, so the step that begins the last
    // frame no longer moves the sprite.
    VXGeoVector3D& p = m_position.worldPoint;
    p = VXGeoVector3D(p.x + m_position.velocity.x, p.y + m_position.velocity.y, p.z + m_position.velocity.z);
    m_position.positionFlags = TFPositionInterface::kWorldValid;
    m_position.Validate();
    SetDepthNextTo(nullptr, 0);
    if (result == TF_PLAY_STARTED)
    {
        // A displacement ignores obstacles.
        m_position.hasNextPoint = 0;
        m_position.antiCollision = 0;
        m_position.extracting = 0;
    }
    else if (result == TF_PLAY_CYCLE_ENDED)
    {
        // At the end of the cycle the sprite takes on the stored layer and is set exactly on the
        // stored target, which removes what rounding the velocity left over.
        ReleaseSequenceFrames();
        m_position.antiCollision = 1;
        m_position.layer = m_position.field32;
        auto* area = dynamic_cast<TFSectorMotionArea*>(m_position.secondSector);
        const VXGeoVector3D target = m_position.spritePoint3D;
        // The floor is looked up in map coordinates, so the height that was added to y is taken
        // off again.
        m_position.SetCarrier(area ? area->GetFloorAt(VXGeoPoint2D(target.x, target.y - target.z)) : nullptr);
        m_position.worldPoint = target;
        m_position.positionFlags = TFPositionInterface::kWorldValid;
        m_position.velocity = VXGeoVector3D();
        m_position.Validate();
        SetDepthNextTo(nullptr, 0);
    }
    return result;
}

// Sets an animation directly, without replacement mapping, order serial or finish point. The
// offset is dropped if it leads past the table. When the animation is absent, the sequence stays
// but the animation number, frame and tick are still reset.
u32 TFSprite::SetAnimation(u32 animation, u16 sequenceOffset)
{
    const TFAnimationTable* animations = GetAnimationTable();
    if (animations && animation < kAnimationCount && (*animations)[animation] != kNoAnimation)
    {
        const u32 wanted = u32((*animations)[animation]) + sequenceOffset;
        const TFSpriteSequenceTable* table = GetSequenceTable();
        m_sequence = static_cast<u16>(wanted < table->size() ? wanted : (*animations)[animation]);
    }
    m_animation = animation;
    m_frame = 0;
    m_tick = 0;
    return 1;
}

// Stops on the first or last frame of the current sequence, with the tick marked as not begun.
bool TFSprite::HoldFrame(u8 atLast)
{
    const TFSpriteSequence* s = Current();
    m_frame = atLast && s && s->GetFrameCount() > 0 ? static_cast<u16>(s->GetFrameCount() - 1) : 0;
    m_tick = kNotBegun;
    return true;
}

// Takes the values unchecked and leaves m_animation as it is, so the caller has to supply a
// sequence of the table now in use.
void TFSprite::SetPlayPosition(u16 sequence, u16 frame, u16 tick)
{
    m_sequence = sequence;
    m_frame = frame;
    m_tick = tick;
}

// --- Queries ----------------------------------------------------------------------------------

bool TFSprite::IsAnimationFinished(const u32* orderSerial, u32) const
{
    // The stored finish point belongs to the order played last, so it says nothing about another
    // serial.
    if (orderSerial && *orderSerial != m_orderSerial)
        return false;
    return m_frame == m_finishFrame && m_tick == m_finishTick;
}

// Returns 65535 once the finish point has been passed. Otherwise it adds what is left of the
// current frame, the durations of the frames between and the finish tick: at frame 1, tick 1, with
// durations of 3 and the finish at frame 4, tick 3, that is 2 + 3 + 3 + 3 = 11.
u16 TFSprite::GetTicksToFinish() const
{
    if (m_frame == m_finishFrame)
        return m_tick > m_finishTick ? 65535 : static_cast<u16>(m_finishTick - m_tick);
    if (m_frame > m_finishFrame)
        return 65535;
    u32 ticks = u32(Duration(m_frame)) - m_tick;
    for (u16 f = static_cast<u16>(m_frame + 1); f < m_finishFrame; ++f)
        ticks += Duration(f);
    return static_cast<u16>(ticks + m_finishTick);
}

// Reads one per-frame list chosen by member pointer; an unknown sequence or frame yields the
// type's default value, such as 0.
template <class T>
T TFSprite::FrameValue(u16 s, u16 f, std::vector<T> TFSpriteSequence::*field) const
{
    const TFSpriteSequence* q = SequenceAt(s);
    return q && f < q->GetFrameCount() ? (q->*field)[f] : T();
}

const TFSpriteSequence* TFSprite::FirstSequenceOf(u32 animation) const
{
    const TFAnimationTable* animations = GetAnimationTable();
    const TFSpriteSequenceTable* table = GetSequenceTable();
    if (!animations || !table || animation >= kAnimationCount || (*animations)[animation] >= table->size())
        return nullptr;
    return &(*table)[(*animations)[animation]];
}

// Adds the bare durations up to and including the key frame, whereas GetSequenceLength covers the
// whole sequence and counts the extra step of each frame. Durations 3, 3 and 5 with key 1 give 6
// here and 4 + 4 + 6 = 14 there.
u32 TFSprite::GetAnimationDuration(u32 animation) const
{
    const TFSpriteSequence* s = FirstSequenceOf(animation);
    u32 total = 0;
    if (s)
        for (u32 f = 0; f <= s->keyFrame && f < s->GetFrameCount(); ++f)
            total += s->durations[f];
    return total;
}

u32 TFSprite::GetSequenceLength(u32 animation) const
{
    const TFSpriteSequence* s = FirstSequenceOf(animation);
    u32 total = 0;
    if (s)
        for (u16 d : s->durations)
            total += d + 1U;
    return total;
}

u16 TFSprite::GetAnimationAttribute(u32 animation) const
{
    const TFSpriteSequence* s = FirstSequenceOf(animation);
    return s ? s->totalStride : 0;
}

u16 TFSprite::GetKeyFrame(u16 s) const
{
    const TFSpriteSequence* q = SequenceAt(s);
    return q ? q->keyFrame : 0;
}

u16 TFSprite::GetFrameCount(u16 s) const
{
    const TFSpriteSequence* q = SequenceAt(s);
    return q ? q->GetFrameCount() : 0;
}

VXGeoPoint2D TFSprite::GetSequenceData(u16 s) const
{
    const TFSpriteSequence* q = SequenceAt(s);
    return q ? q->anchor : VXGeoPoint2D();
}

u32 TFSprite::GetFrameIdAt(u16 s, u16 f) const
{
    return FrameValue(s, f, &TFSpriteSequence::frameIds);
}

u16 TFSprite::GetFrameDuration(u16 s, u16 f) const
{
    return FrameValue(s, f, &TFSpriteSequence::durations);
}

u16 TFSprite::GetFrameStride(u16 s, u16 f) const
{
    return FrameValue(s, f, &TFSpriteSequence::strides);
}

u16 TFSprite::GetFrameEvent(u16 s, u16 f) const
{
    return FrameValue(s, f, &TFSpriteSequence::events);
}

VXGeoPoint2D TFSprite::GetFrameHotSpot(u16 s, u16 f) const
{
    return FrameValue(s, f, &TFSpriteSequence::hotSpots);
}

u16 TFSprite::GetFrameWidthAt(u16 s, u16 f) const
{
    return m_frameHolder ? m_frameHolder->GetFrameWidth(GetFrameIdAt(s, f)) : 0;
}

u16 TFSprite::GetFrameHeightAt(u16 s, u16 f) const
{
    return m_frameHolder ? m_frameHolder->GetFrameHeight(GetFrameIdAt(s, f)) : 0;
}

const TFFrameDictionary* TFSprite::GetCurrentDictionary() const
{
    return m_frameHolder ? m_frameHolder->GetDictionary(GetFrameIdAt(m_sequence, m_frame)) : nullptr;
}

bool TFSprite::IsOnePixelFrame() const
{
    return GetCurrentFrameWidth() == 1 && GetCurrentFrameHeight() == 1;
}

float TFSprite::GetSequenceValue() const
{
    const TFSpriteSequence* s = Current();
    return s ? s->speed : 0.0f;
}

// Measures the current sequence only, while m_frameWidth covers what the profiles or filled
// sequences brought in.
u16 TFSprite::GetMaxFrameWidth() const
{
    u16 w = 0;
    for (u16 f = 0; f < GetFrameCount(m_sequence); ++f)
        w = std::max(w, GetFrameWidthAt(m_sequence, f));
    return w;
}

u16 TFSprite::GetMaxFrameHeight() const
{
    u16 h = 0;
    for (u16 f = 0; f < GetFrameCount(m_sequence); ++f)
        h = std::max(h, GetFrameHeightAt(m_sequence, f));
    return h;
}

VXGeoPoint2D TFSprite::GetAnchorPoint() const
{
    const VXGeoPoint2D anchor = GetSequenceData(m_sequence);
    return VXGeoPoint2D(m_position.drawOrigin.x + anchor.x, m_position.drawOrigin.y + anchor.y);
}

// Encloses all frames of the table now in use, with each hot spot as the frame's top-left corner.
// Without a table or frame holder the box is returned as constructed.
VXGeoBoundingBox2D TFSprite::GetProfileBox() const
{
    VXGeoBoundingBox2D box;
    const TFSpriteSequenceTable* table = GetSequenceTable();
    if (!table || !m_frameHolder)
        return box;
    for (const TFSpriteSequence& s : *table)
        for (u16 f = 0; f < s.GetFrameCount(); ++f)
        {
            const VXGeoPoint2D hot = s.hotSpots[f];
            box.AddPoint(hot);
            box.AddPoint(VXGeoPoint2D(hot.x + m_frameHolder->GetFrameWidth(s.frameIds[f]),
                                      hot.y + m_frameHolder->GetFrameHeight(s.frameIds[f])));
        }
    return box;
}

// Hands out a frame's event once: only tick 0 counts, and m_lastEvent blocks a repeat while the
// sprite stays there. A later tick clears it, so the same event can come again in the next frame
// or cycle. Frames of duration 0 follow each other at tick 0, so equal events on neighbours are
// reported once.
u16 TFSprite::TakeFrameEvent()
{
    if (m_tick != 0)
    {
        m_lastEvent = 0;
        return 0;
    }
    const u16 event = GetFrameEvent(m_sequence, m_frame);
    if (event == m_lastEvent)
        return 0;
    m_lastEvent = event;
    return event;
}

// There is a single slot, so a second save overwrites the first. The order serial and finish point
// are not part of it.
void TFSprite::SaveAnimationState()
{
    m_savedSequence = m_sequence;
    m_savedFrame = m_frame;
    m_savedTick = m_tick;
    m_savedAnimation = m_animation;
}

void TFSprite::RestoreAnimationState()
{
    m_sequence = m_savedSequence;
    m_frame = m_savedFrame;
    m_tick = m_savedTick;
    m_animation = m_savedAnimation;
}

void TFSprite::PageInSequenceFrames()
{
    const TFSpriteSequence* s = Current();
    if (s && m_frameHolder)
        for (u32 id : s->frameIds)
            m_frameHolder->PageIn(id);
}

void TFSprite::ReleaseSequenceFrames()
{
    const TFSpriteSequence* s = Current();
    if (s && m_frameHolder)
        for (u32 id : s->frameIds)
            m_frameHolder->PageOut(id);
}

// Copies the other sprite's depth at this moment and shifts it slightly, so it must be called
// again when that sprite moves. Next to depth 230, behind gives 229.999 and in front 230.001.
void TFSprite::SetDepthNextTo(const TFSprite* other, u8 behind)
{
    if (!other)
        m_depth = m_position.worldPoint.y;
    else
        m_depth = other->m_depth + (behind ? -0.001f : 0.001f);
}

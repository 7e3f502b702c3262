/*
 * Runs a list of owned elements level by level, and saves or loads it. Launch enters
 * StartNextLevel, which moves nextIndex past one level and adds its elements to levelRemaining.
 * ElementDone takes one off, and the call that reaches zero starts the next level. Serialize walks
 * the same fields in both directions and rebuilds the elements from their kind tags when reading.
 */
#include "game/script/TFSequence.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"
#include "game/campaign/TFSaveFields.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementDamage.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/script/TFSequenceManager.h"
#include "game/script/TFSequenceReferences.h"

namespace
{
// Smallest saved element: tag, signature and the base record with its empty order list.
constexpr u32 kMinElementBytes = 1 + 16 + 4 + 4 + 2 + 4 + 4 + 4 + 4 + 1 + 4 + 4;

// An unknown tag gives null, which Serialize turns into a refused load.
std::unique_ptr<TFSequenceElement> CreateByTag(u8 tag)
{
    switch (tag)
    {
    case ElementKindBase:
        return std::make_unique<TFSequenceElement>();
    case ElementKindDamage:
        return std::make_unique<TFSequenceElementDamage>();
    case ElementKindGeneric:
        return std::make_unique<TFSequenceElementGeneric>();
    case ElementKindTarget:
        return std::make_unique<TFSequenceElementTarget>();
    case ElementKindMovement:
        return std::make_unique<TFSequenceElementMovement>();
    default:
        return nullptr;
    }
}
} // namespace

// Returned by reference so that the constructor can advance the counter and SerializeStaticStuff
// can overwrite it on load.
u32& TFSequence::NextId()
{
    static u32 next = 1;
    return next;
}

TFSequence::TFSequence() : id(NextId()++)
{
}

std::unique_ptr<TFSequence> TFSequence::CreateForLoad()
{
    // The tagged constructor is private, so make_unique cannot reach it. The id stays 0 until
    // Serialize reads the saved one.
    return std::unique_ptr<TFSequence>(new TFSequence(LoadTag{}));
}

TFSequence::~TFSequence()
{
    for (TFSequenceElement* element : elements)
        delete element;
}

bool TFSequence::Launch()
{
    launched = 1;
    if (nextIndex >= elements.size())
        return false;
    StartNextLevel();
    return true;
}

void TFSequence::StartNextLevel()
{
    if (nextIndex >= elements.size())
        return;
    currentLevel = elements[nextIndex]->level;
    const size_t first = nextIndex;
    // The whole level is counted before any element starts, so an ElementDone arriving during the
    // start loop cannot reach zero early. With levels 1, 1, 2 and nextIndex 0, this ends with
    // nextIndex 2 and levelRemaining 2.
    while (nextIndex < elements.size() && elements[nextIndex]->level == currentLevel)
    {
        ++nextIndex;
        ++levelRemaining;
    }
    // A fixed end keeps the loop within this level even if nextIndex moves on while elements
    // start.
    const size_t end = nextIndex;
    TFSequenceManager* manager = TFSequenceManager::GetInstance();
    for (size_t i = first; i < end; ++i)
    {
        TFSequenceElement* element = elements[i];
        if (element->state == ElementStateCancelled)
            continue;
        if (element->priority == 9)
            element->Start();
        else if (manager)
            manager->StartOrQueue(element);
    }
}

void TFSequence::ElementDone()
{
    // Without this check the unsigned counter would wrap from 0 to 65535.
    if (levelRemaining == 0)
        return;
    if (--levelRemaining == 0)
        StartNextLevel();
}

bool TFSequence::IsFinished() const
{
    if (elements.empty())
        return true;
    if (runningCount != 0)
        return false;
    for (const TFSequenceElement* element : elements)
        if (element->state == ElementStateRunning || element->state == ElementStateNew ||
            element->state == ElementStateQueued)
            return false;
    return true;
}

bool TFSequence::Serialize(VXFile& file, bool inManager)
{
    if (!SerializeClassSignature(file, "TFSequence"))
        return false;
    TFSaveFields f(file);
    // The counters are held to the elements once they are read.
    u8 launchedByte = launched ? 1 : 0;
    if (!f.Flag("TFSequence launched", launchedByte) || !f.Plain("TFSequence currentLevel", currentLevel) ||
        !f.Plain("TFSequence levelRemaining", levelRemaining) ||
        !f.Plain("TFSequence nextIndex", nextIndex) || !f.Plain("TFSequence id", id))
        return false;
    launched = launchedByte;
    u32 count = static_cast<u32>(elements.size());
    if (!f.Count("TFSequence elements", count, kMinElementBytes))
        return false;
    if (file.IsReading())
    {
        for (TFSequenceElement* element : elements)
            delete element;
        elements.clear();
    }
    for (u32 i = 0; i < count; ++i)
    {
        // When reading, 0 is only a placeholder that the next call overwrites.
        u8 tag = file.IsReading() ? 0 : elements[i]->kindTag;
        if (!f.Plain("TFSequence elements kindTag", tag))
            return false;
        TFSequenceElement* element = elements.size() > i ? elements[i] : nullptr;
        if (file.IsReading())
        {
            // A damaged kind is refused like any other field: it must not end the program.
            std::unique_ptr<TFSequenceElement> made = CreateByTag(tag);
            if (!made)
                return TFSaveFields::Refuse("TFSequence elements kindTag",
                                            "a sequence element kind there is not");
            element = made.release();
            // The list takes ownership before the element is read, so the destructor frees it if a
            // later field fails.
            elements.push_back(element);
            element->sequence = this;
        }
        if (!element->Serialize(file, inManager))
            return false;
    }
    if (!f.Plain("TFSequence runningCount", runningCount))
        return false;
    if (!file.IsReading())
        return true;
    // Equality is valid: with 3 elements, nextIndex 3 means every level has been started, while 4
    // is refused.
    if (nextIndex > elements.size() || levelRemaining > elements.size() || runningCount > elements.size())
        return TFSaveFields::Refuse("TFSequence nextIndex", "sequence counters beyond its elements");
    // The links need the complete list, so they are set after the loop; the last element gets
    // null.
    if (!inManager)
        for (size_t i = 0; i < elements.size(); ++i)
            elements[i]->next = i + 1 < elements.size() ? elements[i + 1] : nullptr;
    return true;
}

bool TFSequence::SerializeStaticStuff(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFSequence::SerializeStaticStuff"))
        return false;
    // Saving the counter lets new ids continue after a load instead of repeating those of loaded
    // sequences.
    return TFSaveFields(file).Plain("TFSequence NextId", NextId());
}

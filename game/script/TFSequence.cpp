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
    while (nextIndex < elements.size() && elements[nextIndex]->level == currentLevel)
    {
        ++nextIndex;
        ++levelRemaining;
    }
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
    using R = TFSequenceReferences;
    u8 launchedByte = launched ? 1 : 0;
    if (!R::Transfer(file, &launchedByte, 1) || !R::Transfer(file, &currentLevel, 2) ||
        !R::Transfer(file, &levelRemaining, 2) || !R::Transfer(file, &nextIndex, 2) || !R::Transfer(file, &id, 4))
        return false;
    launched = launchedByte;
    u32 count = static_cast<u32>(elements.size());
    if (!R::Transfer(file, &count, 4))
        return false;
    if (file.IsReading())
    {
        for (TFSequenceElement* element : elements)
            delete element;
        elements.clear();
        if (!R::CountFits(file, count, kMinElementBytes))
        {
            TFSaveFields::Refuse("sequence", "element count beyond the file");
            return false;
        }
    }
    for (u32 i = 0; i < count; ++i)
    {
        u8 tag = file.IsReading() ? 0 : elements[i]->kindTag;
        if (!R::Transfer(file, &tag, 1))
            return false;
        TFSequenceElement* element = elements.size() > i ? elements[i] : nullptr;
        if (file.IsReading())
        {
            std::unique_ptr<TFSequenceElement> made = CreateByTag(tag);
            if (!made)
            {
                ReportError(1, __FILE__, __LINE__, "Serialize failed reason is %s", "unknown sequence element kind");
                return false;
            }
            element = made.release();
            elements.push_back(element);
            element->sequence = this;
        }
        if (!element->Serialize(file, inManager))
            return false;
    }
    if (!R::Transfer(file, &runningCount, 2))
        return false;
    if (!file.IsReading())
        return true;
    if (nextIndex > elements.size() || levelRemaining > elements.size() || runningCount > elements.size())
    {
        TFSaveFields::Refuse("sequence", "sequence counters beyond its elements");
        return false;
    }
    if (!inManager)
        for (size_t i = 0; i < elements.size(); ++i)
            elements[i]->next = i + 1 < elements.size() ? elements[i + 1] : nullptr;
    return true;
}

bool TFSequence::SerializeStaticStuff(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFSequence::SerializeStaticStuff"))
        return false;
    return TFSequenceReferences::Transfer(file, &NextId(), 4);
}

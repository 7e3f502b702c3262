/*
 * Owns the running sequences, starts elements that could not run at once, and saves and restores
 * the whole set. The list of pending elements only points into those sequences, so its entries
 * must go before the sequence they belong to is deleted. Loading takes two passes: references are
 * first read as ids or serials and noted with the address to fill, then ResolvePointers turns them
 * into pointers once everything has been read. A failed load drops both the sequences and the
 * noted addresses.
 */
#include "game/script/TFSequenceManager.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"
#include "game/campaign/TFSaveFields.h"
#include "game/characters/TFOrder.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceReferences.h"

#include <algorithm>
#include <unordered_set>

namespace
{
TFSequenceManager* g_instance = nullptr;
// Stands for a null pointer wherever an id or a serial is saved, so no real one may have this
// value.
constexpr u32 kNone = 0xFFFFFFFFu;
// Smallest saved sequence: signature, the counters, id, element count and running count.
constexpr u32 kMinSequenceBytes = 16 + 1 + 2 + 2 + 2 + 4 + 4 + 2;
} // namespace

TFSequenceManager::TFSequenceManager()
{
    // The newest manager becomes the current one; an older one that is destroyed later leaves it
    // in place, because the destructor clears the pointer only if it is its own.
    g_instance = this;
}

TFSequenceManager::~TFSequenceManager()
{
    DeleteAll();
    if (g_instance == this)
        g_instance = nullptr;
}

TFSequenceManager* TFSequenceManager::GetInstance()
{
    return g_instance;
}

// The manager takes ownership here and deletes the sequence once it has finished. It is listed
// before it is launched, so ContainsSequence already finds it while its first elements start.
TFSequence* TFSequenceManager::Launch(TFSequence* sequence)
{
    runningSequences.push_back(sequence);
    sequence->Launch();
    return sequence;
}

// Wraps a single element in a sequence of its own; its level is overwritten with 1, whatever it
// was before.
TFSequence* TFSequenceManager::LaunchElement(TFSequenceElement* element)
{
    auto* sequence = new TFSequence();
    element->level = 1;
    element->AddToSequence(sequence);
    return Launch(sequence);
}

// Returns 1 when the element ran at once, otherwise the new length of the waiting list. The first
// element to wait gives 1 as well, so the result does not tell the two cases apart.
u32 TFSequenceManager::StartOrQueue(TFSequenceElement* element)
{
    if (element->TryExecuteAtOnce())
        return 1;
    pendingElements.push_back(element);
    return static_cast<u32>(pendingElements.size());
}

void TFSequenceManager::StartPendingElements()
{
    while (!pendingElements.empty())
    {
        TFSequenceElement* element = pendingElements.front();
        // The element is taken off before it starts, because Start may change the list. Elements
        // that are queued meanwhile are started in this same call.
        pendingElements.pop_front();
        element->Start();
    }
}

void TFSequenceManager::Update()
{
    // The survivors are gathered in a second list and swapped in at the end, which keeps their
    // order.
    std::vector<TFSequence*> kept;
    kept.reserve(runningSequences.size());
    for (TFSequence* sequence : runningSequences)
    {
        if (!sequence->IsFinished())
        {
            kept.push_back(sequence);
            continue;
        }
        // A finished sequence may still have a cancelled element waiting in the start list.
        std::erase_if(pendingElements, [sequence](TFSequenceElement* e) { return e->sequence == sequence; });
        delete sequence;
    }
    runningSequences.swap(kept);
}

bool TFSequenceManager::DeleteIfFinished(TFSequence* sequence)
{
    const auto found = std::find(runningSequences.begin(), runningSequences.end(), sequence);
    // Membership is tested first, so a pointer that is not in the list is never followed.
    if (found == runningSequences.end() || !sequence->IsFinished())
        return false;
    runningSequences.erase(found);
    std::erase_if(pendingElements, [sequence](TFSequenceElement* e) { return e->sequence == sequence; });
    delete sequence;
    return true;
}

bool TFSequenceManager::IsElementPending(const TFElement* owner, u32 actionCode) const
{
    // An action code of 0 matches any waiting element of the owner.
    for (const TFSequenceElement* element : pendingElements)
        if (element->owner == owner && (actionCode == 0 || element->actionCode == actionCode))
            return true;
    return false;
}

void TFSequenceManager::CancelElements(const TFElement* owner, u32 threshold)
{
    // The owner's elements are copied out first, since cancelling one may change the waiting list
    // while it is being walked.
    std::vector<TFSequenceElement*> mine;
    for (TFSequenceElement* element : pendingElements)
        if (element->owner == owner)
            mine.push_back(element);
    for (TFSequenceElement* element : mine)
        element->Cancel(threshold);
    // Only elements that really ended up cancelled are removed; one that outlasts the threshold
    // keeps its place.
    std::erase_if(pendingElements, [owner](TFSequenceElement* e) {
        return e->owner == owner && e->state == ElementStateCancelled;
    });
}

bool TFSequenceManager::ContainsSequence(const TFSequence* sequence) const
{
    return std::find(runningSequences.begin(), runningSequences.end(), sequence) != runningSequences.end();
}

bool TFSequenceManager::ContainsElement(const TFSequenceElement* element) const
{
    // The element's own sequence pointer is read here, so unlike a sequence passed to
    // ContainsSequence, the element must still exist.
    if (!element || !ContainsSequence(element->sequence))
        return false;
    const std::vector<TFSequenceElement*>& list = element->sequence->elements;
    return std::find(list.begin(), list.end(), element) != list.end();
}

void TFSequenceManager::DeleteAll()
{
    // The waiting list goes first because it points to elements that are deleted with their
    // sequences.
    pendingElements.clear();
    for (TFSequence* sequence : runningSequences)
        delete sequence;
    runningSequences.clear();
}

TFSequenceElement* TFSequenceManager::FindElement(u32 id) const
{
    // Only elements directly in running sequences are searched; those in a sequence still held by
    // a walk are not found.
    for (TFSequence* sequence : runningSequences)
        for (TFSequenceElement* element : sequence->elements)
            if (element->id == id)
                return element;
    return nullptr;
}

void TFSequenceManager::ForgetFixups()
{
    // The fixups hold addresses inside loaded objects. Kept after those are deleted, they would
    // make ResolvePointers write into freed memory.
    orderFixups.clear();
    elementFixups.clear();
    sequenceFixups.clear();
}

bool TFSequenceManager::Serialize(VXFile& file)
{
    bool read = false;
    try
    {
        read = SerializeContents(file);
    }
    catch (...)
    {
        // A fatal report on saved data ends the read: what was read goes all the same.
        if (file.IsReading())
        {
            DeleteAll();
            ForgetFixups();
        }
        throw;
    }
    if (read)
        return true;
    // A failed save leaves the running world as it is; only a failed load is cleared away.
    if (file.IsReading())
    {
        // Half a world is no world: drop it, and the references into it with it.
        DeleteAll();
        ForgetFixups();
    }
    return false;
}

bool TFSequenceManager::SerializeContents(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFSequenceManager"))
        return false;
    // A counter cut short is refused with the rest of the record, never the end of the program.
    if (!TFOrder::SerializeStaticStuff(file) || !TFSequence::SerializeStaticStuff(file) ||
        !TFSequenceElement::SerializeStaticStuff(file))
        return false;
    TFSaveFields f(file);
    // Orders made while loading take serials; the saved counter must stand afterwards.
    const u32 savedOrderSerial = TFOrder::SerialCounter();
    // The old sequences go only once the signature and the counters have been read.
    if (file.IsReading())
        DeleteAll();
    u32 count = static_cast<u32>(runningSequences.size());
    // The minimum passed along adds up to 33 bytes for each sequence.
    if (!f.Count("TFSequenceManager runningSequences", count, kMinSequenceBytes))
        return false;
    if (file.IsReading())
    {
        for (u32 i = 0; i < count; ++i)
        {
            TFSequence* sequence = TFSequence::CreateForLoad().release();
            // Listed before it is read, so that a failure halfway leaves it where DeleteAll will
            // free it.
            runningSequences.push_back(sequence);
            if (!sequence->Serialize(file, true))
                return false;
        }
        TFOrder::SerialCounter() = savedOrderSerial;
        // References name sequence elements by id: one given twice would send the actions of one
        // element to another's actor.
        std::unordered_set<u32> ids;
        // This has to be done before the waiting elements are read, because FindElement returns
        // the first match and would hide a second one.
        for (const TFSequence* sequence : runningSequences)
            for (const TFSequenceElement* element : sequence->elements)
                if (!ids.insert(element->id).second)
                    return TFSaveFields::Refuse("TFSequenceElement id", "an id given twice");
    }
    else
        for (TFSequence* sequence : runningSequences)
            if (!sequence->Serialize(file, true))
                return false;
    u32 pending = static_cast<u32>(pendingElements.size());
    // Each waiting element is saved as one 32-bit id, hence the 4 bytes.
    if (!f.Count("TFSequenceManager pendingElements", pending, 4))
        return false;
    if (file.IsReading())
    {
        for (u32 i = 0; i < pending; ++i)
        {
            TFSequenceElement* element = nullptr;
            if (!SerializeLiveElement(file, &element))
                return false;
            // An entry saved as null is read and dropped, so the waiting list holds no null
            // pointers after a load.
            if (element)
                pendingElements.push_back(element);
        }
    }
    else
        for (TFSequenceElement* element : pendingElements)
            if (!SerializeLiveElement(file, &element))
                return false;
    return true;
}

bool TFSequenceManager::SerializeLiveElement(VXFile& file, TFSequenceElement** element)
{
    // When reading, the old pointer is not followed, since it may hold nothing usable yet.
    u32 id = !file.IsReading() && *element ? (*element)->id : kNone;
    if (!TFSaveFields(file).Plain("TFSequenceManager pendingElements", id))
        return false;
    if (!file.IsReading())
        return true;
    *element = nullptr;
    if (id == kNone)
        return true;
    *element = FindElement(id);
    // The id is looked up right away instead of being noted as a fixup, which works because the
    // sequences are read before this list. An unknown id makes the whole load fail.
    return *element || TFSaveFields::Refuse("TFSequenceManager pendingElements", "names no sequence element");
}

bool TFSequenceManager::SerializeOrderSerial(VXFile& file, TFOrder** order)
{
    // Orders are named by serial. When reading, null is stored at once, while a real serial waits
    // for ResolvePointers because its order may not have been read yet; until then the address
    // must stay valid.
    u32 serial = !file.IsReading() && *order ? (*order)->serial : kNone;
    if (!TFSaveFields(file).Plain("TFOrder serial reference", serial))
        return false;
    if (file.IsReading())
    {
        if (serial == kNone)
            *order = nullptr;
        else
            orderFixups.push_back({order, serial});
    }
    return true;
}

bool TFSequenceManager::SerializeElementId(VXFile& file, TFSequenceElement** element, u8 flag)
{
    u32 id = !file.IsReading() && *element ? (*element)->id : kNone;
    if (!TFSaveFields(file).Plain("TFSequenceElement id reference", id))
        return false;
    if (file.IsReading())
    {
        if (id == kNone)
            *element = nullptr;
        else
            elementFixups.push_back({element, flag, id});
    }
    return true;
}

bool TFSequenceManager::SerializeSequenceId(VXFile& file, TFSequence** sequence)
{
    u32 id = !file.IsReading() && *sequence ? (*sequence)->id : kNone;
    if (!TFSaveFields(file).Plain("TFSequence id reference", id))
        return false;
    if (file.IsReading())
    {
        // The pointer keeps its old value until ResolvePointers runs, except for a saved null,
        // which is set here.
        if (id == kNone)
            *sequence = nullptr;
        else
            sequenceFixups.push_back({sequence, id});
    }
    return true;
}

// To be called once after a complete load, since the noted addresses are used up here. Each
// reference is searched for among the running sequences, and the first match wins.
void TFSequenceManager::ResolvePointers()
{
    // A reference that names nothing becomes null: the pointer it replaces belongs to a world
    // that no longer exists.
    for (const OrderFixup& fixup : orderFixups)
    {
        TFOrder* found = nullptr;
        for (TFSequence* sequence : runningSequences)
            for (TFSequenceElement* element : sequence->elements)
                for (TFOrder* order : element->GetOrders())
                    if (!found && order->serial == fixup.serial)
                        found = order;
        if (!found)
            ReportError(0, __FILE__, __LINE__, "Unable to set pre-serialized order pointer (%d).",
                        static_cast<i32>(fixup.serial));
        *fixup.address = found;
    }
    for (const ElementFixup& fixup : elementFixups)
    {
        TFSequenceElement* found = FindElement(fixup.id);
        if (!found)
            ReportError(0, __FILE__, __LINE__, "Unable to set pre-serialized sequence element pointer (%d).",
                        static_cast<i32>(fixup.id));
        *fixup.address = found;
    }
    for (const SequenceFixup& fixup : sequenceFixups)
    {
        TFSequence* found = nullptr;
        for (TFSequence* sequence : runningSequences)
            if (!found && sequence->id == fixup.id)
                found = sequence;
        if (!found)
            ReportError(0, __FILE__, __LINE__, "Unable to set pre-serialized sequence pointer (%d).",
                        static_cast<i32>(fixup.id));
        *fixup.address = found;
    }
    for (TFSequence* sequence : runningSequences)
        for (size_t i = 0; i < sequence->elements.size(); ++i)
        {
            // The order in the list decides: with elements A, B and C, A must point to B, B to C
            // and C to null. A link that differs is reported and then set to match.
            TFSequenceElement* expected = i + 1 < sequence->elements.size() ? sequence->elements[i + 1] : nullptr;
            if (sequence->elements[i]->next != expected)
            {
                ReportError(0, __FILE__, __LINE__, "Error when loading: Sequence element linkage incorrect");
                sequence->elements[i]->next = expected;
            }
        }
    // Cleared so that a later load does not write to these addresses again.
    orderFixups.clear();
    elementFixups.clear();
    sequenceFixups.clear();
}

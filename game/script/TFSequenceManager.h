#pragma once

#include "VXLibNG/VXTypes.h"

#include <deque>
#include <vector>

class TFElement;
class TFOrder;
class TFSequence;
class TFSequenceElement;
class VXFile;

// The one place through which every action starts: it owns the running sequences, hands the
// pending elements to their owners once a tick, drops finished sequences, and saves all of it
// with the references between sequences, elements and orders. The engine embeds one; the last
// one built is the process-wide instance until it is destroyed.
class TFSequenceManager
{
    template <class> friend struct TFSavedMembersProbe;

public:
    TFSequenceManager();
    virtual ~TFSequenceManager();
    TFSequenceManager(const TFSequenceManager&) = delete;
    TFSequenceManager& operator=(const TFSequenceManager&) = delete;

    static TFSequenceManager* GetInstance();

    // Takes the sequence and starts its first level at once.
    TFSequence* Launch(TFSequence* sequence);
    // Wraps one element (at level 1) into a new sequence and launches it.
    TFSequence* LaunchElement(TFSequenceElement* element);
    // Executes a pass-through code at once, else queues the element for the next start pass;
    // answers 1 when executed, else the pending count.
    u32 StartOrQueue(TFSequenceElement* element);
    void StartPendingElements();
    // Deletes the finished sequences (every 256th tick and before a save).
    void Update();
    // Deletes the one sequence when it is finished; false, and nothing changes, when it is not.
    bool DeleteIfFinished(TFSequence* sequence);
    bool IsElementPending(const TFElement* owner, u32 actionCode) const;
    void CancelElements(const TFElement* owner, u32 threshold);
    bool ContainsSequence(const TFSequence* sequence) const;
    bool ContainsElement(const TFSequenceElement* element) const;
    void DeleteAll();

    bool Serialize(VXFile& file);
    // The element's id, found among the running sequences at once when reading (which must
    // follow the sequences); an unknown id is fatal.
    bool SerializeLiveElement(VXFile& file, TFSequenceElement** element);
    // Deferred references, resolved by ResolvePointers once the whole level is read.
    bool SerializeOrderSerial(VXFile& file, TFOrder** order);
    bool SerializeElementId(VXFile& file, TFSequenceElement** element, u8 flag);
    bool SerializeSequenceId(VXFile& file, TFSequence** sequence);
    // Resolves the deferred references (one that names nothing becomes null) and repairs the
    // next links of every running sequence.
    void ResolvePointers();
    // Forgets the references a read left to resolve: a refused savegame leaves none behind for the
    // next read to write through.
    void ForgetFixups();

    const std::vector<TFSequence*>& GetRunningSequences() const { return runningSequences; }
    const std::deque<TFSequenceElement*>& GetPendingElements() const { return pendingElements; }

private:
    TFSequenceElement* FindElement(u32 id) const;
    bool SerializeContents(VXFile& file);

    std::vector<TFSequence*> runningSequences;
    std::deque<TFSequenceElement*> pendingElements;
    struct OrderFixup
    {
        TFOrder** address;
        u32 serial;
    };
    struct ElementFixup
    {
        TFSequenceElement** address;
        u8 flag;
        u32 id;
    };
    struct SequenceFixup
    {
        TFSequence** address;
        u32 id;
    };
    std::vector<OrderFixup> orderFixups;
    std::vector<ElementFixup> elementFixups;
    std::vector<SequenceFixup> sequenceFixups;
};

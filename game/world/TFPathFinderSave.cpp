#include "game/world/TFPathFinder.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"
#include "game/campaign/TFSaveFields.h"
#include "game/elements/TFElement.h"
#include "game/script/TFSequenceManager.h"
#include "game/script/TFSequenceReferences.h"

namespace
{

// Bytes of one stored request: its fields and its three references.
constexpr u32 kRequestBytes = 4 + 1 + 1 + 4 + 1 + 2 + 2 + 2 + 2 + 8 + 8 + 4 + 4 + 4;

bool Failed(VXFile& file)
{
    TFSaveFields(file).Failed("path request");
    return false;
}

// The movement element that asked: by id through the sequence manager, resolved once the whole
// level is read. Without a manager nobody can be named.
bool SerializeRequester(VXFile& file, TFSequenceElement*& requester)
{
    if (TFSequenceManager* manager = TFSequenceManager::GetInstance())
        return manager->SerializeElementId(file, &requester, 0);
    u32 none = 0xFFFFFFFFu;
    requester = nullptr;
    return TFSequenceReferences::Transfer(file, &none, 4);
}

bool SerializeRequest(VXFile& file, TFPathRequest& r)
{
    auto io = [&](void* field, u32 size) { return TFSequenceReferences::Transfer(file, field, size); };
    if (!io(&r.motionCode, 4) || !io(&r.elementFlag, 1) || !io(&r.extracted, 1) || !io(&r.approachDistance, 4) ||
        !io(&r.priority, 1) || !io(&r.startSectorId, 2) || !io(&r.movementClass, 2) || !io(&r.layer, 2) ||
        !io(&r.spare, 2) || !r.goal.Serialize(file) || !r.start.Serialize(file) ||
        !TFSequenceReferences::SerializeElement(file, r.actor) || !TFSequenceReferences::SerializeElement(file, r.target))
        return false;
    if (!SerializeRequester(file, r.requester))
        return false;
    if (file.IsReading())
        r.position = r.actor && r.actor->GetSprite() ? &r.actor->GetPlacement() : nullptr;
    return true;
}

// Sixteen fields of two bits, each door's state 1 or 2: a field of 0 or 3 would carry into the
// next door's bits at the door's next change.
bool IsDoorStateWord(u32 word)
{
    return ((word ^ (word >> 1)) & 0x55555555u) == 0x55555555u;
}

} // namespace

bool TFPathFinder::Serialize(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFPathFinder"))
        return Failed(file);
    const bool reading = file.IsReading();
    bool paused = false;
    if (reading)
    {
        paused = PauseWorker();
        if (!paused)
            StopThread();
        for (TFPathRequest* request : m_queue)
            delete request;
        m_queue.Clear();
        m_ratingValid = false;
    }
    // A request being aborted is not kept: its requester has given it up.
    const bool skipFirst =
        !reading && !m_queue.IsEmpty() && (m_abort.load() != 0 || (*m_queue.GetAt(0))->cancelled);
    u8 abort = 0;
    u16 count = reading ? 0 : static_cast<u16>(m_queue.GetCount() - (skipFirst ? 1 : 0));
    if (!TFSequenceReferences::Transfer(file, &abort, 1) || !TFSequenceReferences::Transfer(file, &count, 2))
        return false;
    if (reading)
    {
        m_abort.store(abort);
        if (!TFSaveFields::CheckCount("TFPathFinder request count", count, kRequestBytes, 65535,
                                      TFSaveFields(file).BytesLeft()))
            return false;
        for (u16 i = 0; i < count; ++i)
        {
            auto* request = new TFPathRequest;
            m_queue.Append(request);
            if (!SerializeRequest(file, *request))
                return false;
        }
    }
    else
        for (i32 i = skipFirst ? 1 : 0; i < m_queue.GetCount(); ++i)
            if (!SerializeRequest(file, **m_queue.GetAt(i)))
                return false;
    // Read into a copy: the words stand only when every one is whole.
    std::vector<std::vector<u32>> doorWords = m_doorWords;
    for (std::vector<u32>& words : doorWords)
        for (u32& word : words)
        {
            if (!TFSequenceReferences::Transfer(file, &word, 4))
                return false;
            if (reading && !IsDoorStateWord(word))
                return TFSaveFields::Refuse("TFPathFinder door states", "a door state other than 1 or 2");
        }
    if (reading)
    {
        m_doorWords = std::move(doorWords);
        ApplyAllDoorStates();
        if (paused)
            ResumeWorker();
        else
            StartThread();
    }
    return true;
}

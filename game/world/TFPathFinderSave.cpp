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
    return TFSaveFields(file).Failed("TFPathFinder signature");
}

// The movement element that asked: by id through the sequence manager, resolved once the whole
// level is read. Without a manager nobody can be named.
bool SerializeRequester(VXFile& file, TFSequenceElement*& requester)
{
    if (TFSequenceManager* manager = TFSequenceManager::GetInstance())
        return manager->SerializeElementId(file, &requester, 0);
    u32 none = 0xFFFFFFFFu;
    requester = nullptr;
    return TFSaveFields(file).Plain("TFPathRequest requester", none);
}

bool SerializeRequest(VXFile& file, TFPathRequest& r)
{
    // The motion area, movement class and layer are held to the level by the search itself,
    // which finds no path for one the level lacks.
    TFSaveFields f(file);
    if (!f.Plain("TFPathRequest motionCode", r.motionCode) ||
        !f.Flag("TFPathRequest elementFlag", r.elementFlag) ||
        !f.Flag("TFPathRequest extracted", r.extracted) ||
        !f.Coordinate("TFPathRequest approachDistance", r.approachDistance) ||
        !f.Range("TFPathRequest priority", r.priority, u8(0), u8(3)) ||
        !f.Plain("TFPathRequest startSectorId", r.startSectorId) ||
        !f.Plain("TFPathRequest movementClass", r.movementClass) ||
        !f.Layer("TFPathRequest layer", r.layer) || !f.Plain("TFPathRequest spare", r.spare) ||
        !f.MapPoint("TFPathRequest goal", r.goal) || !f.MapPoint("TFPathRequest start", r.start) ||
        !TFSequenceReferences::SerializeElement(file, r.actor) ||
        !TFSequenceReferences::SerializeElement(file, r.target))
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
    // However the load ends, refused part-way or whole, the worker goes on as a fresh start
    // would: a refused load must not leave the level without path searches.
    struct WorkerRestart
    {
        TFPathFinder* finder;
        bool paused;
        ~WorkerRestart()
        {
            if (!finder)
                return;
            if (paused)
                finder->ResumeWorker();
            else
                finder->StartThread();
        }
    } restart{nullptr, false};
    if (reading)
    {
        restart.paused = PauseWorker();
        if (!restart.paused)
            StopThread();
        restart.finder = this;
        for (TFPathRequest* request : m_queue)
            delete request;
        m_queue.Clear();
        m_ratingValid = false;
    }
    // A request being aborted is not kept: its requester has given it up.
    const bool skipFirst =
        !reading && !m_queue.IsEmpty() && (m_abort.load() != 0 || (*m_queue.GetAt(0))->cancelled);
    TFSaveFields f(file);
    u8 abort = 0;
    u16 count = reading ? 0 : static_cast<u16>(m_queue.GetCount() - (skipFirst ? 1 : 0));
    if (!f.Flag("TFPathFinder abort", abort) ||
        !f.Count("TFPathFinder request count", count, kRequestBytes, 65535))
        return false;
    if (reading)
    {
        m_abort.store(abort);
        for (u16 i = 0; i < count; ++i)
        {
            auto* request = new TFPathRequest;
            if (!SerializeRequest(file, *request))
            {
                // Half read: never handed to the worker.
                delete request;
                return false;
            }
            m_queue.Append(request);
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
            if (!f.Plain("TFPathFinder door states", word))
                return false;
            if (reading && !IsDoorStateWord(word))
                return TFSaveFields::Refuse("TFPathFinder door states", "a door state other than 1 or 2");
        }
    if (reading)
    {
        m_doorWords = std::move(doorWords);
        ApplyAllDoorStates();
    }
    return true;
}

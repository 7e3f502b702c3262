#include "game/world/TFPathFinder.h"

#include "VXLibNG/ReportError.h"
#include "game/elements/TFElementActor.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPositionInterface.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

void TFPathFinder::Request(TFPathRequest* request)
{
    m_ratingValid = false;
    if (request->position)
    {
        VXGeoBoundingBox2D box = request->position->GetBoundingBox();
        if (m_grid.IsBoxFree(box, request->layer))
            request->extracted = 0;
        else
        {
            request->extracted = 1;
            if (!m_grid.ExtractBoxFromObstacles(box, request->layer))
            {
                ReportError(0, __FILE__, __LINE__,
                            "UNERHÖRT : Path request impossible, character cannot be extracted from its obstacle "
                            "(%f,%f) !",
                            static_cast<double>(request->position->mapPoint.x),
                            static_cast<double>(request->position->mapPoint.y));
                TFElementActor* actor = dynamic_cast<TFElementActor*>(request->actor);
                delete request; // nobody else holds it
                if (actor)
                {
                    // Its walk waits for nothing now: the actor stands idle where it is.
                    actor->CancelActions(8);
                    actor->LaunchIdleElement();
                }
                return;
            }
            request->start = box.GetCenter();
        }
    }
    const i32 count = m_queue.GetCount();
    if (count < 2)
    {
        m_queue.Append(request);
        return;
    }
    for (i32 i = count - 1; i >= 1; --i)
        if ((*m_queue.GetAt(i))->priority <= request->priority)
        {
            m_queue.InsertAt(request, i + 1);
            return;
        }
    const u8 state = m_state.load();
    if (state == kHandedOver || state == kDone || state == kComputing)
    {
        // Entry 0 is the worker's: the request goes right behind it.
        m_queue.InsertAt(request, 1);
        if (request->priority < m_priorityLevel)
            SetPriorityLevel(request->priority);
    }
    else
        m_queue.InsertAt(request, 0);
}

TFPathRequest* TFPathFinder::FindRequest(const TFElement* actor)
{
    for (TFPathRequest* request : m_queue)
        if (request->actor == actor)
            return request;
    return nullptr;
}

bool TFPathFinder::IsFirstHandedOver() const
{
    const u8 state = m_state.load();
    return state == kHandedOver || state == kDone || state == kComputing;
}

void TFPathFinder::CancelRequest(const TFElement* actor)
{
    if (m_queue.IsEmpty())
        return;
    i32 from = 1;
    if (TFPathRequest* first = *m_queue.GetAt(0); first->actor == actor)
    {
        if (IsFirstHandedOver())
        {
            // The worker holds it: its search gives up, and the delivery drops it.
            {
                std::lock_guard<platform::CriticalSection> hold(m_lock);
                first->cancelled = 1;
            }
            m_abort.store(1);
        }
        else
        {
            // Nothing was handed over: a flag would hit whatever comes first next.
            delete first;
            m_queue.RemoveAt(0);
            from = 0;
        }
    }
    for (i32 i = from; i < m_queue.GetCount(); ++i)
        if ((*m_queue.GetAt(i))->actor == actor)
        {
            delete *m_queue.GetAt(i);
            m_queue.RemoveAt(i);
            return;
        }
}

void TFPathFinder::ChangeGait(TFPathRequest& request, u32 motionCode, u32 classArgument)
{
    // The worker copies the request it searches under the lock: a change made under it either
    // comes before the copy or waits for it.
    std::lock_guard<platform::CriticalSection> hold(m_lock);
    request.motionCode = motionCode;
    if (request.position)
        request.movementClass = request.position->GetMovementClass(classArgument);
}

void TFPathFinder::CrouchRequest(const TFElement* actor)
{
    if (TFPathRequest* r = FindRequest(actor))
        ChangeGait(*r, 16, 10);
}

void TFPathFinder::StandUpRequest(const TFElement* actor)
{
    TFPathRequest* r = FindRequest(actor);
    if (r && r->motionCode == 16)
        ChangeGait(*r, 6, 1);
}

void TFPathFinder::InterruptRequest(const TFElement* actor)
{
    TFPathRequest* r = FindRequest(actor);
    if (!r)
        return;
    static const struct
    {
        u32 before, after, classArgument;
    } kChanges[] = {{6, 10, 1},    {16, 10, 1},   {20, 298, 5},  {21, 299, 5},
                    {35, 296, 4},  {38, 297, 4},  {303, 304, 1}, {305, 10, 1}};
    for (const auto& c : kChanges)
        if (r->motionCode == c.before)
        {
            ChangeGait(*r, c.after, c.classArgument);
            return;
        }
}

void TFPathFinder::ReRate(const VXGeoBoundingBox2D& view)
{
    if (m_ratingValid && view.min == m_ratedView.min && view.max == m_ratedView.max)
        return;
    m_ratedView = view;
    m_ratingValid = true;
    i32 first = m_queue.GetCount();
    bool changed = false;
    for (i32 i = m_queue.GetCount() - 1; i >= 0; --i)
    {
        TFPathRequest* r = *m_queue.GetAt(i);
        if (r->priority <= 1)
            break;
        first = i;
        const bool seen = view.Contains(r->start);
        if (r->priority == 3 && seen)
            r->priority = 2, changed = true;
        else if (r->priority != 3 && !seen)
            r->priority = 3, changed = true;
    }
    if (!changed)
        return;
    std::vector<TFPathRequest*> range;
    for (i32 i = first; i < m_queue.GetCount(); ++i)
        range.push_back(*m_queue.GetAt(i));
    std::stable_sort(range.begin(), range.end(),
                     [](const TFPathRequest* a, const TFPathRequest* b) { return a->priority < b->priority; });
    for (size_t k = 0; k < range.size(); ++k)
        *m_queue.GetAt(first + static_cast<i32>(k)) = range[k];
}

void TFPathFinder::HandOver()
{
    TFPathRequest* next = *m_queue.GetAt(0);
    m_current.store(next);
    SetPriorityLevel(next->priority);
    m_state.store(kHandedOver);
    // A worker still looking for the hand-over sees it without the event's system call.
    if (m_sleeping.load())
        m_wake.Set();
}

bool TFPathFinder::Update(TFPathRequest*& finished, VXGeoPointList2D& points, const VXGeoBoundingBox2D& view)
{
    const u8 state = m_state.load();
    if (state == kIdle)
    {
        if (m_queue.IsEmpty())
            return false;
        ReRate(view);
        HandOver();
        return false;
    }
    if (state != kDone)
        return false;
    TFPathRequest* done = *m_queue.GetAt(0);
    const bool result = m_abort.load() == 0 && !done->cancelled;
    m_abort.store(0);
    DeliverPath(points);
    m_queue.RemoveAt(0);
    // The worker starts on the next request before this frame does anything else with the last.
    if (!m_queue.IsEmpty())
    {
        ReRate(view);
        HandOver();
    }
    if (result)
        finished = done;
    else
    {
        // Its requester gave it up (or is gone): nobody may be handed it.
        delete done;
        finished = nullptr;
        points.Clear();
    }
    return result;
}

void TFPathFinder::DeliverPath(VXGeoPointList2D& points)
{
    // The search's own list goes to the caller without copying a point.
    points.Swap(m_result);
    m_result.Clear();
    m_state.store(kIdle);
}

void TFPathFinder::SetPriorityLevel(u8 level)
{
    // The worker's thread priority does not follow the level here: Linux lets an unprivileged
    // thread lower its priority but never raise it again, so a worker sent to the lowest level
    // by one off-screen request would stay there for the player's own. The level is kept for
    // the queue's ordering.
    m_priorityLevel = level;
}

void TFPathFinder::RunSearch(const TFPathRequest& r)
{
    FindPath(r.layer, r.startSectorId, r.movementClass, r.start, r.goal, r.extracted != 0);
}

bool TFPathFinder::AwaitStateChange(u8 from)
{
    // A main thread that pumps several requests in a row hands the next one over within
    // microseconds of a delivery; a short look before sleeping saves the event's wake-up. The
    // look is kept short, since its time is lost whenever the next hand-over waits for a frame.
    // It pauses the core rather than calling the scheduler, so that it leaves a thread sharing
    // the core its full speed.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(5);
    for (u32 i = 1;; ++i)
    {
        if (m_state.load() != from)
            return true;
        if ((i & 63) == 0 && std::chrono::steady_clock::now() > until)
            return false;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#else
        std::this_thread::yield();
#endif
    }
}

void TFPathFinder::WaitForWakeUp(u8 from)
{
    // A signal left over from a hand-over seen while looking only brings one more turn of the
    // loop, which finds the state unchanged and waits again.
    if (AwaitStateChange(from))
        return;
    // Saying so before the last look: a hand-over either comes before that look or sees the flag.
    m_sleeping.store(true);
    if (m_state.load() == from && !m_wake.Wait(VXEvent::kInfinite))
        ReportError(0, __FILE__, __LINE__, "Pathfinder error : WaitForEvent failed");
    m_sleeping.store(false);
}

void TFPathFinder::ThreadMain()
{
    while (m_state.load() != kStop)
    {
        switch (const u8 state = m_state.load())
        {
        case kIdle:
        case kDone:
            WaitForWakeUp(state);
            break;
        case kHandedOver:
        {
            TFPathRequest job;
            {
                std::lock_guard<platform::CriticalSection> hold(m_lock);
                // A stop between the hand-over and here must not be overwritten.
                if (m_state.load() != kHandedOver)
                    break;
                m_state.store(kComputing);
                // The main thread may change the gait of the request while it runs.
                job = *m_current.load();
            }
            RunSearch(job);
            std::unique_lock<platform::CriticalSection> hold(m_lock);
            if (m_state.load() != kStop)
            {
                m_state.store(kDone);
                hold.unlock();
                WaitForWakeUp(kDone);
            }
            break;
        }
        default:
            break;
        }
    }
}

void TFPathFinder::PrepareFirstHandOver()
{
    // A request given up while the worker held it goes now rather than being searched again.
    while (!m_queue.IsEmpty() && (*m_queue.GetAt(0))->cancelled)
    {
        delete *m_queue.GetAt(0);
        m_queue.RemoveAt(0);
    }
    if (m_queue.IsEmpty())
        m_state.store(kIdle);
    else
    {
        m_current.store(*m_queue.GetAt(0));
        m_state.store(kHandedOver);
    }
    m_abort.store(0);
}

bool TFPathFinder::PauseWorker()
{
    if (!m_thread.IsStarted() || m_state.load() == kStop)
        return false;
    // Ending and starting the thread again costs a loaded machine a scheduling round each; the
    // worker rests in its idle wait instead. A search under way is aborted and waited out.
    for (;;)
    {
        {
            std::lock_guard<platform::CriticalSection> hold(m_lock);
            const u8 state = m_state.load();
            // A hand-over the worker has not taken yet is taken back: it checks under the lock.
            if (state == kIdle || state == kDone || state == kHandedOver)
            {
                m_state.store(kIdle);
                break;
            }
            m_abort.store(1);
        }
        std::this_thread::yield();
    }
    m_current.store(nullptr);
    m_result.Clear();
    m_abort.store(0);
    return true;
}

void TFPathFinder::ResumeWorker()
{
    PrepareFirstHandOver();
    if (m_state.load() == kHandedOver && m_sleeping.load())
        m_wake.Set();
}

bool TFPathFinder::StartThread()
{
    PrepareFirstHandOver();
    if (!m_thread.Start([this] { ThreadMain(); }))
    {
        m_state.store(kStop);
        ReportError(0, __FILE__, __LINE__, "Pathfinder error : Cannot create thread.");
        return false;
    }
    return true;
}

void TFPathFinder::StopThread()
{
    u8 was;
    {
        std::lock_guard<platform::CriticalSection> hold(m_lock);
        was = m_state.load();
        m_state.store(kStop);
    }
    if (was == kIdle || was == kDone)
        m_wake.Set();
    else
        m_abort.store(1);
    m_thread.Join();
}

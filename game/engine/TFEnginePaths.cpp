// The engine's side of the walking paths: the worker thread's start and stop, and the per-tick
// hand-over of finished requests to the actors that asked.

#include "game/engine/TFEngine.h"

#include <thread>
#include <utility>
#include <vector>

void TFEngine::StartPathfinder()
{
    pathFinder->StartThread();
}

void TFEngine::StopPathfinder()
{
    pathFinder->StopThread();
}

void TFEngine::DispatchPathResults(const VXGeoBoundingBox2D& visible)
{
    TFPathRequest* finished = nullptr;
    VXGeoPointList2D points;
    auto deliver = [&]()
    {
        if (points.GetCount() > 0)
        {
            if (onPathFound)
                onPathFound(*finished, points);
            delete finished;
        }
        else
        {
            finished->failTick = tick;
            parkedPathRequests.Append(finished);
        }
        finished = nullptr;
    };
    if (waitForPaths)
    {
        // Every request queued now is answered on this tick, however fast the worker is. The
        // answers reach their actors only once the worker has finished them all: an actor that
        // starts walking changes the obstacles, which must not happen under a search still
        // running, or the searched path would depend on the worker's speed.
        std::vector<std::pair<TFPathRequest*, VXGeoPointList2D>> answers;
        for (i32 left = pathFinder->GetQueue().GetCount(); left > 0;)
        {
            const u8 state = pathFinder->GetState();
            if (state == TFPathFinder::kStop || (state == TFPathFinder::kIdle && pathFinder->GetQueue().IsEmpty()))
                break;
            // The worker may finish between the look above and the one inside Update: whether a
            // request was answered is told by the queue, not by the state seen before.
            const i32 queued = pathFinder->GetQueue().GetCount();
            const bool delivered = pathFinder->Update(finished, points, visible);
            if (delivered && finished)
            {
                answers.emplace_back(finished, VXGeoPointList2D());
                answers.back().second.Swap(points);
                finished = nullptr;
            }
            if (pathFinder->GetQueue().GetCount() < queued)
                --left;
            else if (state != TFPathFinder::kIdle)
                std::this_thread::yield();
        }
        for (auto& [request, path] : answers)
        {
            finished = request;
            points.Swap(path);
            deliver();
            points.Clear();
        }
    }
    else if (pathFinder->Update(finished, points, visible) && finished)
        deliver();
    // A request waits 100 whole ticks (4 seconds) for its actor to give up on it.
    for (i32 i = 0; i < parkedPathRequests.GetCount();)
    {
        TFPathRequest* request = *parkedPathRequests.GetAt(i);
        if (request->failTick + 100 < tick)
        {
            if (onPathGivenUp)
                onPathGivenUp(*request);
            delete request;
            parkedPathRequests.RemoveAt(i);
        }
        else
            ++i;
    }
}

void TFEngine::DropParkedPathRequests(const TFElement* owner)
{
    for (i32 i = parkedPathRequests.GetCount() - 1; i >= 0; --i)
        if ((*parkedPathRequests.GetAt(i))->actor == owner)
        {
            delete *parkedPathRequests.GetAt(i);
            parkedPathRequests.RemoveAt(i);
        }
}

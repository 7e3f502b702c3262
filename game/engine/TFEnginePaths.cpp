// The engine's side of the walking paths: the worker thread's start and stop, and the per-tick
// hand-over of finished requests to the actors that asked.

#include "game/engine/TFEngine.h"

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
    if (pathFinder->Update(finished, points, visible) && finished)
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
    }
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

// The managers every element borrows from the running level: published when a level is loaded,
// so that the elements its files build find them, and withdrawn when the engine goes.

#include "game/elements/TFElement.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFFrameHolder.h"

void TFEngine::PublishElementServices()
{
    TFElementServices& services = TFElement::Services();
    services.sequenceManager = &sequenceManager;
    services.drawManager = drawManager;
    services.grid = &grid;
    services.frameHolder = TFFrameHolder::GetInstance();
    services.pathFinder = pathFinder.get();
}

void TFEngine::WithdrawElementServices()
{
    // Another engine may have published its own since; those stay.
    TFElementServices& services = TFElement::Services();
    if (services.sequenceManager != &sequenceManager)
        return;
    services.sequenceManager = nullptr;
    services.drawManager = nullptr;
    services.grid = nullptr;
    services.frameHolder = nullptr;
    services.pathFinder = nullptr;
}

// A human's savegame record: knock-out and fatigue words, its fight links, silhouette, body
// obstacle and noise blocks, the actor's record in the middle, strike candidates, pending
// elements and the follow-up.

#include "fuzz/FuzzTarget.h"

#include "game/script/TFSequenceManager.h"
#include "tests/game/characters/TestHuman.h"

#include <vector>

void FuzzOneInput(const uint8_t* data, size_t size)
{
    TFSequenceManager manager;
    TFElement::SerialCounter() = 0;
    TestHuman human;
    // The seed's opponent, so that its links and candidates name a human as a level's would.
    TestHuman opponent;
    const std::vector<TFElement*> level = {&human, &opponent};
    const std::vector<TFElement*>* kept = TFElement::ReferenceList();
    TFElement::ReferenceList() = &level;
    FuzzTransferElement(human, manager, WriteFuzzFile("human.sav", data, size), VXFILE_READ);
    TFElement::ReferenceList() = kept;
}

std::vector<std::string> FuzzSeeds()
{
    TFSequenceManager manager;
    TFElement::SerialCounter() = 0;
    TestHuman human;
    TestHuman opponent;
    human.knockOutLevel = 30;
    human.fatigue = 12;
    human.links.push_back({&opponent, nullptr});
    human.strikeCandidates = {&opponent, &human};
    human.netCount = 2;
    human.followUpCode = 14;
    human.followUpTarget = &opponent;
    human.SetPostureAndActionState(3, 0);
    if (!FuzzTransferElement(human, manager, FuzzFolder() + "/seed.sav", VXFILE_WRITE))
        return {};
    return {ReadFuzzFile("seed.sav")};
}

#pragma once

#include "game/script/TFSequenceElement.h"

// An element aimed at another element: a victim, an object, a lever, the camera's element.
class TFSequenceElementTarget : public TFSequenceElement
{
    template <class> friend struct TFSavedMembersProbe;

public:
    TFSequenceElementTarget(u16 level, u32 actionCode, TFElement* owner, TFElement* target);
    TFSequenceElementTarget();

    TFSequenceElement* Clone() const override;
    bool Serialize(VXFile& file, bool withLinks) override;

    TFElement* target = nullptr;
};

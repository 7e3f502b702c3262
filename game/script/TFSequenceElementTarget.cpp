/*
 * Builds, copies and saves a sequence element that carries one extra pointer, its target, on top
 * of what the base class handles.
 */
#include "game/script/TFSequenceElementTarget.h"

#include "game/script/TFSequenceReferences.h"

TFSequenceElementTarget::TFSequenceElementTarget(u16 level_, u32 actionCode_, TFElement* owner_, TFElement* target_)
    : TFSequenceElement(level_, actionCode_, owner_), target(target_)
{
    kindTag = ElementKindTarget;
}

TFSequenceElementTarget::TFSequenceElementTarget()
{
    kindTag = ElementKindTarget;
}

TFSequenceElement* TFSequenceElementTarget::Clone() const
{
    auto* copy = new TFSequenceElementTarget(level, actionCode, owner, target);
    CopyBaseInto(*copy);
    return copy;
}

bool TFSequenceElementTarget::Serialize(VXFile& file, bool withLinks)
{
    // The base record comes first in the file, and the target is not touched when that part fails.
    return TFSequenceElement::Serialize(file, withLinks) &&
           TFSequenceReferences::SerializeElement(file, target, "TFSequenceElementTarget target");
}

#include "game/elements/TFElement.h"

#include "game/script/TFScriptHandles.h"

TFElement::TFElement(u32 kindWord) : kind(kindWord), serial(SerialCounter()++) {}

TFElement::~TFElement()
{
    // A script word naming the element goes stale with it.
    TFScriptHandles::Release(this);
}

TFElementSignal* TFElement::Animate(VXSurfaceId, float, const VXGeoBoundingBox2D&, u32)
{
    return nullptr;
}

bool TFElement::HitTest(const VXGeoPoint2D&, TFElement*, u32)
{
    return false;
}

const std::vector<VXGeoPoint2D>& TFElement::GetMaskLine() const
{
    static const std::vector<VXGeoPoint2D> none;
    return none;
}

const std::vector<TFElement*>& TFElement::GetParts() const
{
    static const std::vector<TFElement*> none;
    return none;
}

u32& TFElement::SerialCounter()
{
    static u32 counter = 0;
    return counter;
}

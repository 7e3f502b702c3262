#pragma once

#include "VXLibNG/VXWidgetRendered.h"
#include "game/interface/TFUIRendererSpacedText.h"

// The base of texts that flow around a reserved top-right corner: its change check is the text
// renderer's, with state 255 standing for nothing drawn.
class TFWidgetSpacedText : public VXWidgetRendered<TFUIRendererSpacedText>
{
public:
    u32 GetStateChange(u32 state) override;
};

#pragma once

#include "VXLibNG/VXWidgetBitmap.h"
#include "game/interface/VXClickablePicture.h"

// A clickable picture that shows one frame (picture index) of its resource; frame 255 shows
// nothing while the widget stays enabled.
class VXWidgetFramePicture : public VXClickablePicture<VXWidgetBitmap>
{
public:
    virtual void SetFrame(u32 frame) { m_frame = frame; }
    virtual u32 GetFrame() { return m_frame; }

protected:
    u32 ShownPicture() override { return m_frame; }

private:
    u32 m_frame = 0;
};

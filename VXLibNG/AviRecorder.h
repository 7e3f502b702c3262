#pragma once

#include "VXLibNG/VXTypes.h"
#include "platform/AviWriter.h"

#include <string>
#include <vector>

// Records what is drawn on a draw-manager surface into an AVI file: one 16-bit 5-5-5 frame per
// capture at 25 frames a second, optionally every n-th column and row only. The owner decides
// when a frame is taken; the recorder keeps no clock.
class AviRecorder
{
public:
    static constexpr u32 FRAMES_PER_SECOND = 25;

    AviRecorder() = default;
    virtual ~AviRecorder();
    AviRecorder(const AviRecorder&) = delete;
    AviRecorder& operator=(const AviRecorder&) = delete;

    // Opens the first free file of "<base>.avi", "<base>_000.avi" ... "<base>_998.avi" and
    // replaces 'baseName' by the name chosen. False when the surface cannot be locked or the
    // file cannot be written.
    bool Start(std::string& baseName, u32 unused, u32 surfaceId, u16 sizeDivisor);
    // One surface pixel per frame pixel. Always true.
    bool CaptureFrame();
    // Each frame pixel the average of a 2 x 2 block on a 5-6-5 display. Always true.
    bool CaptureFrameAveraged();
    // Finishes the file; harmless when not recording. Always true.
    bool Stop();

    bool IsRecording() const { return !m_frameBuffer.empty(); }
    i32 GetFrameIndex() const { return m_frameIndex; }
    u16 GetFrameWidth() const { return m_frameWidth; }
    u16 GetFrameHeight() const { return m_frameHeight; }

private:
    bool Capture(bool averaged);

    i32 m_frameIndex = 0;
    u32 m_surfaceId = 0;
    std::vector<u16> m_frameBuffer;
    u16 m_sizeDivisor = 1;
    u16 m_frameWidth = 0;
    u16 m_frameHeight = 0;
    platform::AviWriter m_writer;
};

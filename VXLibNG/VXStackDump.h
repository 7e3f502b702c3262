#pragma once

#include "VXLibNG/VXTypes.h"

#include <cstdint>
#include <cstdio>
#include <string>

// Writes the stack of the reporting thread into a crash file: a 44-byte header, then the
// raw stack bytes between the current position and the recorded base.
class VXStackDump
{
public:
    VXStackDump();

    bool Write(const std::string& path);

    // The record's header fields, as Write fills them.
    struct Header
    {
        u32 stackPosition;
        u32 framePosition;
        u32 byteCount;
        u32 reserved;
        u32 context[6];
        u32 textLength;
    };

    static VXStackDump& Instance();

private:
    bool WriteRecord(std::FILE* file, uintptr_t position, uintptr_t frame);

    uintptr_t m_base = 0; // main thread's stack base as recorded at start-up
};

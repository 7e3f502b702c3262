#pragma once

// Readers that allocate each object before its checks and hand it to its owner after them leave
// that one object behind when a check ends the input with a fatal report (the game ends there,
// so it is never freed). Allocations made while a FuzzLeakPause lives are not leak-checked;
// everything else of the sanitizers stays on.

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TF_FUZZ_LSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TF_FUZZ_LSAN 1
#endif

#ifdef TF_FUZZ_LSAN
#include <sanitizer/lsan_interface.h>
#endif

class FuzzLeakPause
{
public:
    FuzzLeakPause()
    {
#ifdef TF_FUZZ_LSAN
        __lsan_disable();
#endif
    }
    ~FuzzLeakPause()
    {
#ifdef TF_FUZZ_LSAN
        __lsan_enable();
#endif
    }
    FuzzLeakPause(const FuzzLeakPause&) = delete;
    FuzzLeakPause& operator=(const FuzzLeakPause&) = delete;
};

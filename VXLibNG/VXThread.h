#pragma once

#include "VXLibNG/VXTypes.h"

namespace platform
{
class Thread;
}

// Base of the library's long-lived thread objects: the thread's identity and its handle. Creating
// and stopping the thread are the derived class's business.
class VXThread
{
public:
    VXThread();
    // Deletes the thread handle when this object created the thread. The derived class stops the
    // thread first; the handle joins a thread that is still running rather than leave it loose.
    virtual ~VXThread();
    VXThread(const VXThread&) = delete;
    VXThread& operator=(const VXThread&) = delete;

    u32 GetThreadId() const { return m_threadId; }
    platform::Thread* GetThreadHandle() const { return m_thread; }
    bool IsStarted() const { return m_started != 0; }
    bool OwnsHandle() const { return m_ownsHandle != 0; }

protected:
    u32 m_threadId = 0;
    platform::Thread* m_thread = nullptr;
    u8 m_started;
    u8 m_ownsHandle;
};

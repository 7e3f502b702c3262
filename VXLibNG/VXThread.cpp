/*
 * Starts without a handle and deletes one only when owned.
 */
#include "VXLibNG/VXThread.h"

#include "platform/Thread.h"

VXThread::VXThread() : m_started(0), m_ownsHandle(0) {}

VXThread::~VXThread()
{
    if (m_ownsHandle == 1)
        delete m_thread;
}

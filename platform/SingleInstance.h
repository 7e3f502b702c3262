#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace platform
{

// Keeps one copy of the program running per user. The running copy holds an exclusive lock on
// a file in the user's runtime folder and listens on a local socket beside it; a second copy
// finds the lock taken and knocks on the socket, and the running copy reports each knock.
class SingleInstance
{
public:
    explicit SingleInstance(const std::string& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // $XDG_RUNTIME_DIR, else a private folder under the temporary folder.
    static std::string RuntimeFolder();

    // True when this copy now holds the lock (it is the only one). False when another copy
    // holds it; that copy has then been knocked at. Also false, with 'failed' set, when the
    // lock cannot be set up at all (the caller may then run without the guarantee).
    bool Acquire(bool* failed = nullptr);

    // Starts a thread that calls 'onKnock' for every knock of a later copy; only after Acquire.
    // The call happens on that thread: the callback hands the news over to the main thread.
    bool Listen(std::function<void()> onKnock);

    // Stops listening and gives up the lock.
    void Release();

    const std::string& LockPath() const { return m_lockPath; }
    const std::string& SocketPath() const { return m_socketPath; }

private:
    bool Knock() const;

    std::string m_lockPath;
    std::string m_socketPath;
    int m_lockFd = -1;
    int m_listenFd = -1;
    int m_wakeFd[2] = {-1, -1};
    std::thread m_thread;
};

} // namespace platform

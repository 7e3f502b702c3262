/*
 * Lets one process own a name, through a lock file, and hear from later ones, through a Unix
 * socket with the same base name. Acquire takes the lock or knocks; Listen needs the lock and
 * starts a thread that polls the socket together with a wake pipe. Release writes to that pipe,
 * joins the thread and then closes the descriptors. The thread reads them without a mutex, so they
 * must not change before the join.
 */
#include "platform/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform
{
namespace
{

std::string SafeName(const std::string& name)
{
    std::string out;
    // Replacing '/' keeps the result one file name: "My Game/1.0" becomes "My_Game_1.0". The cast
    // is needed because isalnum is undefined for most negative values.
    for (char c : name)
        out += (isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.') ? c : '_';
    return out;
}

bool FillAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The path must fit with its NUL; a cut one would name another socket.
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

SingleInstance::SingleInstance(const std::string& name)
{
    std::string base = RuntimeFolder() + "/" + SafeName(name);
    m_lockPath = base + ".lock";
    m_socketPath = base + ".sock";
}

SingleInstance::~SingleInstance()
{
    Release();
}

std::string SingleInstance::RuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/')
        return runtime;
    std::string folder = "/tmp/tavishfenn-" + std::to_string(getuid());
    mkdir(folder.c_str(), 0700);
    return folder;
}

bool SingleInstance::Acquire(bool* failed)
{
    if (failed)
        *failed = false;
    if (m_lockFd >= 0)
        return true;
    // O_CLOEXEC keeps a program started from here from inheriting the descriptor and holding the
    // lock beyond this process's life.
    int fd = open(m_lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        if (failed)
            *failed = true;
        return false;
    }
    // The kernel drops the lock when its holder dies, so a lock file left on disk blocks nobody.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        close(fd);
        if (errno != EWOULDBLOCK)
        {
            if (failed)
                *failed = true;
            return false;
        }
        Knock();
        return false;
    }
    m_lockFd = fd;
    return true;
}

bool SingleInstance::Knock() const
{
    sockaddr_un address;
    if (!FillAddress(m_socketPath, address))
        return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool sent = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
    {
        char byte = 0;
        // The listener closes without reading; MSG_NOSIGNAL turns a possible SIGPIPE into a plain
        // error.
        sent = send(fd, &byte, 1, MSG_NOSIGNAL) == 1;
    }
    close(fd);
    return sent;
}

bool SingleInstance::Listen(std::function<void()> onKnock)
{
    if (m_lockFd < 0 || m_listenFd >= 0)
        return false;
    sockaddr_un address;
    if (!FillAddress(m_socketPath, address))
        return false;
    // The lock is ours, so a socket file left over by a copy that died is stale.
    unlink(m_socketPath.c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0 ||
        pipe2(m_wakeFd, O_CLOEXEC) != 0)
    {
        close(fd);
        return false;
    }
    m_listenFd = fd;
    m_thread = std::thread(
        [this, onKnock = std::move(onKnock)]
        {
            for (;;)
            {
                pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_wakeFd[0], POLLIN, 0}};
                if (poll(fds, 2, -1) < 0)
                {
                    if (errno == EINTR)
                        continue;
                    return;
                }
                // Tested before the socket, so a stop request wins over a waiting knock.
                if (fds[1].revents)
                    return;
                if (fds[0].revents & POLLIN)
                {
                    int client = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
                    if (client >= 0)
                    {
                        close(client);
                        if (onKnock)
                            onKnock();
                    }
                }
            }
        });
    return true;
}

// Must not be called from onKnock, as the thread would then join itself. A second call does
// nothing, since closed descriptors are set to -1.
void SingleInstance::Release()
{
    if (m_thread.joinable())
    {
        char byte = 0;
        if (write(m_wakeFd[1], &byte, 1) != 1)
        {
            // The pipe cannot be full with one byte; nothing else to try.
        }
        m_thread.join();
    }
    for (int* fd : {&m_wakeFd[0], &m_wakeFd[1]})
    {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
    if (m_listenFd >= 0)
    {
        close(m_listenFd);
        // Removed while the lock is still held; afterwards the file could already belong to the
        // next copy.
        unlink(m_socketPath.c_str());
        m_listenFd = -1;
    }
    if (m_lockFd >= 0)
    {
        close(m_lockFd);
        m_lockFd = -1;
    }
}

} // namespace platform

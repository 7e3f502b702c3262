#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

// What RunTestInFolder returns for a child that was still running at its deadline (and was killed).
constexpr int kChildStillRunning = 1000;

// Runs one (usually DISABLED_) test of this test program in a new process whose start-up
// folder is 'folder', so that what the program fixes at start-up (the release log, the crash
// folder) is that folder. Returns the exit code; standard error lands in 'errors'. With a
// deadline in seconds, a child that has not ended by then is killed and kChildStillRunning
// returned, so that a test of a path that must end cannot hang the run.
inline int RunTestInFolder(const std::string& folder, const std::string& test, std::string* errors = nullptr,
                           int deadlineSeconds = 0)
{
    std::string errorFile = folder + "/child-stderr.txt";
    // Made before the fork: the child of a threaded test may not allocate before exec.
    const std::string filter = "--gtest_filter=" + test;
    const char* args[] = {"/proc/self/exe", filter.c_str(), "--gtest_also_run_disabled_tests", nullptr};
    pid_t pid = fork();
    if (pid == 0)
    {
        if (chdir(folder.c_str()) != 0)
            _exit(120);
        int fd = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0)
            dup2(fd, 2);
        execv("/proc/self/exe", const_cast<char* const*>(args));
        _exit(121);
    }
    int status = 0;
    bool stillRunning = false;
    if (deadlineSeconds > 0)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(deadlineSeconds);
        while (waitpid(pid, &status, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() >= deadline)
            {
                stillRunning = true;
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    else
        waitpid(pid, &status, 0);
    if (errors)
    {
        *errors = std::string();
        if (FILE* f = fopen(errorFile.c_str(), "rb"))
        {
            char buffer[4096];
            size_t n;
            while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
                errors->append(buffer, n);
            fclose(f);
        }
        unlink(errorFile.c_str());
    }
    if (stillRunning)
        return kChildStillRunning;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

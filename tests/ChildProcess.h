#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

// Runs one (usually DISABLED_) test of this test program in a new process whose start-up
// folder is 'folder', so that what the program fixes at start-up (the release log, the crash
// folder) is that folder. Returns the exit code; standard error lands in 'errors'.
inline int RunTestInFolder(const std::string& folder, const std::string& test, std::string* errors = nullptr)
{
    std::string errorFile = folder + "/child-stderr.txt";
    pid_t pid = fork();
    if (pid == 0)
    {
        if (chdir(folder.c_str()) != 0)
            _exit(120);
        int fd = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0)
            dup2(fd, 2);
        std::string filter = "--gtest_filter=" + test;
        const char* args[] = {"/proc/self/exe", filter.c_str(), "--gtest_also_run_disabled_tests", nullptr};
        execv("/proc/self/exe", const_cast<char* const*>(args));
        _exit(121);
    }
    int status = 0;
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
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

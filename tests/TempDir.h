#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// The folder that holds every TempDir of a test program and of the children it starts. A child
// that ends the program on purpose (a death test, a fatal read in a child process) never runs
// its destructors, so the program that made the root removes it, with whatever the children
// left, when it exits. A forked child inherits the object but not the right to remove it.
class TempRoot
{
public:
    static const std::string& Path()
    {
        static TempRoot root;
        return root.m_path;
    }

private:
    static constexpr const char* kVariable = "TF_TEST_TEMP_ROOT";

    TempRoot()
    {
        if (const char* inherited = std::getenv(kVariable); inherited && *inherited &&
            std::filesystem::is_directory(inherited))
        {
            m_path = inherited;
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "tf-test-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
        {
            m_path = std::filesystem::temp_directory_path().string();
            return;
        }
        m_path = pattern;
        m_owner = getpid();
        setenv(kVariable, m_path.c_str(), 1);
    }
    ~TempRoot()
    {
        if (m_owner != getpid())
            return;
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }

    std::string m_path;
    pid_t m_owner = 0;
};

// A fresh folder under the test program's temporary root, removed with the object.
class TempDir
{
public:
    TempDir()
    {
        std::string pattern = TempRoot::Path() + "/dir-XXXXXX";
        char* made = mkdtemp(pattern.data());
        m_path = made ? made : "";
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

    // Writes a file below the folder, creating the folders on the way.
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        std::filesystem::path full = std::filesystem::path(m_path) / name;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << bytes;
        return full.string();
    }

    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string m_path;
};

#pragma once
// The environment and arguments of a program a test starts, made before the fork: between fork
// and exec a child of a threaded test may not allocate (another thread may have held the
// allocator's lock at the fork, and the child would wait on it for ever).

#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

class ChildEnvironment
{
public:
    // Starts from this process's own environment.
    ChildEnvironment()
    {
        for (char** entry = environ; *entry; ++entry)
            m_lines.emplace_back(*entry);
    }

    ChildEnvironment& Set(const std::string& key, const std::string& value)
    {
        Unset(key);
        m_lines.push_back(key + "=" + value);
        return *this;
    }

    ChildEnvironment& Unset(std::string_view key)
    {
        std::erase_if(m_lines, [&](const std::string& line) {
            return line.size() > key.size() && line[key.size()] == '=' && line.compare(0, key.size(), key) == 0;
        });
        return *this;
    }

    const char* Get(std::string_view key) const
    {
        for (const std::string& line : m_lines)
            if (line.size() > key.size() && line[key.size()] == '=' && line.compare(0, key.size(), key) == 0)
                return line.c_str() + key.size() + 1;
        return nullptr;
    }

    // The array for execve; valid while this object lives unchanged.
    char* const* Envp()
    {
        m_pointers.clear();
        for (std::string& line : m_lines)
            m_pointers.push_back(line.data());
        m_pointers.push_back(nullptr);
        return m_pointers.data();
    }

private:
    std::vector<std::string> m_lines;
    std::vector<char*> m_pointers;
};

// argv for execve from a program path and its words; valid while 'words' lives.
inline std::vector<char*> ChildArguments(const char* program, const std::vector<std::string>& words)
{
    std::vector<char*> args{const_cast<char*>(program)};
    for (const std::string& w : words)
        args.push_back(const_cast<char*>(w.c_str()));
    args.push_back(nullptr);
    return args;
}

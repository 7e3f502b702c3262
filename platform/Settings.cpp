/*
 * Keeps named values in memory and mirrors them in a text file, one escaped line per value. Open
 * turns the key into a path, clears leftover temporaries and then loads or creates the file; a
 * non-empty m_path marks the object as open. The setters load the file again, change one entry and
 * save. Save writes a temporary named after the process id, the pattern that RemoveLitter looks
 * for.
 */
#include "platform/Settings.h"

#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform
{
namespace
{

// Names and texts are stored one per line: backslash and line breaks are escaped, and so is
// '=' in names, which separates the name from its typed value, and a '#' that starts a name,
// which would make the line a comment.
std::string Escape(const std::string& text, bool name)
{
    std::string out;
    // The name "#a=b" becomes "\#a\=b". Unescape needs no special case for either character, since
    // it takes an unknown escape as the character itself.
    if (name && !text.empty() && text[0] == '#')
        out += '\\';
    for (char c : text)
    {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '=' && name)
            out += "\\=";
        else
            out += c;
    }
    return out;
}

// Reverses Escape; a lone backslash at the end of the text is kept.
std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        char c = text[i];
        if (c == '\\' && i + 1 < text.size())
        {
            char n = text[++i];
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        }
        else
            out += c;
    }
    return out;
}

// Position of the first '=' that is not escaped.
size_t FindSeparator(const std::string& line)
{
    for (size_t i = 0; i < line.size(); ++i)
    {
        // Steps over the escaped character: in "a\=b=sz:x" the '=' at 2 is passed and 4 is
        // returned.
        if (line[i] == '\\')
            ++i;
        else if (line[i] == '=')
            return i;
    }
    return std::string::npos;
}

// Creates the folders above the last slash: "/a/b/c.cfg" makes "/a" and "/a/b". The search starts
// at 1 so that the root gives no empty part.
bool MakeFolders(const std::string& path)
{
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1))
    {
        std::string part = path.substr(0, pos);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

} // namespace

std::string Settings::ConfigFolder()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config";
}

std::string Settings::PathForKey(const std::string& key)
{
    std::vector<std::string> parts;
    std::string part;
    // The added backslash ends the last component, so the same branch stores it.
    for (char c : key + "\\")
    {
        if (c == '\\' || c == '/')
        {
            // Dropping these components makes doubled separators harmless and keeps ".." from
            // leading out of ConfigFolder.
            if (!part.empty() && part != "." && part != "..")
                parts.push_back(part);
            part.clear();
        }
        else
            part += c;
    }
    if (!parts.empty() && parts.front() == "Software")
        parts.erase(parts.begin());
    // With the folder "/home/u/.config", the key "Software\Maker\Product 1.0" gives
    // "/home/u/.config/Maker/Product 1.0.cfg".
    std::string path = ConfigFolder();
    for (const std::string& p : parts)
        path += "/" + p;
    return path + ".cfg";
}

namespace
{


// "/x" gives "/", and a name without a slash gives ".".
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Removes the "<file>.tmp<pid>" files that a process which died while saving left beside 'path'.
void RemoveLitter(const std::string& path)
{
    const std::string folder = FolderOf(path);
    const std::string prefix = path.substr(path.rfind('/') + 1) + ".tmp";
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string digits = name.substr(prefix.size());
        // Nine digits at most fit into pid_t. A name with other characters after the prefix is not
        // one that Save makes, so it stays.
        if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9)
            continue;
        const pid_t owner = static_cast<pid_t>(std::atol(digits.c_str()));
        // A process that still runs may be writing it.
        if (owner > 0 && owner != getpid() && kill(owner, 0) == 0)
            continue;
        // Our own id gets here too: Save renames or removes its file before it returns, so one
        // found now is taken for the remains of an earlier process with that id.
        std::remove((folder + "/" + name).c_str());
    }
    closedir(dir);
}

} // namespace

bool Settings::Open(const std::string& key, bool create)
{
    Close();
    std::string path = PathForKey(key);
    RemoveLitter(path);
    if (access(path.c_str(), F_OK) != 0)
    {
        if (!create || !MakeFolders(path))
            return false;
        // Save writes to m_path, so it is set first and cleared again on failure, which keeps
        // IsOpen right. Close has emptied m_values, so the new file holds just the heading line.
        m_path = path;
        if (!Save())
        {
            m_path.clear();
            return false;
        }
        return true;
    }
    m_path = path;
    if (!Load())
    {
        m_path.clear();
        return false;
    }
    return true;
}

void Settings::Close()
{
    m_path.clear();
    m_values.clear();
}

// Replaces m_values with the file's content. Lines without a separator or a known type are passed
// over without failing the load, and of two lines with one name the later wins.
bool Settings::Load()
{
    std::ifstream in(m_path, std::ios::binary);
    if (!in)
        return false;
    // Done after the file has opened, so that a failed Load leaves the values in memory as they
    // were.
    m_values.clear();
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        size_t eq = FindSeparator(line);
        if (eq == std::string::npos)
            continue;
        std::string name = Unescape(line.substr(0, eq));
        std::string rest = line.substr(eq + 1);
        Value value;
        if (rest.rfind("sz:", 0) == 0)
        {
            value.type = Type::String;
            value.text = Unescape(rest.substr(3));
        }
        else if (rest.rfind("dword:", 0) == 0)
        {
            value.type = Type::Number;
            value.number = static_cast<uint32_t>(std::strtoul(rest.c_str() + 6, nullptr, 10));
        }
        else
            continue;
        m_values[name] = value;
    }
    return true;
}

bool Settings::Save() const
{
    std::ostringstream out;
    out << "# Settings of one product key: name=sz:text or name=dword:number\n";
    for (const auto& [name, value] : m_values)
    {
        out << Escape(name, true) << '=';
        if (value.type == Type::String)
            out << "sz:" << Escape(value.text, false) << '\n';
        else
            out << "dword:" << value.number << '\n';
    }
    // It lies beside the target because rename replaces a file in one step within one file system.
    // The id keeps two processes from writing the same temporary.
    std::string temp = m_path + ".tmp" + std::to_string(getpid());
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        if (!file)
            return false;
        file << out.str();
        // The close writes what is still buffered: a full disk shows there at the latest.
        file.close();
        // On the disk before the rename, so that a power loss leaves the old file or the new one.
        if (!file || !FileSystem::FlushToDisk(temp, false))
        {
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), m_path.c_str()) != 0)
    {
        std::remove(temp.c_str());
        return false;
    }
    // The rename changes the folder, not the file's data, hence this second flush. Its result is
    // not used, as the new file is already in place.
    FileSystem::FlushToDisk(FolderOf(m_path), true);
    return true;
}

bool Settings::QueryRaw(const std::string& name, std::vector<uint8_t>& bytes) const
{
    auto it = m_values.find(name);
    if (it == m_values.end())
        return false;
    bytes.clear();
    if (it->second.type == Type::String)
    {
        bytes.assign(it->second.text.begin(), it->second.text.end());
        bytes.push_back(0);
    }
    else
    {
        // Lowest byte first on any machine: 0x12345678 gives 78 56 34 12.
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(it->second.number >> (8 * i)));
    }
    return true;
}

// Nothing is converted: a number counts as missing here, and 'text' then stays as it was.
// QueryNumber treats strings likewise.
bool Settings::QueryString(const std::string& name, std::string& text) const
{
    auto it = m_values.find(name);
    if (it == m_values.end() || it->second.type != Type::String)
        return false;
    text = it->second.text;
    return true;
}

bool Settings::QueryNumber(const std::string& name, uint32_t& number) const
{
    auto it = m_values.find(name);
    if (it == m_values.end() || it->second.type != Type::Number)
        return false;
    number = it->second.number;
    return true;
}

bool Settings::SetString(const std::string& name, const std::string& text)
{
    if (!IsOpen())
        return false;
    Load(); // pick up what another holder of the key wrote meanwhile
    // An existing entry may change its type here; 'type' decides which field Save writes.
    Value& value = m_values[name];
    value.type = Type::String;
    value.text = text;
    return Save();
}

bool Settings::SetNumber(const std::string& name, uint32_t number)
{
    if (!IsOpen())
        return false;
    // The result is not used: if the file cannot be read, the values in memory are kept and
    // written back.
    Load();
    Value& value = m_values[name];
    value.type = Type::Number;
    value.number = number;
    return Save();
}

} // namespace platform

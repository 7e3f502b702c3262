#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform
{

// One settings file per product key, in the user's configuration folder: named values that are
// either strings or 32-bit numbers, as the game's installer record keeps them. Every write
// rewrites the whole file (through a temporary file and a rename), so values that another part
// of the game stored under the same key are kept.
class Settings
{
public:
    enum class Type : uint8_t
    {
        String = 1,
        Number = 4,
    };

    struct Value
    {
        Type type = Type::String;
        std::string text;    // String
        uint32_t number = 0; // Number
    };

    // $XDG_CONFIG_HOME, else $HOME/.config.
    static std::string ConfigFolder();
    // The file that holds a key such as "Software\Maker\Product 1.0": the key's components
    // below "Software" become folders, the last one the file name with ".cfg" appended.
    static std::string PathForKey(const std::string& key);

    // Reads the key's file. Without 'create' a missing file is a failure; with it the file (and
    // its folders) is created when missing. False when the key cannot be opened.
    bool Open(const std::string& key, bool create);
    bool IsOpen() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }

    // Raw bytes of a value as the registry hands them out: a string with its terminating NUL,
    // a number as four little-endian bytes. False when the value does not exist.
    bool QueryRaw(const std::string& name, std::vector<uint8_t>& bytes) const;
    bool QueryString(const std::string& name, std::string& text) const;
    bool QueryNumber(const std::string& name, uint32_t& number) const;

    // Store a value and write the file at once; false when the file cannot be written.
    bool SetString(const std::string& name, const std::string& text);
    bool SetNumber(const std::string& name, uint32_t number);

    void Close();

private:
    bool Load();
    bool Save() const;

    std::string m_path;
    std::map<std::string, Value> m_values;
};

} // namespace platform

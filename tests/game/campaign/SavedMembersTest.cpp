// The member-by-member list of the saving classes (game/campaign/saved-members.md) held against
// the classes themselves: every data member of each listed class is named with its kind, no name
// is left over, and a member said to be saved is used by its record's source.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

std::string ReadSource(const std::string& relative)
{
    std::ifstream in(std::string(TF_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text with its comments blanked out; a quote's contents are kept as they stand.
std::string WithoutComments(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '"' || text[i] == '\'')
        {
            const char quote = text[i];
            out += text[i];
            for (++i; i < text.size() && text[i] != quote && text[i] != '\n'; ++i)
            {
                if (text[i] == '\\' && i + 1 < text.size())
                    out += text[i++];
                out += text[i];
            }
            if (i < text.size())
                out += text[i];
        }
        else if (text.compare(i, 2, "//") == 0)
            while (i + 1 < text.size() && text[i + 1] != '\n')
                ++i;
        else if (text.compare(i, 2, "/*") == 0)
        {
            const size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 1;
            out += ' ';
        }
        else
            out += text[i];
    }
    return out;
}

// The declarations at the top level of the class body, each without its nested braces' contents.
std::vector<std::string> ClassStatements(const std::string& header, const std::string& name)
{
    const std::string text = WithoutComments(header);
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(R"(\b(class|struct)\s+)" + name + R"(\b[^;{]*\{)")))
        return {};
    std::vector<std::string> statements;
    std::string current;
    int depth = 1;
    // Parentheses open in the declaration at hand: a brace in them is a default argument's.
    int parens = 0;
    for (size_t i = static_cast<size_t>(m.position(0) + m.length(0)); i < text.size() && depth > 0; ++i)
    {
        const char c = text[i];
        if (depth == 1 && (c == '(' || c == ')'))
            parens += c == '(' ? 1 : -1;
        if (depth == 1 && parens > 0)
            current += c;
        else if (c == '{')
        {
            if (++depth == 2)
                current += "{}";
        }
        else if (c == '}')
        {
            // A function body ends its declaration; a nested type's body waits for its ';'.
            if (--depth == 1 && current.find('(') != std::string::npos &&
                !std::regex_search(current, std::regex(R"(^\s*(enum|struct|class|union)\b)")))
            {
                statements.push_back(current);
                current.clear();
            }
        }
        else if (depth == 1)
        {
            if (c == ';')
            {
                statements.push_back(current);
                current.clear();
            }
            else if (c == ':' && std::regex_match(current, std::regex(R"(\s*(public|protected|private)\s*)")))
                current.clear();
            else
                current += c;
        }
    }
    return statements;
}

// The class's non-static data members, in declaration order.
std::vector<std::string> DataMembers(const std::string& header, const std::string& name)
{
    std::vector<std::string> members;
    const std::regex skipped(R"(^\s*(using|friend|typedef|static_assert|template|static|inline static)\b)");
    const std::regex nestedType(R"(^\s*(enum|struct|class|union)\b)");
    const std::regex forwardType(R"(^\s*(enum|struct|class|union)\s+\w+\s*$)");
    const std::regex operatorDeclaration(R"(\boperator\b)");
    for (std::string s : ClassStatements(header, name))
    {
        // An operator's '=' ("operator=") is not an initialiser.
        if (std::regex_search(s, skipped) || std::regex_search(s, forwardType) ||
            std::regex_search(s, operatorDeclaration) ||
            (std::regex_search(s, nestedType) && s.find("{}") != std::string::npos))
            continue;
        // Before any initialiser, a parenthesis outside <> declares a function.
        const std::string head = s.substr(0, std::min(s.find('='), s.find('{')));
        int angle = 0;
        bool function = false;
        for (const char c : head)
        {
            angle += c == '<' ? 1 : c == '>' ? -1 : 0;
            function = function || (c == '(' && angle == 0);
        }
        if (function)
            continue;
        // The declarators, split at the commas outside brackets, each without its initialiser.
        int depth = 0;
        std::vector<std::string> declarators(1);
        for (const char c : s)
        {
            depth += (c == '<' || c == '(' || c == '{') ? 1 : (c == '>' || c == ')' || c == '}') ? -1 : 0;
            if (c == ',' && depth == 0)
                declarators.emplace_back();
            else
                declarators.back() += c;
        }
        for (std::string d : declarators)
        {
            d = std::regex_replace(d.substr(0, std::min(d.find('='), d.find('{'))),
                                   std::regex(R"(\[[^\]]*\])"), "");
            std::smatch last;
            if (std::regex_search(d, last, std::regex(R"(([A-Za-z_]\w*)\s*$)")))
                members.push_back(last[1]);
        }
    }
    return members;
}

struct ListedClass
{
    std::string name, header;
    // The sources that write the record, one or more.
    std::vector<std::string> records;
    std::map<std::string, std::string> kinds;
};

std::vector<ListedClass> ReadList()
{
    std::vector<ListedClass> classes;
    std::istringstream in(ReadSource("game/campaign/saved-members.md"));
    const std::regex section(R"(^## (\w+) (\S+) (\S+(?: \S+)*)\s*$)"),
        entry(R"(^- (\w+): (saved|rebuilt|none|dropped)\b(.*))");
    for (std::string line; std::getline(in, line);)
    {
        std::smatch m;
        if (std::regex_match(line, m, section))
        {
            std::istringstream sources(m[3].str());
            std::vector<std::string> records;
            for (std::string source; sources >> source;)
                records.push_back(source);
            classes.push_back({m[1], m[2], records, {}});
        }
        else if (std::regex_match(line, m, entry) && !classes.empty())
        {
            EXPECT_TRUE(classes.back().kinds.emplace(m[1], m[2]).second)
                << classes.back().name << "::" << m[1];
        }
        else if (line.rfind("- ", 0) == 0 && !classes.empty())
            ADD_FAILURE() << "a line without a known kind: " << line;
    }
    return classes;
}

// The class body's declarations of a member function Serialize<anything> taking the archive.
std::vector<std::string> RecordDeclarations(const std::string& header, const std::string& name)
{
    std::vector<std::string> found;
    const std::regex record(R"(\bSerialize\w*\s*\(\s*VXFile\s*[&*])");
    for (const std::string& statement : ClassStatements(header, name))
        if (std::regex_search(statement, record))
            found.push_back(statement);
    return found;
}

// A class writes a record when its body declares a member function Serialize<anything>(VXFile&...)
// or (VXFile*...), static or not: the element's Serialize, the AI's SerializeLocal and a pointer
// helper alike.
std::vector<std::string> ClassesWithARecord(const std::string& header)
{
    std::vector<std::string> names;
    const std::string text = WithoutComments(header);
    // A class head: the name, then its body or its bases (a template's "<class T>" is none).
    const std::regex head(R"(\b(class|struct)\s+(\w+)\s*(final\s*)?(:[^;{}()]*)?\{)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), head); it != std::sregex_iterator(); ++it)
    {
        const std::string name = (*it)[2];
        if (std::find(names.begin(), names.end(), name) == names.end() &&
            !RecordDeclarations(header, name).empty())
            names.push_back(name);
    }
    return names;
}

} // namespace

TEST(SavedMembers, EachListedClassNamesEveryDataMemberWithItsKind)
{
    const std::vector<ListedClass> classes = ReadList();
    ASSERT_GE(classes.size(), 4u);
    for (const ListedClass& c : classes)
    {
        SCOPED_TRACE(c.name);
        const std::string header = ReadSource(c.header);
        ASSERT_FALSE(header.empty()) << c.header;
        // The record may be written in several sources (a kind of AI writes a field of its base).
        std::string record;
        for (const std::string& source : c.records)
        {
            const std::string text = ReadSource(source);
            EXPECT_FALSE(text.empty()) << source;
            record += WithoutComments(text) + "\n";
        }
        // The record is defined in a source, or in the class body itself.
        const std::vector<std::string> declared = RecordDeclarations(header, c.name);
        ASSERT_TRUE(record.find(c.name + "::Serialize") != std::string::npos ||
                    std::any_of(declared.begin(), declared.end(),
                                [](const std::string& d) { return d.find("{}") != std::string::npos; }))
            << "its sources hold no record";
        const std::vector<std::string> members = DataMembers(header, c.name);
        std::set<std::string> recordWords;
        for (size_t i = 0; i < record.size();)
        {
            size_t end = i;
            while (end < record.size() &&
                   (std::isalnum(static_cast<unsigned char>(record[end])) || record[end] == '_'))
                ++end;
            if (end > i)
                recordWords.insert(record.substr(i, end - i));
            i = end + 1;
        }
        std::set<std::string> left;
        for (const auto& [member, kind] : c.kinds)
            left.insert(member);
        for (const std::string& member : members)
        {
            const auto it = c.kinds.find(member);
            if (it == c.kinds.end())
            {
                ADD_FAILURE() << member << " is not in the list";
                continue;
            }
            left.erase(member);
            if (it->second == "saved")
                EXPECT_TRUE(recordWords.count(member))
                    << member << " is said to be saved, but its record's sources do not use it";
        }
        for (const std::string& member : left)
            ADD_FAILURE() << member << " is listed, but the class has no such member";
    }
}

TEST(SavedMembers, EveryClassWithARecordInTheGameIsListed)
{
    std::set<std::string> listed;
    for (const ListedClass& c : ReadList())
        listed.insert(c.name);
    size_t found = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(TF_SOURCE_DIR) + "/game"))
    {
        if (entry.path().extension() != ".h")
            continue;
        const std::string relative =
            std::filesystem::relative(entry.path(), std::filesystem::path(TF_SOURCE_DIR)).generic_string();
        for (const std::string& name : ClassesWithARecord(ReadSource(relative)))
        {
            ++found;
            EXPECT_TRUE(listed.count(name))
                << name << " (" << relative << ") writes a record the list leaves out";
        }
    }
    EXPECT_GE(found, listed.size());
}

TEST(SavedMembers, TheHeaderReaderFindsDataMembersAndPassesOverTheRest)
{
    const std::string header = R"(
class Sample : public Base
{
public:
    Sample() = default;
    Sample& operator=(const Sample&) = delete;
    struct Forward;
    ~Sample() override { Clear(); }
    bool Serialize(VXFile& file) override;
    static u16 s_shared;
    static constexpr u16 kFrames = 20;
    enum Mode
    {
        ModeA = 1, // a comment; with a semicolon
    };
    struct Entry
    {
        u16 inner = 0;
    };
    void Report(const std::function<void(const char*)>& print = {}) const;
    u32 first = 3, second;
    std::map<u32, std::pair<u8, u8>> table;
    std::function<void(int)> callback;
    u8 bytes[3] = {};
    TFElement* pointer = nullptr;
    VXGeoPoint2D point{1, 2};

private:
    /* a block
       comment */ int last;
    void Step(int a, int b) const { if (a) { b = a; } }
};
)";
    EXPECT_EQ(DataMembers(header, "Sample"), (std::vector<std::string>{"first", "second", "table", "callback",
                                                                       "bytes", "pointer", "point", "last"}));
}

// The finder names each class whose body declares a Serialize… member taking the archive, and no
// other: not a template's parameter, an enum or a function defined outside its class.
TEST(SavedMembers, TheRecordFinderNamesTheClassesThatDeclareARecord)
{
    const std::string header = R"(
class VXFile;
enum class Kind : u8 { A, B };
template <class Weapon> class Holder
{
    bool Serialize(VXFile& file) { return Weapon::SerializePointer(file, m_weapon); }
    Weapon* m_weapon = nullptr;
};
class Mind : public virtual Base
{
    static bool SerializeSectorPointer(VXFile& file, TFSector*& sector);
};
struct Settings final
{
    u32 SerializeSettings(VXFile* file);
};
class Quiet
{
    // bool SerializeNothing(VXFile& file);
    bool Load(VXFile& file);
};
template <class Weapon> bool Holder<Weapon>::Check(VXFile& file)
{
    return SerializeOther(file);
}
)";
    EXPECT_EQ(ClassesWithARecord(header), (std::vector<std::string>{"Holder", "Mind", "Settings"}));
}

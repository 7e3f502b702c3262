// The promises a recorded story makes about its own run, written as "expect" lines of its input
// file and verified by run_level and run_game when asked with --check:
//
//   [<frame>] expect line "<text>" ["<text>" ...]   a printed line holds the text (with several
//                                                   texts: lines holding them follow in this order)
//   [<frame>] expect no line "<text>"               no printed line holds the text
//
// With a frame (run_game: a pass) the promise holds by the end of that frame; without one, by the
// end of the run. A '*' in a text stands for any run of characters within the line, a '$' that
// ends a text for the line's end; '\"' is a quote. The tool's standard output passes through a
// file of its own while the run goes, so that every printed line is seen with the frame it came in
// and still reaches the output, frame by frame. At the end each check that fails prints
// "check failed: <file>:<line>: <the line>: <why>", then "checks: H of N held"; the run ends with
// code 4 when one failed, 0 when all held.
//
// An input line that ends with "# key" (or "# key: <what it brings about>") is a key line: the
// input the story's promises turn on. With --cut the tool leaves the key lines out and ends the
// run at the first check that fails; such a run must fail, or the checks do not hold the story
// to what its key lines do.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

class StoryChecks
{
public:
    static constexpr int kFailedCode = 4;

    // 'rest' is what follows "expect" on line 'number' of 'file'; false with the reason when it
    // does not read as a check.
    bool Add(const std::string& file, unsigned number, const std::string& line, const std::string& rest,
             std::optional<unsigned> frame, std::string& why)
    {
        Check check{file + ":" + std::to_string(number), line, frame};
        size_t at = 0;
        std::string first = Word(rest, at);
        if (first == "no")
        {
            check.absent = true;
            first = Word(rest, at);
        }
        if (first != "line")
        {
            why = "expect takes line or no line and quoted texts";
            return false;
        }
        for (;;)
        {
            while (at < rest.size() && (rest[at] == ' ' || rest[at] == '\t'))
                ++at;
            if (at >= rest.size())
                break;
            std::string text;
            if (!Quoted(rest, at, text) || text.empty())
            {
                why = "expect's texts are quoted and not empty";
                return false;
            }
            check.texts.push_back(text);
        }
        if (check.texts.empty() || (check.absent && check.texts.size() != 1))
        {
            why = check.absent ? "expect no line takes one quoted text" : "expect line takes quoted texts";
            return false;
        }
        m_checks.push_back(std::move(check));
        return true;
    }

    bool Empty() const { return m_checks.empty(); }

    // Whether 'line' is one of the story's key lines, the input its promises turn on: it ends
    // with the mark "# key" (or "# key: <what it brings about>"), which is taken off here.
    bool MarkedKey(std::string& line)
    {
        static const std::regex mark("[ \\t]+#[ \\t]*key([ \\t:].*)?$");
        std::smatch found;
        if (!std::regex_search(line, found, mark))
            return false;
        line.erase(static_cast<size_t>(found.position(0)));
        ++m_keyLines;
        return true;
    }
    size_t KeyLines() const { return m_keyLines; }

    // A cut run: the tool leaves the key lines out, and the run may end as soon as a check has
    // failed (Failed()), since one failure is all it has to show.
    void Cut() { m_cut = true; }
    bool IsCut() const { return m_cut; }
    bool Failed() const { return m_failed; }

    // From here on the standard output goes through a file of this run, read back frame by frame.
    void Start()
    {
        std::fflush(stdout);
        char name[] = "/tmp/story-checks-XXXXXX";
        const int capture = mkstemp(name);
        if (capture < 0)
            return;
        unlink(name);
        m_real = dup(STDOUT_FILENO);
        if (m_real < 0 || dup2(capture, STDOUT_FILENO) < 0)
        {
            close(capture);
            return;
        }
        m_capture = capture;
        Active() = this;
        // A run that ends through exit() (a fatal report) still shows what it printed.
        std::atexit([] { if (Active()) Active()->Forward(); });
    }

    // From here on the printed lines come in 'frame'; those printed since the last call came in
    // the frame it named, and go on to the real output. A tool calls it where a frame's input is
    // fed, so that the replies to that input and what the frame's update prints count for it.
    void Frame(unsigned frame)
    {
        Forward();
        m_frame = frame;
        m_reached = true;
        if (!m_cut)
            return;
        // The checks whose frames have all been printed are decided.
        for (Check& check : m_checks)
            if (check.frame && !check.decided && *check.frame < frame)
            {
                check.decided = true;
                if (!Verify(check).empty())
                    m_failed = true;
            }
    }

    // Gives the standard output back, verifies every check and prints the verdict; the exit code.
    int Finish()
    {
        Forward();
        if (m_capture >= 0)
        {
            std::fflush(stdout);
            dup2(m_real, STDOUT_FILENO);
            close(m_real);
            close(m_capture);
            m_capture = -1;
            Active() = nullptr;
        }
        if (!m_partial.empty())
            m_lines.emplace_back(m_frame, m_partial);
        size_t held = 0;
        for (const Check& check : m_checks)
        {
            const std::string why = Verify(check);
            if (why.empty())
                ++held;
            else
                std::printf("check failed: %s: %s: %s\n", check.where.c_str(), check.line.c_str(), why.c_str());
        }
        std::printf("checks: %zu of %zu held\n", held, m_checks.size());
        std::fflush(stdout);
        return held == m_checks.size() ? 0 : kFailedCode;
    }

    // Whether 'text' holds 'pattern' somewhere, each '*' of the pattern standing for any run of
    // characters. A pattern that ends with '$' holds only where the line ends with what comes
    // before it, so that "selection:$" tells an empty selection from "selection: 0".
    static bool Holds(const std::string& text, const std::string& pattern)
    {
        const bool anchored = !pattern.empty() && pattern.back() == '$';
        const size_t end = anchored ? pattern.size() - 1 : pattern.size();
        size_t at = 0, from = 0;
        for (;;)
        {
            const size_t star = pattern.find('*', from);
            const bool last = star == std::string::npos || star >= end;
            const std::string part = pattern.substr(from, (last ? end : star) - from);
            if (last && anchored)
                return text.size() >= at + part.size() &&
                       text.compare(text.size() - part.size(), part.size(), part) == 0;
            const size_t found = text.find(part, at);
            if (found == std::string::npos)
                return false;
            at = found + part.size();
            if (last)
                return true;
            from = star + 1;
        }
    }

private:
    struct Check
    {
        std::string where, line;
        std::optional<unsigned> frame;
        bool absent = false;
        bool decided = false;
        std::vector<std::string> texts;
    };

    static StoryChecks*& Active()
    {
        static StoryChecks* active = nullptr;
        return active;
    }

    static std::string Word(const std::string& text, size_t& at)
    {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
        const size_t start = at;
        while (at < text.size() && text[at] != ' ' && text[at] != '\t')
            ++at;
        return text.substr(start, at - start);
    }

    static bool Quoted(const std::string& text, size_t& at, std::string& out)
    {
        if (text[at] != '"')
            return false;
        for (++at; at < text.size(); ++at)
        {
            if (text[at] == '"')
            {
                ++at;
                return at >= text.size() || text[at] == ' ' || text[at] == '\t';
            }
            if (text[at] == '\\' && at + 1 < text.size() && (text[at + 1] == '"' || text[at + 1] == '\\'))
                ++at;
            out += text[at];
        }
        return false;
    }

    void Forward()
    {
        if (m_capture < 0)
            return;
        std::fflush(stdout);
        struct stat info;
        if (fstat(m_capture, &info) != 0)
            return;
        char buffer[65536];
        while (m_read < info.st_size)
        {
            const ssize_t got = pread(m_capture, buffer, sizeof buffer, m_read);
            if (got <= 0)
                break;
            m_read += got;
            for (ssize_t written = 0; written < got;)
            {
                const ssize_t n = write(m_real, buffer + written, static_cast<size_t>(got - written));
                if (n <= 0)
                    break;
                written += n;
            }
            for (ssize_t i = 0; i < got; ++i)
                if (buffer[i] == '\n')
                {
                    if (m_cut)
                        for (const Check& check : m_checks)
                            if (check.absent && (!check.frame || m_frame <= *check.frame) &&
                                Holds(m_partial, check.texts[0]))
                                m_failed = true;
                    m_lines.emplace_back(m_frame, m_partial);
                    m_partial.clear();
                }
                else
                    m_partial += buffer[i];
        }
    }

    // Empty when the check holds, else why not.
    std::string Verify(const Check& check) const
    {
        const unsigned last = check.frame.value_or(~0u);
        if (check.frame && (!m_reached || m_frame < last))
            return "the run ended at frame " + std::to_string(m_frame) + ", before frame " + std::to_string(last);
        if (check.absent)
        {
            for (const auto& [frame, text] : m_lines)
                if (frame <= last && Holds(text, check.texts[0]))
                    return "printed in frame " + std::to_string(frame) + ": " + text;
            return {};
        }
        size_t next = 0;
        for (size_t i = 0; i < check.texts.size(); ++i, ++next)
        {
            while (next < m_lines.size() && m_lines[next].first <= last && !Holds(m_lines[next].second, check.texts[i]))
                ++next;
            if (next >= m_lines.size() || m_lines[next].first > last)
                return "no line holds \"" + check.texts[i] + "\"" +
                       (i > 0 ? " after \"" + check.texts[i - 1] + "\"" : std::string()) +
                       (check.frame ? " by frame " + std::to_string(last) : std::string());
        }
        return {};
    }

    std::vector<Check> m_checks;
    std::vector<std::pair<unsigned, std::string>> m_lines;
    std::string m_partial;
    unsigned m_frame = 0;
    bool m_reached = false;
    bool m_cut = false, m_failed = false;
    size_t m_keyLines = 0;
    int m_capture = -1, m_real = -1;
    off_t m_read = 0;
};

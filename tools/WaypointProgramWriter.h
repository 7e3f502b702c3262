#pragma once

// Writer of the programs that waypoints carry (their command data in 'RAIL', rail::WayPoint::data),
// byte for byte as the AI reads them: u16 number of direction entries; per entry u8 direction
// (1 forward, 2 backward) and u16 offset of its branch table; per table u16 number of branches,
// per branch u8 weight (a percentage) and u16 offset of its command list; per list u16 length,
// then the commands (a code byte, some with u16 operands). Offsets count from the program's start.

#include <cstdint>
#include <string>
#include <vector>

namespace waypoint_program
{

struct Command
{
    uint8_t code = 0;
    std::vector<uint16_t> operands;
};

inline Command Reverse() { return {0, {}}; }
inline Command StepOn() { return {1, {}}; }
inline Command GoTo(uint16_t waypoint) { return {2, {waypoint}}; }
inline Command Turn(uint16_t direction) { return {3, {direction}}; }
inline Command Wait(uint16_t ticks) { return {4, {ticks}}; }
inline Command CheckFor(uint16_t comrade, uint16_t period) { return {5, {comrade, period}}; }
inline Command CheckForSync(uint16_t comrade, uint16_t period, uint16_t waypoint) { return {6, {comrade, period, waypoint}}; }
inline Command LeaveRoute() { return {7, {}}; }
inline Command ChangeRoute(uint16_t set) { return {8, {set}}; }
inline Command RunOn() { return {9, {}}; }
inline Command RunOff() { return {10, {}}; }
inline Command LookLeft() { return {11, {}}; }
inline Command LookRight() { return {12, {}}; }
inline Command Bend(uint16_t ticks) { return {13, {ticks}}; }
inline Command PatrolStop() { return {14, {}}; }
inline Command PatrolDirection(uint16_t direction) { return {15, {direction}}; }
inline Command PatrolStart() { return {16, {}}; }

struct Branch
{
    uint8_t weight = 100;
    std::vector<Command> commands;
};

struct Entry
{
    uint8_t direction = 1; // 1 forward, 2 backward
    std::vector<Branch> branches;
};

namespace detail
{
inline void PutU16(std::string& out, size_t at, uint16_t v)
{
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>(v >> 8);
}
inline void AppendU16(std::string& out, uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
} // namespace detail

// The program of one waypoint: the entries, then their branch tables, then the command lists.
inline std::string Write(const std::vector<Entry>& entries)
{
    std::string out;
    detail::AppendU16(out, static_cast<uint16_t>(entries.size()));
    for (const Entry& entry : entries)
    {
        out.push_back(static_cast<char>(entry.direction));
        detail::AppendU16(out, 0); // the table's offset, below
    }
    std::vector<std::vector<size_t>> listSlots(entries.size());
    for (size_t e = 0; e < entries.size(); ++e)
    {
        detail::PutU16(out, 3 + e * 3, static_cast<uint16_t>(out.size()));
        detail::AppendU16(out, static_cast<uint16_t>(entries[e].branches.size()));
        for (const Branch& branch : entries[e].branches)
        {
            out.push_back(static_cast<char>(branch.weight));
            listSlots[e].push_back(out.size());
            detail::AppendU16(out, 0); // the list's offset, below
        }
    }
    for (size_t e = 0; e < entries.size(); ++e)
        for (size_t b = 0; b < entries[e].branches.size(); ++b)
        {
            detail::PutU16(out, listSlots[e][b], static_cast<uint16_t>(out.size()));
            std::string list;
            for (const Command& command : entries[e].branches[b].commands)
            {
                list.push_back(static_cast<char>(command.code));
                for (uint16_t operand : command.operands)
                    detail::AppendU16(list, operand);
            }
            detail::AppendU16(out, static_cast<uint16_t>(list.size()));
            out += list;
        }
    return out;
}

// One list for both directions of the walk.
inline std::string Always(const std::vector<Command>& commands)
{
    return Write({Entry{1, {Branch{100, commands}}}, Entry{2, {Branch{100, commands}}}});
}

} // namespace waypoint_program

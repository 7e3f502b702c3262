#pragma once

// The script trace of run_level: while it is on, every native call prints its id, name,
// arguments (by the catalogue's kinds), result and the reports it made; at the end a line lists
// the natives no script called. It wraps the native table's slots and puts them back when it
// stops, so a run without it calls the natives directly.

#include "VirtualMachine/VMReport.h"
#include "game/script/TFNativeCatalogue.h"
#include "game/script/TFNativeTable.h"
#include "game/script/TFVirtualMachine.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

class ScriptTrace
{
public:
    static void Start()
    {
        // The slots are bound first, so that binding does not undo the wrapping.
        TFVirtualMachine::InstallNatives();
        State& state = Get();
        if (state.on)
            return;
        state.on = true;
        Wrap(std::make_integer_sequence<u32, TFNativeCatalogue::kCount>());
    }

    static void Stop()
    {
        State& state = Get();
        if (!state.on)
            return;
        for (u32 id = 0; id < TFNativeCatalogue::kCount; ++id)
            TFNativeTable::Replace(id, state.originals[id]);
        state.on = false;
        std::string never;
        for (u32 id = 0; id < TFNativeCatalogue::kCount; ++id)
            if (!state.called[id])
                never += " " + std::to_string(id);
        std::printf("script: natives no script called:%s\n", never.c_str());
    }

private:
    struct State
    {
        bool on = false;
        std::array<VMNativeFunction, TFNativeCatalogue::kCount> originals{};
        std::array<bool, TFNativeCatalogue::kCount> called{};
        std::vector<std::string> reports;
        u32 depth = 0;
        VMReport::Observer chained = nullptr;
    };

    static State& Get()
    {
        static State state;
        return state;
    }

    static void Collect(u8 fatal, const std::string& message)
    {
        Get().reports.push_back(message);
        if (Get().chained)
            Get().chained(fatal, message);
    }

    static std::string Word(TFNativeKind kind, u32 word)
    {
        char text[32];
        switch (kind)
        {
        case TFNativeKind::Float:
        {
            float value;
            std::memcpy(&value, &word, sizeof value);
            std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
            break;
        }
        case TFNativeKind::Int:
        case TFNativeKind::Id:
        case TFNativeKind::Bool:
            std::snprintf(text, sizeof text, "%d", static_cast<i32>(word));
            break;
        default:
            if (word == 0)
                return "null";
            std::snprintf(text, sizeof text, "%s:%u.%u", TFNativeCatalogue::KindName(kind), word & 0xFFFF, word >> 16);
        }
        return text;
    }

    template <u32 Id> static u32 Traced(VMNativeArgs* args)
    {
        State& state = Get();
        const TFNativeRow& row = TFNativeCatalogue::Row(Id);
        std::string line = "script: native " + std::to_string(Id) + " " + row.name + "(";
        if (args->top >= 4u * row.arity)
            for (u32 i = 0; i < row.arity; ++i)
                line += (i ? ", " : "") + Word(row.args[i], args->base[args->top / 4 - row.arity + i]);
        line += ")";
        state.called[Id] = true;
        // A native that runs a script (a message, a zone's event) traces its own calls inside.
        std::vector<std::string> outer;
        outer.swap(state.reports);
        VMReport::Observer previous = VMReport::SetObserver(&Collect);
        if (previous != &Collect)
            state.chained = previous;
        ++state.depth;
        const u32 result = state.originals[Id](args);
        --state.depth;
        VMReport::SetObserver(previous);
        if (row.result != TFNativeKind::Void)
            line += " -> " + Word(row.result, result);
        std::printf("%s\n", line.c_str());
        for (const std::string& report : state.reports)
            std::printf("script:   report: %s\n", report.c_str());
        state.reports.swap(outer);
        return result;
    }

    template <u32... Ids> static void Wrap(std::integer_sequence<u32, Ids...>)
    {
        State& state = Get();
        // An array in place of a fold over the comma, which clang nests once per native and
        // refuses past 256 of them.
        const VMNativeFunction traced[] = {&Traced<Ids>...};
        for (u32 id = 0; id < sizeof...(Ids); ++id)
            state.originals[id] = TFNativeTable::Replace(id, traced[id]);
    }
};

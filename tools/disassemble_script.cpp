// Prints a ".scb" bytecode file in the assembler's text form; assembling the text again gives
// the same bytes. A broken file ends with the reader's fatal report.
// Usage: disassemble_script <file.scb>
#include "game/script/TFNativeTable.h"
#include "tools/ScriptAssembler.h"

#include <cstdio>
#include <fstream>
#include <iterator>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <file.scb>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() > SCSerialize::kMaxFileBytes)
    {
        std::fprintf(stderr, "%s is larger than a script file can be\n", argv[1]);
        return 1;
    }
    SCSerialize program;
    program.LoadFromBytes(bytes.data(), static_cast<u32>(bytes.size()), argv[1]);
    std::string text =
        ScriptDisassembler(TFNativeTable::Entries(), TFNativeTable::Count()).Disassemble(program);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

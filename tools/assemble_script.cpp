// Assembles a script source into a ".scb" bytecode file, natives named by the game's table.
// Usage: assemble_script <source.txt> <output.scb>
#include "game/script/TFNativeTable.h"
#include "tools/ScriptAssembler.h"

#include <cstdio>
#include <fstream>
#include <sstream>

// Reads the whole source into memory, assembles it there and opens the output last, so a source
// that fails to assemble leaves an earlier output file untouched. Exit code 2 means a wrong
// argument count, 1 a failed read, assembly or write.
int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s <source> <output.scb>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream source;
    // An empty file sets source's fail bit, yet str() still returns an empty string for the
    // assembler to judge.
    source << in.rdbuf();
    ScriptAssembler assembler(TFNativeTable::Entries(), TFNativeTable::Count());
    std::vector<u8> bytes;
    std::string errors;
    if (!assembler.Assemble(source.str(), bytes, errors))
    {
        std::fprintf(stderr, "%s: %s", argv[1], errors.c_str());
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Also catches a failed open, since write() on an unopened stream leaves it failed.
    if (!out)
    {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

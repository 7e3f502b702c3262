#pragma once

// Our own script assembler and disassembler. The source is the quads' text form, one quad a
// line, plus a few directives:
//
//   .class <name> [first="<text>"] [size=<bytes>]
//   .member <int|float|bool|Actor|Scroll|Location> <name> [offset=<bytes>]
//   .function <name> [entry=<label>] [volatile=<bytes>] [words=<w1>,<w2>,<w3>,<w4>]
//   .local <name>          a volatile word (S) of the current function
//   .temp <name>           a temporary word (T) of the current function
//   <label>:               names the next quad
//
// A function's first quad is "<name>: slSizeOfVolatile <n|auto>, slSizeOfTemporary <n|auto>";
// "auto" counts the .local and .temp words. Operands: S@name, H@name, T@name or a byte offset
// (S@8); integers; floats ("%f", "%.9g" or F#<hex bits>); methods, labels and natives by name
// or number. ';' starts a comment. Errors name the line and use the compiler's message texts;
// the output is checked by the same validator the game runs before it writes a byte.

#include "VirtualMachine/SCQuad.h"
#include "VirtualMachine/SCSerialize.h"
#include "VirtualMachine/SCValidator.h"
#include "VirtualMachine/VMReport.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

class ScriptAssembler
{
public:
    ScriptAssembler(const VMNativeEntry* natives, u32 nativeCount) : m_natives(natives), m_nativeCount(nativeCount) {}

    // Assembles 'source' into the bytes of a ".scb" file. False with 'errors' filled (one
    // line per error) when anything is wrong; nothing is written then.
    bool Assemble(const std::string& source, std::vector<u8>& bytes, std::string& errors)
    {
        Reset();
        std::istringstream lines(source);
        std::string line;
        int number = 0;
        while (std::getline(lines, line))
        {
            ++number;
            m_line = number;
            ParseLine(StripComment(line));
        }
        FinishClass();
        if (m_errors.empty())
            Resolve();
        if (m_errors.empty())
        {
            SCSerialize program;
            for (auto& built : m_classes)
                program.classes.push_back(std::move(built.scriptClass));
            bytes = program.SaveToBytes();
            CheckOutput(bytes);
        }
        errors = m_errors;
        if (!m_errors.empty())
            bytes.clear();
        return m_errors.empty();
    }

private:
    struct Scope
    {
        std::map<std::string, i32> locals;
        std::map<std::string, i32> temps;
        i32 beginQuad = -1;
        bool autoVolatile = false;
        bool autoTemporary = false;
    };
    struct PendingFunction
    {
        SCFunction* function;
        std::string entryLabel;
        bool hasVolatile;
        int line;
        Scope* scope;
    };
    struct Target
    {
        SCSymbol* symbol;
        std::string name;
        bool method; // CALL: a method or function label; else a jump label
        int line;
    };
    struct BuiltClass
    {
        std::unique_ptr<SCClass> scriptClass;
        std::map<std::string, i32> labels;
        std::vector<PendingFunction> functions;
        std::vector<Target> targets;
        std::vector<int> quadLines;
        std::deque<Scope> scopes;
        bool explicitSize = false;
    };

    void Reset()
    {
        m_classes.clear();
        m_symbols.clear();
        m_errors.clear();
        m_current = nullptr;
    }

    static std::string StripComment(const std::string& line)
    {
        bool quoted = false;
        for (size_t i = 0; i < line.size(); ++i)
        {
            if (line[i] == '"')
                quoted = !quoted;
            else if (line[i] == ';' && !quoted)
                return line.substr(0, i);
        }
        return line;
    }

    static std::vector<std::string> Tokens(const std::string& line)
    {
        std::vector<std::string> tokens;
        size_t i = 0;
        while (i < line.size())
        {
            while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
                ++i;
            if (i >= line.size())
                break;
            size_t start = i;
            bool quoted = false;
            while (i < line.size() && (quoted || !std::isspace(static_cast<unsigned char>(line[i]))))
            {
                if (line[i] == '"')
                    quoted = !quoted;
                ++i;
            }
            tokens.push_back(line.substr(start, i - start));
        }
        return tokens;
    }

    void Error(int message, const std::string& detail = std::string())
    {
        const char* text = SCQuad::GetMessageText(static_cast<u32>(message));
        char head[64];
        std::snprintf(head, sizeof head, "line %d: ", m_line);
        m_errors += head;
        m_errors += text ? text : "error";
        if (!detail.empty())
            m_errors += " (" + detail + ")";
        m_errors += "\n";
    }

    static bool ParseInt(const std::string& text, i64& value)
    {
        if (text.empty())
            return false;
        char* end = nullptr;
        value = std::strtoll(text.c_str(), &end, 0);
        return *end == '\0';
    }

    static bool ParseFloat(const std::string& text, u32& bits)
    {
        if (text.size() > 2 && text[0] == 'F' && text[1] == '#')
        {
            char* end = nullptr;
            unsigned long value = std::strtoul(text.c_str() + 2, &end, 16);
            if (*end != '\0' || value > 0xFFFFFFFFul)
                return false;
            bits = static_cast<u32>(value);
            return true;
        }
        char* end = nullptr;
        float value = std::strtof(text.c_str(), &end);
        if (text.empty() || *end != '\0')
            return false;
        bits = std::bit_cast<u32>(value);
        return true;
    }

    static bool IsName(const std::string& text)
    {
        if (text.empty() || std::isdigit(static_cast<unsigned char>(text[0])))
            return false;
        for (char c : text)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
                return false;
        return true;
    }

    SCSymbol* NewSymbol(const std::string& name, u8 storage, i32 number, u8 flag = 0)
    {
        m_symbols.push_back(SCSymbol{name, storage, number, flag});
        return &m_symbols.back();
    }

    Scope& CurrentScope()
    {
        if (m_current->scopes.empty())
            m_current->scopes.emplace_back();
        return m_current->scopes.back();
    }

    static bool Option(const std::string& token, const char* key, std::string& value)
    {
        size_t length = std::strlen(key);
        if (token.compare(0, length, key) != 0 || token.size() <= length || token[length] != '=')
            return false;
        value = token.substr(length + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        return true;
    }

    void ParseLine(const std::string& line)
    {
        std::vector<std::string> tokens = Tokens(line);
        if (tokens.empty())
            return;
        const std::string& head = tokens[0];
        if (head[0] == '.')
        {
            Directive(tokens);
            return;
        }
        if (!m_current)
        {
            Error(0, "quad outside a class");
            return;
        }
        if (tokens.size() == 1 && head.size() > 1 && head.back() == ':')
        {
            DefineLabel(head.substr(0, head.size() - 1));
            return;
        }
        Quad(tokens);
    }

    void DefineLabel(const std::string& name)
    {
        if (!IsName(name))
        {
            Error(0, name);
            return;
        }
        if (!m_current->labels.emplace(name, QuadCount()).second)
            Error(20, name);
    }

    i32 QuadCount() const { return static_cast<i32>(m_current->scriptClass->compilerQuads.size()); }

    void Directive(const std::vector<std::string>& t)
    {
        const std::string& d = t[0];
        if (d == ".class")
        {
            FinishClass();
            if (t.size() < 2 || !IsName(t[1]))
            {
                Error(0, ".class needs a name");
                return;
            }
            for (const auto& built : m_classes)
                if (built.scriptClass->className == t[1])
                    Error(21, t[1]);
            m_classes.emplace_back();
            m_current = &m_classes.back();
            m_current->scriptClass = std::make_unique<SCClass>();
            m_current->scriptClass->className = t[1];
            for (size_t i = 2; i < t.size(); ++i)
            {
                std::string value;
                i64 size = 0;
                if (Option(t[i], "first", value))
                    m_current->scriptClass->firstString = value;
                else if (Option(t[i], "size", value) && ParseInt(value, size) && size >= 0 && size <= 16384)
                {
                    m_current->scriptClass->memberSize = static_cast<i32>(size);
                    m_current->explicitSize = true;
                }
                else
                    Error(0, t[i]);
            }
            return;
        }
        if (!m_current)
        {
            Error(0, d + " outside a class");
            return;
        }
        if (d == ".member")
            Member(t);
        else if (d == ".function")
            Function(t);
        else if (d == ".local" || d == ".temp")
        {
            if (t.size() != 2 || !IsName(t[1]))
            {
                Error(0, d);
                return;
            }
            Scope& scope = CurrentScope();
            auto& names = d == ".local" ? scope.locals : scope.temps;
            i32 offset = static_cast<i32>(names.size()) * 4;
            if (!names.emplace(t[1], offset).second)
                Error(1, t[1]);
        }
        else
            Error(0, d);
    }

    void Member(const std::vector<std::string>& t)
    {
        if (t.size() < 3 || !IsName(t[2]))
        {
            Error(0, ".member <type> <name>");
            return;
        }
        auto variable = std::make_unique<SCVariable>();
        const std::string& type = t[1];
        if (type == "int")
            variable->type.kind = SC_TYPE_INT;
        else if (type == "float")
            variable->type.kind = SC_TYPE_FLOAT;
        else if (type == "bool")
            variable->type.kind = SC_TYPE_BOOL;
        else if (type == "Actor" || type == "Scroll" || type == "Location")
        {
            variable->type.kind = SC_TYPE_NATIVE;
            variable->type.typeName = type;
        }
        else
        {
            Error(18, type);
            return;
        }
        SCClass& cls = *m_current->scriptClass;
        for (const auto& other : cls.variables)
            if (other->name == t[2])
            {
                Error(1, t[2]);
                return;
            }
        variable->name = t[2];
        variable->offset = NextMemberOffset();
        for (size_t i = 3; i < t.size(); ++i)
        {
            std::string value;
            i64 offset = 0;
            if (Option(t[i], "offset", value) && ParseInt(value, offset) && offset >= 0 && offset <= 16380)
                variable->offset = static_cast<i32>(offset);
            else
                Error(0, t[i]);
        }
        cls.variables.push_back(std::move(variable));
    }

    i32 NextMemberOffset() const
    {
        i32 next = 0;
        for (const auto& variable : m_current->scriptClass->variables)
            next = std::max(next, variable->offset + 4);
        return next;
    }

    void Function(const std::vector<std::string>& t)
    {
        if (t.size() < 2 || !IsName(t[1]))
        {
            Error(0, ".function needs a name");
            return;
        }
        SCClass& cls = *m_current->scriptClass;
        if (cls.FindFunction(t[1]))
        {
            Error(2, t[1]);
            return;
        }
        auto function = std::make_unique<SCFunction>();
        function->name = t[1];
        PendingFunction pending{function.get(), std::string(), false, m_line, nullptr};
        for (size_t i = 2; i < t.size(); ++i)
        {
            std::string value;
            i64 number = 0;
            if (Option(t[i], "entry", value))
                pending.entryLabel = value;
            else if (Option(t[i], "volatile", value) && ParseInt(value, number))
            {
                function->volatileSize = static_cast<i32>(number);
                pending.hasVolatile = true;
            }
            else if (Option(t[i], "words", value))
            {
                long long words[4] = {};
                int count = std::sscanf(value.c_str(), "%lld,%lld,%lld,%lld", &words[0], &words[1], &words[2],
                                        &words[3]);
                if (count != 4)
                    Error(0, t[i]);
                for (int w = 0; w < 3; ++w)
                    function->words[w] = static_cast<i32>(words[w]);
                function->word4 = static_cast<i32>(words[3]);
            }
            else
                Error(0, t[i]);
        }
        // A method without an explicit entry owns the body that follows.
        if (pending.entryLabel.empty())
        {
            m_current->scopes.emplace_back();
            pending.scope = &m_current->scopes.back();
        }
        m_current->functions.push_back(pending);
        cls.functions.push_back(std::move(function));
    }

    // An operand naming storage: S@x, H&@x, T*@x, G@x; x a declared name or a byte offset.
    bool Operand(const std::string& text, SCQuadArg& arg)
    {
        size_t at = text.find('@');
        if (at == std::string::npos || at < 1 || at > 2)
            return false;
        char letter = text[0];
        i8 reference = 0;
        if (at == 2)
        {
            if (text[1] == '*')
                reference = -1;
            else if (text[1] == '&')
                reference = 1;
            else
                return false;
        }
        std::string name = text.substr(at + 1);
        u8 storage = 0;
        const std::map<std::string, i32>* names = nullptr;
        Scope& scope = CurrentScope();
        switch (letter)
        {
        case 'G':
            storage = SC_STORAGE_GLOBAL;
            break;
        case 'H':
            storage = SC_STORAGE_MEMBER;
            break;
        case 'S':
            storage = SC_STORAGE_STACK;
            names = &scope.locals;
            break;
        case 'T':
            storage = SC_STORAGE_TEMPORARY;
            names = &scope.temps;
            break;
        default:
            return false;
        }
        i64 offset = 0;
        if (ParseInt(name, offset))
        {
            if (offset < 0 || offset > 0x3FFF)
            {
                Error(6, text);
                offset = 0;
            }
            arg = SCQuadArg::Symbol(NewSymbol(name, storage, static_cast<i32>(offset)), reference);
            return true;
        }
        i32 number = -1;
        if (letter == 'H')
        {
            for (const auto& variable : m_current->scriptClass->variables)
                if (variable->name == name)
                    number = variable->offset;
        }
        else if (names)
        {
            auto found = names->find(name);
            if (found != names->end())
                number = found->second;
        }
        if (number < 0)
        {
            Error(6, text);
            number = 0;
        }
        arg = SCQuadArg::Symbol(NewSymbol(name, storage, number), reference);
        return true;
    }

    bool Constant(const std::string& text, bool isFloat, SCQuadArg& arg)
    {
        if (isFloat)
        {
            u32 bits = 0;
            if (!ParseFloat(text, bits))
                return false;
            arg.kind = SC_ARG_FLOAT;
            arg.value = bits;
            return true;
        }
        i64 value = 0;
        if (!ParseInt(text, value) || value < INT32_MIN || value > static_cast<i64>(UINT32_MAX))
            return false;
        arg = SCQuadArg::Int(static_cast<i32>(static_cast<u32>(value)));
        return true;
    }

    // A jump or call target: a number now, or a name resolved when the class is done.
    SCQuadArg TargetArg(const std::string& text, bool method)
    {
        i64 value = 0;
        if (ParseInt(text, value) && value >= 0)
            return SCQuadArg::Int(static_cast<i32>(value));
        SCSymbol* symbol = NewSymbol(text, 0, -1, 1);
        m_current->targets.push_back({symbol, text, method, m_line});
        return SCQuadArg::Symbol(symbol);
    }

    SCQuadArg NativeArg(const std::string& text)
    {
        i64 value = 0;
        if (ParseInt(text, value) && value >= 0)
            return SCQuadArg::Symbol(NewSymbol(text, 0, static_cast<i32>(value), 1));
        for (u32 id = 0; id < m_nativeCount; ++id)
            if (text == m_natives[id].name)
                return SCQuadArg::Symbol(NewSymbol(text, 0, static_cast<i32>(id), 1));
        Error(13, text);
        return SCQuadArg::Symbol(NewSymbol(text, 0, 0, 1));
    }

    void Emit(u32 op, SCQuadArg a1 = SCQuadArg(), SCQuadArg a2 = SCQuadArg(), SCQuadArg a3 = SCQuadArg())
    {
        SCQuad quad;
        quad.op = op;
        quad.arg1 = a1;
        quad.arg2 = a2;
        quad.arg3 = a3;
        m_current->scriptClass->compilerQuads.push_back(quad);
        m_current->quadLines.push_back(m_line);
    }

    static u32 OperatorCode(const std::string& text, bool isFloat)
    {
        for (u32 op = Q_ADDINT; op <= Q_EQFLOAT; ++op)
        {
            bool floatOp = (op >= Q_ADDFLOAT && op <= Q_DIVFLOAT) || op >= Q_LEFLOAT;
            if (floatOp == isFloat && text == SCQuad::GetOperatorText(op))
                return op;
        }
        return Q_EMPTY;
    }

    void Quad(const std::vector<std::string>& t)
    {
        SCQuadArg x, y, z;
        const std::string& head = t[0];
        size_t n = t.size();
        auto bad = [&]() { Error(0, head); };
        if (head.size() > 1 && head.back() == ':' && n == 5 && t[1] == "slSizeOfVolatile" &&
            t[3] == "slSizeOfTemporary")
        {
            Begin(t);
            return;
        }
        if (head == "EMPTY")
        {
            Error(0, "an empty quad cannot be written");
            return;
        }
        if (n == 1 && head == "NOP")
            return Emit(Q_NOP);
        if (n == 1 && head == "ENDFUNCTION")
            return Emit(Q_ENDFUNCTION);
        if (n == 1 && head == "RETURN")
            return Emit(Q_RETURN);
        if (n == 2 && (head == "RETURN" || head == "PARAM" || head == "NATIVEPARAM"))
        {
            if (!Operand(t[1], x))
                return bad();
            return Emit(head == "RETURN" ? Q_RETURNVALUE : head == "PARAM" ? Q_PARAM : Q_NATIVEPARAM, x);
        }
        if (n == 2 && head == "CALL")
            return Emit(Q_CALL, TargetArg(t[1], true));
        if (n == 2 && head == "NATIVECALL")
            return Emit(Q_NATIVECALL, NativeArg(t[1]));
        if (n == 2 && head == "GOTO")
            return Emit(Q_GOTO, TargetArg(t[1], false));
        if (n == 9 && head == "IF" && t[1] == "(" && t[4] == "0" && t[5] == ")" && t[6] == "THEN" && t[7] == "GOTO" &&
            (t[3] == "!=" || t[3] == "=="))
        {
            if (!Operand(t[2], x))
                return bad();
            return Emit(t[3] == "!=" ? Q_IFNOTZERO : Q_IFZERO, x, TargetArg(t[8], false));
        }
        if (n == 4 && head == "SETPARAM" && t[2] == ":=")
        {
            if (!Constant(t[1], false, x) || !Operand(t[3], y))
                return bad();
            return Emit(Q_SETPARAM, x, y);
        }
        if (n < 3 || !Operand(head, x))
            return bad();
        const std::string& assign = t[1];
        if (assign == ":=")
        {
            if (n == 3 && t[2] == "GETRETURN")
                return Emit(Q_GETRETURN, x);
            if (n == 3 && t[2] == "NATIVEGETRETURN")
                return Emit(Q_NATIVEGETRETURN, x);
            if (n == 4 && t[2] == "GETPARAM")
            {
                if (!Constant(t[3], false, y))
                    return bad();
                return Emit(Q_GETPARAM, x, y);
            }
            if (n == 4 && (t[2] == "(INT)" || t[2] == "(FLOAT)"))
            {
                if (!Operand(t[3], y))
                    return bad();
                return Emit(t[2] == "(INT)" ? Q_FLOATTOINT : Q_INTTOFLOAT, x, y);
            }
            if (n == 3 && Operand(t[2], y))
                return Emit(Q_ASSIGNINT, x, y);
            return bad();
        }
        if (assign != ":=I" && assign != ":=F")
            return bad();
        bool isFloat = assign == ":=F";
        if (n == 3)
        {
            const std::string& value = t[2];
            if (value.size() > 1 && value[0] == '-' && value.find('@') != std::string::npos)
            {
                if (!Operand(value.substr(1), y))
                    return bad();
                return Emit(isFloat ? Q_NEGFLOAT : Q_NEGINT, x, y);
            }
            if (value.find('@') != std::string::npos)
            {
                if (!isFloat || !Operand(value, y))
                    return bad();
                return Emit(Q_ASSIGNFLOAT, x, y);
            }
            if (!Constant(value, isFloat, y))
                return bad();
            return Emit(isFloat ? Q_SETFLOAT : Q_SETINT, x, y);
        }
        if (n == 5)
        {
            u32 op = OperatorCode(t[3], isFloat);
            if (op == Q_EMPTY || !Operand(t[2], y) || !Operand(t[4], z))
                return bad();
            return Emit(op, x, y, z);
        }
        bad();
    }

    void Begin(const std::vector<std::string>& t)
    {
        std::string name = t[0].substr(0, t[0].size() - 1);
        std::string volatileText = t[2];
        if (!volatileText.empty() && volatileText.back() == ',')
            volatileText.pop_back();
        if (m_current->scopes.empty() || m_current->scopes.back().beginQuad >= 0)
            m_current->scopes.emplace_back();
        Scope& scope = m_current->scopes.back();
        scope.beginQuad = QuadCount();
        SCQuadArg sizes[2];
        const std::string texts[2] = {volatileText, t[4]};
        bool* autos[2] = {&scope.autoVolatile, &scope.autoTemporary};
        for (int i = 0; i < 2; ++i)
        {
            if (texts[i] == "auto")
                *autos[i] = true;
            else if (!Constant(texts[i], false, sizes[i]))
                Error(0, texts[i]);
        }
        if (IsName(name))
            DefineLabel(name);
        Emit(Q_BEGINFUNCTION, SCQuadArg::Symbol(NewSymbol(name, 0, QuadCount(), 1)), sizes[0], sizes[1]);
    }

    void FinishClass()
    {
        if (!m_current)
            return;
        SCClass& cls = *m_current->scriptClass;
        if (!m_current->explicitSize)
            cls.memberSize = NextMemberOffset();
        for (Scope& scope : m_current->scopes)
        {
            if (scope.beginQuad < 0)
                continue;
            SCQuad& begin = cls.compilerQuads[static_cast<u32>(scope.beginQuad)];
            if (scope.autoVolatile)
                begin.arg2 = SCQuadArg::Int(static_cast<i32>(scope.locals.size() * 4));
            if (scope.autoTemporary)
                begin.arg3 = SCQuadArg::Int(static_cast<i32>(scope.temps.size() * 4));
        }
        m_current = nullptr;
    }

    void Resolve()
    {
        for (BuiltClass& built : m_classes)
        {
            SCClass& cls = *built.scriptClass;
            for (Target& target : built.targets)
            {
                auto found = built.labels.find(target.name);
                if (found != built.labels.end())
                    target.symbol->number = found->second;
                else if (target.method)
                {
                    if (const SCFunction* function = cls.FindFunction(target.name))
                        for (const PendingFunction& pending : built.functions)
                            if (pending.function == function && pending.scope && pending.scope->beginQuad >= 0)
                                target.symbol->number = pending.scope->beginQuad;
                }
                if (target.symbol->number < 0)
                {
                    m_line = target.line;
                    Error(target.method ? 12 : 6, target.name);
                }
            }
            for (PendingFunction& pending : built.functions)
            {
                m_line = pending.line;
                i32 entry = pending.scope ? pending.scope->beginQuad : -1;
                if (!pending.entryLabel.empty())
                {
                    auto found = built.labels.find(pending.entryLabel);
                    i64 number = 0;
                    if (found != built.labels.end())
                        entry = found->second;
                    else if (ParseInt(pending.entryLabel, number))
                        entry = static_cast<i32>(number);
                    else
                        entry = -1;
                }
                if (entry < 0 || static_cast<u32>(entry) >= cls.compilerQuads.size())
                {
                    Error(12, pending.function->name);
                    continue;
                }
                pending.function->entry = entry;
                if (!pending.hasVolatile)
                {
                    const SCQuad& begin = cls.compilerQuads[static_cast<u32>(entry)];
                    pending.function->volatileSize = begin.op == Q_BEGINFUNCTION ? static_cast<i32>(begin.arg2.value) : 0;
                }
            }
            std::string messages;
            for (size_t i = 0; m_errors.empty() && i < cls.compilerQuads.size(); ++i)
            {
                VMQuad quad;
                messages.clear();
                if (!cls.compilerQuads[i].InitializeVMQuadWithSCQuad(quad, &messages))
                {
                    m_line = built.quadLines[i];
                    Error(12, messages);
                }
            }
        }
    }

    // Reads the written bytes back and checks every class as the game will.
    void CheckOutput(const std::vector<u8>& bytes)
    {
        SCSerialize program;
        program.LoadFromBytes(bytes.data(), static_cast<u32>(bytes.size()), "assembler output");
        for (size_t c = 0; c < program.classes.size() && c < m_classes.size(); ++c)
        {
            SCValidator::Error error;
            if (SCValidator::Validate(*program.classes[c], m_natives, m_nativeCount, error))
                continue;
            const BuiltClass& built = m_classes[c];
            m_line = error.quad >= 0 && static_cast<size_t>(error.quad) < built.quadLines.size()
                         ? built.quadLines[static_cast<u32>(error.quad)]
                         : 0;
            char text[512];
            std::snprintf(text, sizeof text, "line %d: class %s, quad %d: %s\n", m_line,
                          program.classes[c]->className.c_str(), error.quad, error.rule.c_str());
            m_errors += text;
        }
    }

    const VMNativeEntry* m_natives;
    u32 m_nativeCount;
    std::deque<BuiltClass> m_classes;
    std::deque<SCSymbol> m_symbols;
    BuiltClass* m_current = nullptr;
    std::string m_errors;
    int m_line = 0;
};

// The text form of a loaded program, in the assembler's syntax: reassembling it gives the
// same bytes. Names stand in for numbers only where they map back to the same number.
class ScriptDisassembler
{
public:
    ScriptDisassembler(const VMNativeEntry* natives, u32 nativeCount) : m_natives(natives), m_nativeCount(nativeCount) {}

    std::string Disassemble(const SCSerialize& program) const
    {
        std::string out;
        for (const auto& cls : program.classes)
            DisassembleClass(*cls, out);
        return out;
    }

private:
    static bool IsName(const std::string& text)
    {
        if (text.empty() || std::isdigit(static_cast<unsigned char>(text[0])))
            return false;
        for (char c : text)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
                return false;
        return true;
    }

    static std::string Number(i64 value)
    {
        return std::to_string(value);
    }

    // The shortest of "%f" and "%.9g" that reads back to the same bits, else the bits.
    static std::string ExactFloat(u32 bits)
    {
        float value = std::bit_cast<float>(bits);
        char text[64];
        for (const char* format : {"%f", "%.9g"})
        {
            std::snprintf(text, sizeof text, format, static_cast<double>(value));
            char* end = nullptr;
            float back = std::strtof(text, &end);
            if (*end == '\0' && std::bit_cast<u32>(back) == bits)
                return text;
        }
        std::snprintf(text, sizeof text, "F#%08x", bits);
        return text;
    }

    void DisassembleClass(const SCClass& cls, std::string& out) const
    {
        const std::vector<VMQuad>& quads = cls.quads;
        // Labels: a function's name at its first quad where it is a usable, unique name.
        std::map<u32, std::string> labels;
        std::map<std::string, u32> used;
        for (u32 i = 0; i < quads.size(); ++i)
        {
            if (quads[i].opcode != Q_BEGINFUNCTION)
                continue;
            std::string name;
            for (const auto& function : cls.functions)
                if (function->entry == static_cast<i32>(i) && IsName(function->name) && !used.count(function->name) &&
                    !IsGeneratedLabel(function->name))
                {
                    name = function->name;
                    break;
                }
            if (name.empty())
                name = "F" + Number(i);
            labels[i] = name;
            used[name] = i;
        }
        for (u32 i = 0; i < quads.size(); ++i)
        {
            const VMQuad& q = quads[i];
            u32 target = 0;
            if (q.opcode == Q_GOTO || q.opcode == Q_CALL)
                target = q.T();
            else if (q.opcode == Q_IFNOTZERO || q.opcode == Q_IFZERO)
                target = q.X();
            else
                continue;
            if (target < quads.size() && !labels.count(target))
                labels[target] = "L" + Number(target);
        }

        out += ".class " + cls.className;
        if (!cls.firstString.empty())
            out += " first=\"" + cls.firstString + "\"";
        i32 next = 0;
        for (const auto& variable : cls.variables)
            next = std::max(next, variable->offset + 4);
        if (next != cls.memberSize)
            out += " size=" + Number(cls.memberSize);
        out += "\n";

        std::map<i32, std::string> memberNames;
        std::map<std::string, int> nameCount;
        for (const auto& variable : cls.variables)
            ++nameCount[variable->name];
        i32 sequential = 0;
        for (const auto& variable : cls.variables)
        {
            out += ".member " + variable->type.GetTypeName() + " " + variable->name;
            if (variable->offset != sequential)
                out += " offset=" + Number(variable->offset);
            out += "\n";
            sequential = std::max(sequential, variable->offset + 4);
            if (nameCount[variable->name] == 1 && IsName(variable->name) && !memberNames.count(variable->offset))
                memberNames[variable->offset] = variable->name;
        }
        for (const auto& function : cls.functions)
        {
            out += ".function " + function->name;
            u32 entry = static_cast<u32>(function->entry);
            out += " entry=" + (labels.count(entry) ? labels[entry] : Number(function->entry));
            if (entry >= quads.size() || quads[entry].opcode != Q_BEGINFUNCTION ||
                quads[entry].A() != static_cast<u32>(function->volatileSize))
                out += " volatile=" + Number(function->volatileSize);
            if (function->words[0] || function->words[1] || function->words[2] || function->word4)
                out += " words=" + Number(function->words[0]) + "," + Number(function->words[1]) + "," +
                       Number(function->words[2]) + "," + Number(function->word4);
            out += "\n";
        }

        std::deque<SCSymbol> symbols;
        auto symbol = [&](const std::string& name, u8 storage, i32 number, u8 flag) {
            symbols.push_back(SCSymbol{name, storage, number, flag});
            return SCQuadArg::Symbol(&symbols.back());
        };
        auto reference = [&](u16 ref) {
            static const u8 kStorage[4] = {SC_STORAGE_GLOBAL, SC_STORAGE_MEMBER, SC_STORAGE_STACK,
                                           SC_STORAGE_TEMPORARY};
            i32 offset = ref & kVMOffsetMask;
            u8 storage = kStorage[ref >> 14];
            std::string name = Number(offset);
            if (storage == SC_STORAGE_MEMBER && memberNames.count(offset))
                name = memberNames[offset];
            return symbol(name, storage, offset, 0);
        };
        auto target = [&](u32 index) {
            if (labels.count(index))
                return symbol(labels[index], 0, static_cast<i32>(index), 1);
            return SCQuadArg::Int(static_cast<i32>(index));
        };
        for (u32 i = 0; i < quads.size(); ++i)
        {
            const VMQuad& q = quads[i];
            if (labels.count(i) && q.opcode != Q_BEGINFUNCTION)
                out += labels[i] + ":\n";
            SCQuad quad;
            quad.op = q.opcode;
            switch (q.opcode)
            {
            case Q_EMPTY:
                out += "\tEMPTY\n";
                continue;
            case Q_ENDFUNCTION:
                out += "\tENDFUNCTION\n";
                continue;
            case Q_PARAM:
            case Q_RETURNVALUE:
            case Q_GETRETURN:
            case Q_NATIVEPARAM:
            case Q_NATIVEGETRETURN:
                quad.arg1 = reference(q.A());
                break;
            case Q_BEGINFUNCTION:
                quad.arg1 = symbol(labels[i], 0, static_cast<i32>(i), 1);
                quad.arg2 = SCQuadArg::Int(q.A());
                quad.arg3 = SCQuadArg::Int(q.B());
                break;
            case Q_CALL:
            case Q_GOTO:
                quad.arg1 = target(q.T());
                break;
            case Q_NATIVECALL:
                quad.arg1 = NativeName(q.T(), symbol);
                break;
            case Q_GETPARAM:
                quad.arg1 = reference(q.A());
                quad.arg2 = SCQuadArg::Int(static_cast<i32>(q.X()));
                break;
            case Q_SETPARAM:
                quad.arg1 = SCQuadArg::Int(static_cast<i32>(q.X()));
                quad.arg2 = reference(q.A());
                break;
            case Q_IFNOTZERO:
            case Q_IFZERO:
                quad.arg1 = reference(q.A());
                quad.arg2 = target(q.X());
                break;
            case Q_SETINT:
                quad.arg1 = reference(q.A());
                quad.arg2 = SCQuadArg::Int(static_cast<i32>(q.X()));
                break;
            case Q_SETFLOAT:
                quad.arg1 = reference(q.A());
                quad.arg2 = symbol(ExactFloat(q.X()), 0, 0, 1);
                break;
            default:
                if (q.opcode >= Q_NOP && q.opcode <= Q_EQFLOAT)
                {
                    quad.arg1 = reference(q.A());
                    quad.arg2 = reference(q.B());
                    quad.arg3 = reference(q.C());
                }
                break;
            }
            if (q.opcode > Q_EQFLOAT)
            {
                out += "\tOPCODE" + Number(q.opcode) + "\n";
                continue;
            }
            if (q.opcode == Q_NOP || q.opcode == Q_RETURN)
            {
                out += q.opcode == Q_NOP ? "\tNOP\n" : "\tRETURN\n";
                continue;
            }
            std::string text;
            quad.SerializeText(text);
            out += text + "\n";
        }
        out += "\n";
    }

    static bool IsGeneratedLabel(const std::string& name)
    {
        if (name.size() < 2 || (name[0] != 'L' && name[0] != 'F'))
            return false;
        for (size_t i = 1; i < name.size(); ++i)
            if (!std::isdigit(static_cast<unsigned char>(name[i])))
                return false;
        return true;
    }

    template <typename MakeSymbol>
    SCQuadArg NativeName(u32 id, MakeSymbol& symbol) const
    {
        // A name stands only where it leads back to this id (two slots share "NativeZero").
        if (id < m_nativeCount && IsName(m_natives[id].name))
        {
            for (u32 other = 0; other < m_nativeCount; ++other)
                if (std::strcmp(m_natives[other].name, m_natives[id].name) == 0)
                {
                    if (other == id)
                        return symbol(m_natives[id].name, 0, static_cast<i32>(id), 1);
                    break;
                }
        }
        return symbol(Number(id), 0, static_cast<i32>(id), 1);
    }

    const VMNativeEntry* m_natives;
    u32 m_nativeCount;
};

/*
 * Runs checked script classes on a byte stack of frames, jumping straight from one operation to
 * the next. The game binds a class, pushes parameters and calls a method by name; CallFunction
 * builds the first frame, and Run carries on until that frame returns or the call is abandoned. A
 * frame holds a parameter block, then volatile, then temporary storage, and the next frame starts
 * where it ends. Natives may call back into scripts, so the step budget and the nesting depth are
 * shared by all machines, as are the native table and the serializers.
 */
#include "VirtualMachine/VMCore.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VirtualMachine/SCValidator.h"
#include "VirtualMachine/VMCode.h"
#include "VirtualMachine/VMReport.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

const VMNativeEntry* VMCore::s_natives = nullptr;
u32 VMCore::s_nativeCount = 0;
u32 VMCore::s_machineCount = 0;

namespace
{

struct SerializerEntry
{
    std::string name;
    VMSerializer serializer;
};

// A static inside a function is built on first use, so serializers can be registered from other
// static initializers regardless of their order.
std::vector<SerializerEntry>& Serializers()
{
    static std::vector<SerializerEntry> serializers;
    return serializers;
}

std::vector<bool>& UnavailableLogged()
{
    static std::vector<bool> logged;
    return logged;
}

u64 g_stepBudget = VMCore::kDefaultStepBudget;
// Shared by a call from the game and every call nested in it through natives.
i64 g_stepsLeft = 0;
u32 g_nesting = 0;

constexpr u32 kFloatOne = 0x3F800000u;
// 2^63: floats at or beyond it do not fit the 64-bit truncation.
constexpr float kTwoPow63 = 9223372036854775808.0f;

// Truncates toward zero through 64 bits and keeps the low 32, so values beyond the int range wrap
// instead of being undefined: -1.5 gives -1, and 3000000000.0 gives -1294967296 when read as
// signed. NaN and values that do not fit 64 bits give 0; -2^63 itself still fits, hence the strict
// test on that side.
u32 FloatToInt(u32 bits)
{
    float value = std::bit_cast<float>(bits);
    if (std::isnan(value) || value >= kTwoPow63 || value < -kTwoPow63)
        return 0;
    return static_cast<u32>(static_cast<u64>(static_cast<i64>(value)));
}

} // namespace

VMCore::VMCore(SCSerialize* program, VMArray* globals) : m_program(program), m_globals(globals)
{
    m_nativeArgs.base = m_nativeWords;
}

VMCore::~VMCore()
{
    // The table itself is static and stays valid; the next first machine fills it again.
    if (m_counted && s_machineCount)
        --s_machineCount;
}

bool VMCore::InitializeStaticExtensions()
{
    return false;
}

// Counts this machine once, however often it is called, and tries to fill the table only when no
// counted machine exists. The machine counts even if filling fails, so later ones do not try again
// while it lives.
bool VMCore::InitializeExtensionsOnce()
{
    bool filled = true;
    if (!m_counted)
    {
        if (s_machineCount == 0 && !InitializeStaticExtensions())
        {
            VMReport::Emit(0, __FILE__, __LINE__,
                           "VMCore::VMCore: InitializeStaticExtensions() unsuccessful.\n");
            filled = false;
        }
        m_counted = true;
        ++s_machineCount;
    }
    return filled;
}

// Keeps the pointer, not a copy, so the entries must outlive their use by the machines. A null
// table gets count 0, which makes the validator refuse every native call.
void VMCore::InstallNativeTable(const VMNativeEntry* entries, u32 count)
{
    s_natives = entries;
    s_nativeCount = entries ? count : 0;
}

void VMCore::SetStepBudget(u64 budget)
{
    g_stepBudget = budget;
}

u64 VMCore::GetStepBudget()
{
    return g_stepBudget;
}

// The first serializer for a name stays; registering the name again changes nothing.
void VMCore::RegisterSerializer(const std::string& typeName, VMSerializer serializer)
{
    if (FindSerializer(typeName))
        return;
    Serializers().push_back({typeName, serializer});
}

VMSerializer VMCore::FindSerializer(const std::string& typeName)
{
    for (const SerializerEntry& entry : Serializers())
        if (entry.name == typeName)
            return entry.serializer;
    return nullptr;
}

// A class that has passed is accepted on its flag from then on. After a failure the flag stays
// unset, so the next Bind checks and reports again.
bool VMCore::CheckClass(SCClass& scriptClass, const std::string& sourceName)
{
    if (scriptClass.checked)
        return true;
    SCValidator::Error error;
    if (SCValidator::Validate(scriptClass, s_natives, s_nativeCount, error))
        return true;
    VMReport::Emit(1, __FILE__, __LINE__, "Script file %s: class %s, quad %d: %s\n", sourceName.c_str(),
                   scriptClass.className.c_str(), error.quad, error.rule.c_str());
    return false;
}

void VMCore::LogUnavailableNative(u32 id)
{
    std::vector<bool>& logged = UnavailableLogged();
    if (id >= s_nativeCount)
        return;
    // Grows with the table and keeps marks already set, so a native is logged once until the log
    // is reset.
    if (logged.size() < s_nativeCount)
        logged.resize(s_nativeCount, false);
    if (logged[id])
        return;
    logged[id] = true;
    DebugPrintf("native %d (%s) not available yet", static_cast<int>(id), s_natives[id].name);
}

void VMCore::ResetUnavailableLog()
{
    UnavailableLogged().clear();
}

// Refuses while a script runs, because Run keeps direct pointers to the class's operations and to
// the member storage. The class stays owned by the program, so the program must outlive the
// binding and not be cleared under it.
bool VMCore::Bind(std::string_view className)
{
    if (m_running || !m_program)
        return false;
    SCClass* found = m_program->FindClass(className);
    if (!found || !CheckClass(*found, "(loaded program)"))
        return false;
    m_boundClass = found;
    // Binding over another class carries member bytes across: going from 8 to 12 bytes keeps the
    // first 8 and zeroes the last 4.
    m_members.Resize(found->memberSize, true);
    return true;
}

bool VMCore::Unbind()
{
    if (m_running)
        return false;
    m_boundClass = nullptr;
    m_members.Resize(0, false);
    return true;
}

// Adds half again so that slightly deeper calls do not grow the stack each time: 100 bytes need 25
// words and give 37. Growing may move the storage, so pointers into it have to be worked out again
// afterwards.
void VMCore::EnsureStack(u32 bytes)
{
    u32 words = (bytes + 3) / 4;
    if (m_stack.size() < words)
        m_stack.resize(words + words / 2, 0u);
}

// Writes straight into the parameter block of the frame that CallFunction will create next, just
// past the top frame. Called from a native, that is above the running script's frame.
// m_pendingBytes counts the bytes until a call takes them.
bool VMCore::PushParameter(const void* source, u32 size)
{
    if (m_pendingBytes + size > kParameterBlockBytes)
    {
        VMReport::Emit(0, __FILE__, __LINE__,
                       "VMCore::PushParameter: more than 16 parameter words refused\n");
        return false;
    }
    u32 top = m_frames.empty() ? 0 : m_frames.back().end;
    EnsureStack(top + kParameterBlockBytes);
    std::memcpy(StackBytes() + top + m_pendingBytes, source, size);
    m_pendingBytes += size;
    return true;
}

bool VMCore::HasFunction(std::string_view name) const
{
    return m_boundClass && m_boundClass->FindFunction(name);
}

// Runs a method of the bound class. True means that the call was started, even if Run then
// abandoned it. The pending count is cleared before the checks, so parameters pushed for a refused
// call are lost and do not slip into the next one.
bool VMCore::CallFunction(std::string_view name)
{
    u32 pending = m_pendingBytes;
    m_pendingBytes = 0;
    if (!m_boundClass)
    {
        VMReport::Emit(0, __FILE__, __LINE__,
                       "VMCore::CallFunction: no class bound, method %.*s not called\n",
                       static_cast<int>(name.size()), name.data());
        return false;
    }
    const SCFunction* function = m_boundClass->FindFunction(name);
    if (!function)
    {
        VMReport::Emit(0, __FILE__, __LINE__, "VMCore::CallFunction: class %s has no method %.*s\n",
                       m_boundClass->className.c_str(), static_cast<int>(name.size()), name.data());
        return false;
    }
    if (g_nesting >= kMaxNesting)
    {
        VMReport::Emit(
            0, __FILE__, __LINE__,
            "VMCore::CallFunction: scripts nested deeper than %u, method %s of class %s not called\n",
            kMaxNesting, function->name.c_str(), m_boundClass->className.c_str());
        return false;
    }
    u32 top = m_frames.empty() ? 0 : m_frames.back().end;
    EnsureStack(top + std::max(function->stackNeed, kParameterBlockBytes));
    // Parameters that were not passed read as 0. After two words (8 bytes) the other 56 bytes are
    // cleared, since old frames may have left values there.
    std::memset(StackBytes() + top + pending, 0, kParameterBlockBytes - pending);
    // The frame ends after its parameter block for now; op_begin adds the method's own storage.
    // kGameReturn tells op_return to leave Run.
    m_frames.push_back({top, 0, top + kParameterBlockBytes, kGameReturn, 0});
    m_currentFunction = function;
    m_pc = static_cast<u32>(function->entry);
    // Only the outermost call fills the budget. Nested ones draw on the same count, so scripts and
    // natives calling each other cannot renew it forever. The cap keeps the cast to a signed count
    // from overflowing.
    if (g_nesting == 0)
        g_stepsLeft = static_cast<i64>(std::min<u64>(g_stepBudget, INT64_MAX));
    // A native that runs scripts on its own machine may not have taken its arguments yet:
    // the nested run gets an empty block and the native finds its words again afterwards.
    u32 savedWords[VMNativeArgs::kCapacityWords];
    u32 savedTop = m_nativeArgs.top;
    std::memcpy(savedWords, m_nativeWords, sizeof savedWords);
    m_nativeArgs.top = 0;
    ++g_nesting;
    ++m_running;
    Run(function);
    --m_running;
    --g_nesting;
    std::memcpy(m_nativeWords, savedWords, sizeof savedWords);
    m_nativeArgs.top = savedTop;
    return true;
}

// Reads or writes the bound class's variables in list order, by the direction of the file, so both
// sides need the same order. It stops at the first failure, which leaves earlier variables already
// read or written.
bool VMCore::SerializeVariables(VXFile* file)
{
    if (!m_boundClass || !file)
        return false;
    for (const auto& variable : m_boundClass->variables)
    {
        u8* value = m_members.GetPtr(static_cast<u32>(variable->offset));
        if (variable->type.kind != SC_TYPE_NATIVE)
        {
            if (file->Serialize(value, 4) != VXFILE_OK)
                return false;
            continue;
        }
        VMSerializer serializer = FindSerializer(variable->type.GetTypeName());
        if (!serializer)
        {
            VMReport::Emit(0, __FILE__, __LINE__, "No serializer found for native type");
            return false;
        }
        // The serializer works on a copy, and the member changes only after a successful read.
        u32 word = 0;
        std::memcpy(&word, value, 4);
        if (!serializer(file, &word))
            return false;
        if (file->IsReading())
            std::memcpy(value, &word, 4);
    }
    return true;
}

// The loop dispatches through a table of label addresses; operands resolve by their two
// storage bits to one of four bases. Every offset was proven in range by the validator.
void VMCore::Run(const SCFunction* entry)
{
    const size_t entryDepth = m_frames.size();
    const VMOp* const ops = m_boundClass->code.ops.data();
    const VMOp* ip = ops + m_pc;
    u8* base[4];
    u8* frame;
    // Without globals this base is null, which does no harm because the validator refuses
    // references to global storage.
    base[0] = m_globals ? m_globals->GetPtr() : nullptr;
    base[1] = m_members.GetPtr();

#define VM_RELOAD()                                                                                          \
    do                                                                                                       \
    {                                                                                                        \
        const Frame& top_ = m_frames.back();                                                                 \
        frame = StackBytes() + top_.base;                                                                    \
        base[2] = frame + kParameterBlockBytes;                                                              \
        base[3] = base[2] + top_.volatileBytes;                                                              \
    } while (0)
// The top two bits of a reference pick the base and the rest is a byte offset: 0x8008 is byte 8 of
// base[2], the volatile storage. It expands to an lvalue, so it serves for reading and writing.
#define W(r) (*reinterpret_cast<u32*>(base[(r) >> 14] + ((r)&kVMOffsetMask)))
#define WI(r) static_cast<i32>(W(r))
#define WF(r) std::bit_cast<float>(W(r))
#define SETF(r, v) (W(r) = std::bit_cast<u32>(static_cast<float>(v)))
#define NEXT()                                                                                               \
    do                                                                                                       \
    {                                                                                                        \
        ++ip;                                                                                                \
        goto* labels[ip->code];                                                                              \
    } while (0)
#define JUMP(target)                                                                                         \
    do                                                                                                       \
    {                                                                                                        \
        ip = ops + (target);                                                                                 \
        goto* labels[ip->code];                                                                              \
    } while (0)
// With a budget of 2, the first two spends leave 1 and 0, and the third brings -1 and ends the
// call. Only calls and jumps going back spend, as an endless run has to use one of them.
#define SPEND()                                                                                              \
    do                                                                                                       \
    {                                                                                                        \
        if (--g_stepsLeft < 0)                                                                               \
            goto out_of_budget;                                                                              \
    } while (0)
// Stores the compare's result like the plain operation, then branches itself when the result
// differs from onFalse. When the branch is not taken, ip moves on by 2 to skip the branch quad
// already dealt with.
#define FUSED(name, test, onFalse, back)                                                                     \
    name:                                                                                                    \
    {                                                                                                        \
        const bool result_ = (test);                                                                         \
        W(ip->a) = result_ ? 1u : 0u;                                                                        \
        if (result_ != (onFalse))                                                                            \
        {                                                                                                    \
            if (back)                                                                                        \
                SPEND();                                                                                     \
            JUMP(ip->x);                                                                                     \
        }                                                                                                    \
        ip += 2;                                                                                             \
        goto* labels[ip->code];                                                                              \
    }

    // Indexed by the decoded code, so its order must match the opcodes and VMDecodedCode.
    // Assignments and constants appear twice because their int and float versions copy the same 32
    // bits.
    static const void* const labels[D_CODE_COUNT] = {
        &&op_empty,       &&op_nop,
        &&op_param,       &&op_begin,
        &&op_end,         &&op_call,
        &&op_return,      &&op_returnvalue,
        &&op_getparam,    &&op_setparam,
        &&op_getreturn,   &&op_nativeparam,
        &&op_nativecall,  &&op_nativegetreturn,
        &&op_goto,        &&op_ifnotzero,
        &&op_ifzero,      &&op_assign,
        &&op_assign,      &&op_setconst,
        &&op_setconst,    &&op_negint,
        &&op_negfloat,    &&op_ftoi,
        &&op_itof,        &&op_addint,
        &&op_subint,      &&op_mulint,
        &&op_divint,      &&op_orint,
        &&op_andint,      &&op_xorint,
        &&op_addfloat,    &&op_subfloat,
        &&op_mulfloat,    &&op_divfloat,
        &&op_leint,       &&op_ltint,
        &&op_geint,       &&op_gtint,
        &&op_neint,       &&op_eqint,
        &&op_lefloat,     &&op_ltfloat,
        &&op_gefloat,     &&op_gtfloat,
        &&op_nefloat,     &&op_eqfloat,
        &&op_goto_back,   &&op_ifnotzero_back,
        &&op_ifzero_back, &&f_le_t,
        &&f_le_f,         &&f_lt_t,
        &&f_lt_f,         &&f_ge_t,
        &&f_ge_f,         &&f_gt_t,
        &&f_gt_f,         &&f_ne_t,
        &&f_ne_f,         &&f_eq_t,
        &&f_eq_f,         &&fb_le_t,
        &&fb_le_f,        &&fb_lt_t,
        &&fb_lt_f,        &&fb_ge_t,
        &&fb_ge_f,        &&fb_gt_t,
        &&fb_gt_f,        &&fb_ne_t,
        &&fb_ne_f,        &&fb_eq_t,
        &&fb_eq_f,
    };

    VM_RELOAD();
    goto* labels[ip->code];

op_empty:
    VMReport::Emit(0, __FILE__, __LINE__, "VMCore::Empty: Operation not allowed.\n");
    goto unwind;
op_nop:
    NEXT();
op_param:
    *reinterpret_cast<u32*>(base[3] + ip->x) = W(ip->a);
    NEXT();
// The sizes come from the function's opening quad. Both storages are cleared, so volatiles and
// temporaries start at 0 in each call.
op_begin:
{
    Frame& top = m_frames.back();
    top.volatileBytes = ip->a;
    top.end = top.base + kParameterBlockBytes + ip->a + ip->b;
    std::memset(frame + kParameterBlockBytes, 0, static_cast<size_t>(ip->a) + ip->b);
    base[2] = frame + kParameterBlockBytes;
    base[3] = base[2] + ip->a;
    NEXT();
}
// Goes on after the report, as the flow check has proven that another quad of the same function
// follows.
op_end:
    VMReport::Emit(0, __FILE__, __LINE__, "VMCore::EndFunction: Operation not allowed (add a Return !!!).\n");
    NEXT();
op_call:
{
    // Scripts may recurse: each call spends a step, so that a tree of calls ends like a loop,
    // and the frames of one machine are bounded.
    SPEND();
    if (m_frames.size() >= kMaxCallDepth)
        goto too_deep;
    u32 newBase = m_frames.back().end;
    // The target is the callee's opening operation, whose a and b are its storage sizes. One more
    // parameter block is reserved because the callee writes the parameters of its own calls beyond
    // its frame.
    const VMOp& callee = ops[ip->x];
    EnsureStack(newBase + kParameterBlockBytes + callee.a + callee.b + kParameterBlockBytes);
    u8* block = StackBytes() + newBase;
    // The caller has already written b words into this block; only the rest is cleared.
    std::memset(block + 4u * ip->b, 0, kParameterBlockBytes - 4u * ip->b);
    m_frames.push_back({newBase, 0, newBase + kParameterBlockBytes, static_cast<u32>(ip - ops) + 1, 0});
    // EnsureStack may have moved the stack, so the old pointers cannot be used. op_begin runs next
    // and sets base[3] past the volatiles.
    frame = block;
    base[2] = block + kParameterBlockBytes;
    base[3] = base[2];
    JUMP(ip->x);
}
// Reads the value while its frame is still current, hands it to the caller's frame for
// op_getreturn, keeps it in m_returnRegister and falls through into op_return.
op_returnvalue:
{
    u32 value = W(ip->a);
    if (m_frames.size() != 1)
        m_frames[m_frames.size() - 2].returnValue = value;
    m_returnRegister = value;
}
op_return:
{
    u32 resume = m_frames.back().returnIndex;
    m_frames.pop_back();
    if (resume == kGameReturn)
    {
        m_pc = kGameReturn;
        return;
    }
    VM_RELOAD();
    JUMP(resume);
}
op_getparam:
    W(ip->a) = *reinterpret_cast<u32*>(frame + ip->x);
    NEXT();
op_setparam:
    *reinterpret_cast<u32*>(frame + ip->x) = W(ip->a);
    NEXT();
op_getreturn:
    W(ip->a) = m_frames.back().returnValue;
    NEXT();
op_nativeparam:
    m_nativeWords[m_nativeArgs.top / 4] = W(ip->a);
    m_nativeArgs.top += 4;
    NEXT();
op_nativecall:
{
    VMNativeFunction function = s_natives[ip->x].function;
    m_pc = static_cast<u32>(ip - ops);
    // An entry without a function acts as a native that returns 0.
    u32 result = function ? function(&m_nativeArgs) : 0;
    // Whatever the native took, the block is empty again after a call.
    m_nativeArgs.top = 0;
    m_nativeResult = result;
    // A native may have run scripts on this machine, which may have grown the stack.
    base[1] = m_members.GetPtr();
    VM_RELOAD();
    NEXT();
}
op_nativegetreturn:
    W(ip->a) = m_nativeResult;
    NEXT();
op_goto:
    JUMP(ip->x);
op_goto_back:
    SPEND();
    JUMP(ip->x);
// Tests the raw word, so a float -0.0 counts as not zero.
op_ifnotzero:
    if (W(ip->a))
        JUMP(ip->x);
    NEXT();
op_ifnotzero_back:
    if (W(ip->a))
    {
        SPEND();
        JUMP(ip->x);
    }
    NEXT();
op_ifzero:
    if (!W(ip->a))
        JUMP(ip->x);
    NEXT();
op_ifzero_back:
    if (!W(ip->a))
    {
        SPEND();
        JUMP(ip->x);
    }
    NEXT();
op_assign:
    W(ip->a) = W(ip->b);
    NEXT();
op_setconst:
    W(ip->a) = ip->x;
    NEXT();
// Unsigned arithmetic wraps where signed would be undefined: negating INT_MIN gives INT_MIN.
// Integer add, subtract and multiply below do the same.
op_negint:
    W(ip->a) = 0u - W(ip->b);
    NEXT();
op_negfloat:
    W(ip->a) = W(ip->b) ^ 0x80000000u;
    NEXT();
op_ftoi:
    W(ip->a) = FloatToInt(W(ip->b));
    NEXT();
op_itof:
    SETF(ip->a, static_cast<float>(WI(ip->b)));
    NEXT();
op_addint:
    W(ip->a) = W(ip->b) + W(ip->c);
    NEXT();
op_subint:
    W(ip->a) = W(ip->b) - W(ip->c);
    NEXT();
op_mulint:
    W(ip->a) = W(ip->b) * W(ip->c);
    NEXT();
// Covers the two cases that are undefined in C++: a zero divisor gives 0, and INT_MIN / -1 wraps
// to INT_MIN. Other quotients round toward zero, so -7 / 2 is -3.
op_divint:
{
    i32 dividend = WI(ip->b);
    i32 divisor = WI(ip->c);
    i32 quotient;
    if (divisor == 0)
    {
        VMReport::Emit(0, __FILE__, __LINE__, "VMCore::Run: integer division by zero in class %s gives 0\n",
                       m_boundClass->className.c_str());
        quotient = 0;
    }
    else if (dividend == INT_MIN && divisor == -1)
        quotient = INT_MIN;
    else
        quotient = dividend / divisor;
    W(ip->a) = static_cast<u32>(quotient);
    NEXT();
}
op_orint:
    W(ip->a) = W(ip->b) | W(ip->c);
    NEXT();
op_andint:
    W(ip->a) = W(ip->b) & W(ip->c);
    NEXT();
op_xorint:
    W(ip->a) = W(ip->b) ^ W(ip->c);
    NEXT();
op_addfloat:
    SETF(ip->a, WF(ip->b) + WF(ip->c));
    NEXT();
op_subfloat:
    SETF(ip->a, WF(ip->b) - WF(ip->c));
    NEXT();
op_mulfloat:
    SETF(ip->a, WF(ip->b) * WF(ip->c));
    NEXT();
op_divfloat:
    SETF(ip->a, WF(ip->b) / WF(ip->c));
    NEXT();
// Integer compares store 1 or 0, while the float compares below store the bits of 1.0 or 0.
op_leint:
    W(ip->a) = WI(ip->b) <= WI(ip->c);
    NEXT();
op_ltint:
    W(ip->a) = WI(ip->b) < WI(ip->c);
    NEXT();
op_geint:
    W(ip->a) = WI(ip->b) >= WI(ip->c);
    NEXT();
op_gtint:
    W(ip->a) = WI(ip->b) > WI(ip->c);
    NEXT();
op_neint:
    W(ip->a) = WI(ip->b) != WI(ip->c);
    NEXT();
op_eqint:
    W(ip->a) = WI(ip->b) == WI(ip->c);
    NEXT();
// Unordered operands count as "<=", "<" and "==" but not as ">=", ">" or "!=".
op_lefloat:
    W(ip->a) = !(WF(ip->b) > WF(ip->c)) ? kFloatOne : 0u;
    NEXT();
op_ltfloat:
    W(ip->a) = !(WF(ip->b) >= WF(ip->c)) ? kFloatOne : 0u;
    NEXT();
op_gefloat:
    W(ip->a) = WF(ip->b) >= WF(ip->c) ? kFloatOne : 0u;
    NEXT();
op_gtfloat:
    W(ip->a) = WF(ip->b) > WF(ip->c) ? kFloatOne : 0u;
    NEXT();
op_nefloat:
    W(ip->a) = (WF(ip->b) < WF(ip->c) || WF(ip->b) > WF(ip->c)) ? kFloatOne : 0u;
    NEXT();
op_eqfloat:
    W(ip->a) = !(WF(ip->b) < WF(ip->c) || WF(ip->b) > WF(ip->c)) ? kFloatOne : 0u;
    NEXT();

    FUSED(f_le_t, WI(ip->b) <= WI(ip->c), false, false)
    FUSED(f_le_f, WI(ip->b) <= WI(ip->c), true, false)
    FUSED(f_lt_t, WI(ip->b) < WI(ip->c), false, false)
    FUSED(f_lt_f, WI(ip->b) < WI(ip->c), true, false)
    FUSED(f_ge_t, WI(ip->b) >= WI(ip->c), false, false)
    FUSED(f_ge_f, WI(ip->b) >= WI(ip->c), true, false)
    FUSED(f_gt_t, WI(ip->b) > WI(ip->c), false, false)
    FUSED(f_gt_f, WI(ip->b) > WI(ip->c), true, false)
    FUSED(f_ne_t, WI(ip->b) != WI(ip->c), false, false)
    FUSED(f_ne_f, WI(ip->b) != WI(ip->c), true, false)
    FUSED(f_eq_t, WI(ip->b) == WI(ip->c), false, false)
    FUSED(f_eq_f, WI(ip->b) == WI(ip->c), true, false)
    FUSED(fb_le_t, WI(ip->b) <= WI(ip->c), false, true)
    FUSED(fb_le_f, WI(ip->b) <= WI(ip->c), true, true)
    FUSED(fb_lt_t, WI(ip->b) < WI(ip->c), false, true)
    FUSED(fb_lt_f, WI(ip->b) < WI(ip->c), true, true)
    FUSED(fb_ge_t, WI(ip->b) >= WI(ip->c), false, true)
    FUSED(fb_ge_f, WI(ip->b) >= WI(ip->c), true, true)
    FUSED(fb_gt_t, WI(ip->b) > WI(ip->c), false, true)
    FUSED(fb_gt_f, WI(ip->b) > WI(ip->c), true, true)
    FUSED(fb_ne_t, WI(ip->b) != WI(ip->c), false, true)
    FUSED(fb_ne_f, WI(ip->b) != WI(ip->c), true, true)
    FUSED(fb_eq_t, WI(ip->b) == WI(ip->c), false, true)
    FUSED(fb_eq_f, WI(ip->b) == WI(ip->c), true, true)

out_of_budget:
    VMReport::Emit(0, __FILE__, __LINE__,
                   "VMCore::Run: step budget spent in class %s, method %s; the call is abandoned\n",
                   m_boundClass->className.c_str(), entry->name.c_str());
    goto unwind;
too_deep:
    VMReport::Emit(0, __FILE__, __LINE__,
                   "Script Error: calls nested deeper than %u in class %s, method %s; the call is abandoned\n",
                   kMaxCallDepth, m_boundClass->className.c_str(), entry->name.c_str());
unwind:
    // Drops the frames down to and including the entry frame, which CallFunction pushed before
    // entryDepth was taken, but leaves those of outer runs. With entryDepth 3 and 5 frames, 2
    // remain.
    while (m_frames.size() >= entryDepth)
        m_frames.pop_back();
    m_pc = kGameReturn;

#undef VM_RELOAD
#undef W
#undef WI
#undef WF
#undef SETF
#undef NEXT
#undef JUMP
#undef SPEND
#undef FUSED
}

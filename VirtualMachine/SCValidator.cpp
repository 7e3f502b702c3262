/*
 * Checks a script class by static analysis and translates its quads into the form the machine's
 * loop runs. A Checker carries shared tables through a fixed chain of passes: function ranges
 * first, then operands and targets, then the flow of pending parameters, then stack sizes. Later
 * passes index arrays with values that earlier ones have bounded, so the order must stay. The
 * first broken rule ends the chain with its quad and text in the error, and only a class that
 * passes them all is decoded and marked as checked.
 */
#include "VirtualMachine/SCValidator.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace
{

constexpr u32 kUnknown = 0xFFFFFFFFu;

struct Range
{
    u32 start = 0;
    u32 end = 0;
    u32 volatileSize = 0;
    u32 temporarySize = 0;
};

// State shared by the passes. Validate fills it by position, so a field added or moved here must
// be matched there. ranges is in quad order, and rangeOf maps each quad to its entry in it.
struct Checker
{
    SCClass& cls;
    const VMNativeEntry* natives;
    u32 nativeCount;
    SCValidator::Error& error;
    std::vector<Range> ranges;
    std::vector<u32> rangeOf;
    // Pending Q_PARAM and Q_NATIVEPARAM counts in front of each quad (kUnknown: unreachable).
    std::vector<u32> pendingParams;
    std::vector<u32> pendingNative;

    // Returns false so that a check can report and leave in one statement. The format attribute
    // counts the hidden object pointer as argument 1, which makes the format number 3. Text beyond
    // 255 characters is cut off.
    bool Fail(i32 quad, const char* format, ...) __attribute__((format(printf, 3, 4)))
    {
        char text[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        error.quad = quad;
        error.rule = text;
        return false;
    }

    const std::vector<VMQuad>& Quads() const { return cls.quads; }

    bool CheckClass()
    {
        if (cls.memberSize < 0 || static_cast<u32>(cls.memberSize) > SCValidator::kMaxAreaBytes)
            return Fail(-1, "member size %d outside 0 to 16384", cls.memberSize);
        for (const auto& variable : cls.variables)
            if (variable->offset < 0 || variable->offset % 4 != 0 || variable->offset + 4 > cls.memberSize)
                return Fail(-1, "variable %s at offset %d outside the member storage", variable->name.c_str(),
                            variable->offset);
        return true;
    }

    // Splits the quads into functions, each running up to the next Q_BEGINFUNCTION or the end.
    // With openings at quads 0 and 5 out of 9, the ranges are 0 to 4 and 5 to 8, stored with ends
    // 5 and 9. A class without quads passes if it has no methods either.
    bool FindRanges()
    {
        const auto& quads = Quads();
        u32 count = static_cast<u32>(quads.size());
        // Every quad must belong to a function, or ranges.size() - 1 below would wrap around.
        if (count && quads[0].opcode != Q_BEGINFUNCTION)
            return Fail(0, "quads before the first function");
        rangeOf.assign(count, 0);
        for (u32 i = 0; i < count; ++i)
        {
            if (quads[i].opcode == Q_BEGINFUNCTION)
            {
                if (!ranges.empty())
                    ranges.back().end = i;
                Range range;
                range.start = i;
                range.volatileSize = quads[i].A();
                range.temporarySize = quads[i].B();
                if (range.volatileSize > SCValidator::kMaxAreaBytes || range.volatileSize % 4 ||
                    range.temporarySize > SCValidator::kMaxAreaBytes || range.temporarySize % 4)
                    return Fail(static_cast<i32>(i), "function sizes %u and %u not word sizes up to 16384",
                                range.volatileSize, range.temporarySize);
                ranges.push_back(range);
            }
            rangeOf[i] = static_cast<u32>(ranges.size() - 1);
        }
        if (!ranges.empty())
            ranges.back().end = count;
        for (const auto& function : cls.functions)
            if (!IsFunctionStart(function->entry))
                return Fail(-1, "method %s does not start at a function (entry %d)", function->name.c_str(),
                            function->entry);
        return true;
    }

    // Takes 64 bits so that a signed method entry and an unsigned call target both fit without
    // changing value: -1 stays negative and is refused.
    bool IsFunctionStart(i64 index) const
    {
        return index >= 0 && index < static_cast<i64>(Quads().size()) &&
               Quads()[static_cast<u32>(index)].opcode == Q_BEGINFUNCTION;
    }

    // The limit depends on the function the quad sits in, as volatile and temporary sizes differ
    // from one to the next. In a storage of 8 bytes, offsets 0 and 4 pass, while 8 fails because
    // its word would end at 12.
    bool CheckReference(u32 quad, u16 reference)
    {
        const Range& range = ranges[rangeOf[quad]];
        u32 offset = reference & kVMOffsetMask;
        u32 limit = 0;
        switch (reference & ~kVMOffsetMask)
        {
        case VM_GLOBAL:
            return Fail(static_cast<i32>(quad), "reference 0x%04x to global storage, which is empty",
                        reference);
        case VM_MEMBER:
            limit = static_cast<u32>(cls.memberSize);
            break;
        case VM_VOLATILE:
            limit = range.volatileSize;
            break;
        default:
            limit = range.temporarySize;
            break;
        }
        if (offset % 4 || offset + 4 > limit)
            return Fail(static_cast<i32>(quad), "reference 0x%04x outside its storage of %u bytes", reference,
                        limit);
        return true;
    }

    bool CheckJump(u32 quad, u32 target)
    {
        const Range& range = ranges[rangeOf[quad]];
        if (target < range.start || target >= range.end)
            return Fail(static_cast<i32>(quad), "jump to %u leaves the function", target);
        return true;
    }

    // Walks the quads in order whether or not a path reaches them, because WorkOutStack and Decode
    // also look at unreachable ones and WorkOutStack uses their call targets as indexes.
    bool CheckOperands()
    {
        const auto& quads = Quads();
        for (u32 i = 0; i < quads.size(); ++i)
        {
            const VMQuad& q = quads[i];
            u8 op = q.opcode;
            if (op < Q_NOP || op > Q_EQFLOAT)
                return Fail(static_cast<i32>(i), "opcode %u is not a machine operation", op);
            int references = 0;
            switch (op)
            {
            case Q_PARAM:
            case Q_RETURNVALUE:
            case Q_GETRETURN:
            case Q_NATIVEPARAM:
            case Q_NATIVEGETRETURN:
            case Q_SETINT:
            case Q_SETFLOAT:
                references = 1;
                break;
            case Q_GETPARAM:
            case Q_SETPARAM:
                references = 1;
                if (q.X() % 4 || q.X() + 4 > SCValidator::kParameterBlockBytes)
                    return Fail(static_cast<i32>(i), "parameter offset %u outside the 64-byte block", q.X());
                break;
            case Q_IFNOTZERO:
            case Q_IFZERO:
                references = 1;
                if (!CheckJump(i, q.X()))
                    return false;
                break;
            case Q_GOTO:
                if (!CheckJump(i, q.T()))
                    return false;
                break;
            case Q_CALL:
                if (!IsFunctionStart(q.T()))
                    return Fail(static_cast<i32>(i), "call target %u is not a function start", q.T());
                break;
            case Q_NATIVECALL:
                // With no table the count is 0, so this refuses every native call before CheckFlow
                // indexes the table.
                if (q.T() >= nativeCount)
                    return Fail(static_cast<i32>(i), "native id %u beyond the table of %u", q.T(),
                                nativeCount);
                break;
            case Q_ASSIGNINT:
            case Q_ASSIGNFLOAT:
            case Q_NEGINT:
            case Q_NEGFLOAT:
            case Q_FLOATTOINT:
            case Q_INTTOFLOAT:
                references = 2;
                break;
            default:
                if (op >= Q_ADDINT)
                    references = 3;
                break;
            }
            const u16 operands[3] = {q.A(), q.B(), q.C()};
            for (int r = 0; r < references; ++r)
                if (!CheckReference(i, operands[r]))
                    return false;
        }
        return true;
    }

    // Carries the pending counts to a successor. The first arrival records them and queues the
    // quad; a later one must bring the same counts and queues nothing, so loops end. If one path
    // arrives with 1 parameter pending and another with 0, the check fails. Decode depends on this
    // agreement, as it fixes one slot offset for each Q_PARAM.
    bool Merge(u32 quad, u32 target, u32 params, u32 native, std::vector<u32>& work)
    {
        // Only the upper end needs a test: jump targets have passed CheckJump, and a fall-through
        // goes forward.
        if (target >= ranges[rangeOf[quad]].end)
            return Fail(static_cast<i32>(quad), "a path falls off the end of its function");
        if (pendingParams[target] == kUnknown)
        {
            pendingParams[target] = params;
            pendingNative[target] = native;
            work.push_back(target);
            return true;
        }
        if (pendingParams[target] != params || pendingNative[target] != native)
            return Fail(static_cast<i32>(target),
                        "pending parameters differ where paths meet (%u/%u against %u/%u)",
                        pendingParams[target], pendingNative[target], params, native);
        return true;
    }

    // Follows the paths from each function's first quad with a work list. The counts stored for a
    // quad are those before it runs, and the switch turns them into the counts after it. Since
    // jumps cannot leave a function, the list runs empty before the next one starts.
    bool CheckFlow()
    {
        const auto& quads = Quads();
        pendingParams.assign(quads.size(), kUnknown);
        pendingNative.assign(quads.size(), kUnknown);
        std::vector<u32> work;
        for (const Range& range : ranges)
        {
            pendingParams[range.start] = 0;
            pendingNative[range.start] = 0;
            work.push_back(range.start);
            while (!work.empty())
            {
                u32 i = work.back();
                work.pop_back();
                const VMQuad& q = quads[i];
                u32 params = pendingParams[i];
                u32 native = pendingNative[i];
                const i32 at = static_cast<i32>(i);
                switch (q.opcode)
                {
                case Q_PARAM:
                    if (params >= SCValidator::kMaxParameters)
                        return Fail(at, "more than 16 parameters pending");
                    ++params;
                    break;
                case Q_NATIVEPARAM:
                    if (native >= VMNativeArgs::kCapacityWords)
                        return Fail(at, "more than 12 native arguments pending");
                    ++native;
                    break;
                case Q_CALL:
                    // Native arguments sit in one block per machine, and a native call made by the
                    // callee would empty it.
                    if (native)
                        return Fail(at, "%u native arguments pending at a script call", native);
                    // The callee takes the pending words as its parameter block, so counting
                    // starts over.
                    params = 0;
                    break;
                case Q_NATIVECALL:
                {
                    const VMNativeEntry& entry = natives[q.T()];
                    // Pending parameters already lie just past this frame, where a script started
                    // by the native on this machine would put its own frame and overwrite them.
                    if (params)
                        return Fail(at, "%u parameters pending at a native call", params);
                    if (native != entry.arity)
                        return Fail(at, "native %u (%s) takes %u arguments, %u pushed", q.T(), entry.name,
                                    entry.arity, native);
                    native = 0;
                    break;
                }
                case Q_RETURN:
                case Q_RETURNVALUE:
                    if (params || native)
                        return Fail(at, "%u parameters and %u native arguments pending at a return", params,
                                    native);
                    continue;
                default:
                    break;
                }
                if (q.opcode == Q_GOTO)
                {
                    if (!Merge(i, q.T(), params, native, work))
                        return false;
                    continue;
                }
                if ((q.opcode == Q_IFNOTZERO || q.opcode == Q_IFZERO) &&
                    !Merge(i, q.X(), params, native, work))
                    return false;
                if (!Merge(i, i + 1, params, native, work))
                    return false;
            }
        }
        return true;
    }

    // Frame bytes of each function plus the deepest chain of calls below it, to size the stack
    // of a call from the game at once. A recursive call adds nothing here: the machine grows
    // the stack and bounds the depth as it runs.
    bool WorkOutStack()
    {
        // Walks the call graph depth first with its own list instead of recursion, so long call
        // chains do not use up the host's stack. A function gets its need once its callees have
        // theirs. If it takes 76 bytes itself and calls functions needing 80 and 200, its need is
        // 276, since callees called one after another reuse the same space.
        const auto& quads = Quads();
        std::vector<u8> state(ranges.size(), 0); // 0 new, 1 on the path, 2 done
        std::vector<u64> need(ranges.size(), 0);
        std::vector<std::pair<u32, u32>> path; // range, next quad to scan
        for (u32 root = 0; root < ranges.size(); ++root)
        {
            if (state[root])
                continue;
            path.push_back({root, ranges[root].start});
            state[root] = 1;
            while (!path.empty())
            {
                auto& [range, next] = path.back();
                const Range& r = ranges[range];
                bool descended = false;
                for (; next < r.end; ++next)
                {
                    if (quads[next].opcode != Q_CALL)
                        continue;
                    u32 callee = rangeOf[quads[next].T()];
                    if (state[callee] == 0)
                    {
                        // Must come before push_back, which can move the list and leave the
                        // references range and next dangling.
                        ++next;
                        state[callee] = 1;
                        path.push_back({callee, ranges[callee].start});
                        descended = true;
                        break;
                    }
                }
                if (descended)
                    continue;
                u64 deepest = 0;
                // Callees still on the path have state 1 and are left out, as their need is not
                // known yet.
                for (u32 i = r.start; i < r.end; ++i)
                    if (quads[i].opcode == Q_CALL && state[rangeOf[quads[i].T()]] == 2)
                        deepest = std::max(deepest, need[rangeOf[quads[i].T()]]);
                u64 own = SCValidator::kParameterBlockBytes + r.volatileSize + r.temporarySize;
                need[range] = own + deepest;
                if (need[range] > SCValidator::kMaxStackBytes)
                    return Fail(static_cast<i32>(r.start), "calls below this function need more than 1 MiB");
                state[range] = 2;
                path.pop_back();
            }
        }
        // Entries were proven to be function starts, so they can index rangeOf. Writing the
        // results after the last check leaves the methods unchanged when the class fails.
        for (auto& function : cls.functions)
            function->stackNeed = static_cast<u32>(need[rangeOf[static_cast<u32>(function->entry)]]);
        return true;
    }

    // Has no way to fail, as it relies on the earlier passes. Operations keep the index of their
    // quad, so jump targets need no translation.
    void Decode()
    {
        const auto& quads = Quads();
        std::vector<VMOp>& ops = cls.code.ops;
        ops.assign(quads.size(), VMOp());
        for (u32 i = 0; i < quads.size(); ++i)
        {
            const VMQuad& q = quads[i];
            VMOp& op = ops[i];
            op.code = q.opcode;
            op.a = q.A();
            op.b = q.B();
            op.c = q.C();
            op.x = q.X();
            const Range& range = ranges[rangeOf[i]];
            switch (q.opcode)
            {
            // With 8 bytes of temporaries and two parameters already pending, x is 8 + 2 * 4 = 16,
            // counted from the start of the temporaries.
            case Q_PARAM:
                // The parameter goes straight into the next frame's block, which starts where
                // this frame's temporaries end.
                op.x = range.temporarySize + 4 * (pendingParams[i] == kUnknown ? 0 : pendingParams[i]);
                break;
            case Q_CALL:
                op.x = q.T();
                op.b = static_cast<u16>(pendingParams[i] == kUnknown ? 0 : pendingParams[i]);
                break;
            case Q_NATIVECALL:
                op.x = q.T();
                break;
            case Q_GOTO:
                op.x = q.T();
                // A jump to itself counts as going back; otherwise such a loop would never spend a
                // step.
                if (op.x <= i)
                    op.code = D_GOTO_BACK;
                break;
            case Q_IFNOTZERO:
                if (op.x <= i)
                    op.code = D_IFNOTZERO_BACK;
                break;
            case Q_IFZERO:
                if (op.x <= i)
                    op.code = D_IFZERO_BACK;
                break;
            default:
                break;
            }
            // An integer compare whose result the next quad tests: store and branch at once.
            // The branch quad stays as it was, for any jump that lands on it.
            if (q.opcode >= Q_LEINT && q.opcode <= Q_EQINT && i + 1 < range.end)
            {
                const VMQuad& next = quads[i + 1];
                if ((next.opcode == Q_IFNOTZERO || next.opcode == Q_IFZERO) && next.A() == q.A())
                {
                    // Picks the code by position in a block of 24. Opcode 37 followed by a forward
                    // Q_IFZERO gives compare 1, onFalse 1 and back 0, so D_FUSED_FIRST + 3. The
                    // machine's label table has to list its entries in the same order.
                    u32 compare = q.opcode - Q_LEINT;
                    u32 onFalse = next.opcode == Q_IFZERO ? 1 : 0;
                    u32 back = next.X() <= i + 1 ? 1 : 0;
                    op.code = static_cast<u16>(D_FUSED_FIRST + back * 12 + compare * 2 + onFalse);
                    op.x = next.X();
                }
            }
        }
    }
};

} // namespace

bool SCValidator::Validate(SCClass& scriptClass, const VMNativeEntry* natives, u32 nativeCount, Error& error)
{
    if (!natives)
        nativeCount = 0;
    Checker checker{scriptClass, natives, nativeCount, error, {}, {}, {}, {}};
    if (!checker.CheckClass() || !checker.FindRanges() || !checker.CheckOperands() || !checker.CheckFlow() ||
        !checker.WorkOutStack())
        return false;
    checker.Decode();
    scriptClass.checked = true;
    return true;
}

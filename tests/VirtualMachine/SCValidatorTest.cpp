/*
 * Feeds small hand-built classes to SCValidator and checks which rule refuses each one and at
 * which quad. Small helpers build single quads, a table of rows turns them into programs, and one
 * parameterised test makes an SCClass from each row and validates it against the fake native
 * table. Two further tests cover member variables that do not fit, and the fatal report that
 * VMCore::CheckClass makes of a refusal.
 */
#include "ScriptTestKit.h"

namespace
{

VMQuad Q(u8 op, u16 a = 0, u16 b = 0, u16 c = 0)
{
    VMQuad quad;
    quad.opcode = op;
    quad.SetA(a);
    quad.SetB(b);
    quad.SetC(c);
    return quad;
}

// T holds a target: for Q_CALL, Q_GOTO and the like the index of a quad in the class, for
// Q_NATIVECALL a slot in the native table. In the valid row QT(Q_CALL, 6) names the second kBegin,
// which is quad 6.
VMQuad QT(u8 op, u32 t)
{
    VMQuad quad;
    quad.opcode = op;
    quad.SetT(t);
    return quad;
}

// X goes in last, after Q has stored zeros in B and C, so no later write here can disturb it.
VMQuad QX(u8 op, u16 a, u32 x)
{
    VMQuad quad = Q(op, a);
    quad.SetX(x);
    return quad;
}

// Adding a byte offset to one of these bases names a word of that storage, so H0 + 8 is the member
// word at offset 8. A bare 0 has no base and counts as global storage, which the validator
// refuses.
const u16 H0 = VM_MEMBER;
const u16 S0 = VM_VOLATILE;

struct RuleCase
{
    const char* name;
    std::vector<VMQuad> quads;
    const char* rule; // null: valid
    // The value -1 is expected where the error belongs to the class or a function entry instead of
    // one quad.
    i32 quad = -1;
    i32 memberSize = 8;
    // Each entry becomes one SCFunction record. A function start without a record is still a legal
    // call target, as quad 6 of the valid row shows.
    std::vector<i32> entries = {0};
};

class SCValidatorRules : public ::testing::TestWithParam<RuleCase>
{
};

TEST_P(SCValidatorRules, OneBrokenProgramPerRule)
{
    const RuleCase& c = GetParam();
    SCClass cls;
    cls.className = "Broken";
    cls.memberSize = c.memberSize;
    cls.quads = c.quads;
    for (i32 entry : c.entries)
    {
        auto function = std::make_unique<SCFunction>();
        function->name = "M" + std::to_string(entry);
        function->entry = entry;
        cls.functions.push_back(std::move(function));
    }
    SCValidator::Error error;
    bool valid = SCValidator::Validate(cls, FakeNatives::Table(), FakeNatives::kCount, error);
    if (!c.rule)
    {
        EXPECT_TRUE(valid) << c.name << ": " << error.rule;
        // Success also leaves its mark on the class, so validation changes its argument.
        EXPECT_TRUE(cls.checked);
        return;
    }
    EXPECT_FALSE(valid) << c.name;
    // A fragment is enough here, which leaves the rest of the wording free to change.
    EXPECT_NE(error.rule.find(c.rule), std::string::npos) << c.name << ": " << error.rule;
    EXPECT_EQ(error.quad, c.quad) << c.name;
}

// Both local areas are 4 bytes, so S0 is the one volatile word in range and S0 + 4 is the first
// one past it.
const VMQuad kBegin = Q(Q_BEGINFUNCTION, 4, 4);
const VMQuad kRet = Q(Q_RETURN);

// The expected quad is where the rule breaks. In "counts differ where paths meet", quad 3 is
// reached from the jump with no parameter pending and from quad 2 with one. The seventeen
// parameters sit at quads 1 to 17, so the last is the one refused. Limits are probed one step
// beyond: 16388 is 16 KiB plus one word, and offset 64 is the first outside a block of 16 words.
INSTANTIATE_TEST_SUITE_P(
    Table, SCValidatorRules,
    ::testing::Values(
        RuleCase{"valid",
                 {kBegin, QX(Q_SETINT, S0, 1), Q(Q_PARAM, S0), QT(Q_CALL, 6), Q(Q_GETRETURN, S0), kRet,
                  kBegin, Q(Q_RETURNVALUE, S0)},
                 nullptr},
        RuleCase{"empty quad", {kBegin, Q(Q_EMPTY), kRet}, "opcode 0", 1},
        RuleCase{"opcode 48", {kBegin, Q(48), kRet}, "opcode 48", 1},
        RuleCase{"quad before the first function",
                 {Q(Q_NOP), kBegin, kRet},
                 "before the first function",
                 0,
                 8,
                 {1}},
        RuleCase{"entry not a function start",
                 {kBegin, Q(Q_NOP), kRet},
                 "does not start at a function",
                 -1,
                 8,
                 {1}},
        RuleCase{"call into the middle", {kBegin, QT(Q_CALL, 2), kRet}, "not a function start", 1},
        RuleCase{"global reference", {kBegin, QX(Q_SETINT, 0, 1), kRet}, "global storage", 1},
        RuleCase{"member misaligned", {kBegin, QX(Q_SETINT, H0 + 2, 1), kRet}, "outside its storage", 1},
        RuleCase{"member past the size", {kBegin, QX(Q_SETINT, H0 + 8, 1), kRet}, "outside its storage", 1},
        RuleCase{
            "volatile past the size", {kBegin, Q(Q_ASSIGNINT, H0, S0 + 4), kRet}, "outside its storage", 1},
        RuleCase{"temporary past the size",
                 {kBegin, Q(Q_ADDINT, H0, H0, VM_TEMPORARY + 4), kRet},
                 "outside its storage",
                 1},
        RuleCase{"area over 16 KiB", {Q(Q_BEGINFUNCTION, 16388, 0), kRet}, "sizes", 0},
        RuleCase{"member size over 16 KiB", {kBegin, kRet}, "member size", -1, 16388},
        RuleCase{"jump out of its function",
                 {kBegin, QT(Q_GOTO, 2), kBegin, kRet},
                 "leaves the function",
                 1,
                 8,
                 {0, 2}},
        RuleCase{"falls off the end", {kBegin, Q(Q_NOP)}, "falls off", 1},
        RuleCase{"falls into the next function", {kBegin, Q(Q_ENDFUNCTION), kBegin, kRet}, "falls off", 1},
        // The machine bounds the depth as it runs.
        RuleCase{"recursion", {kBegin, QT(Q_CALL, 0), kRet}, nullptr},
        RuleCase{"mutual recursion", {kBegin, QT(Q_CALL, 3), kRet, kBegin, QT(Q_CALL, 0), kRet}, nullptr},
        RuleCase{"counts differ where paths meet",
                 {kBegin, QX(Q_IFZERO, S0, 3), Q(Q_PARAM, S0), QT(Q_CALL, 5), kRet, kBegin, kRet},
                 "differ where paths meet",
                 3},
        RuleCase{"parameter pending at a return", {kBegin, Q(Q_PARAM, S0), kRet}, "pending at a return", 2},
        RuleCase{"seventeen parameters",
                 {kBegin, Q(Q_PARAM, S0), Q(Q_PARAM, S0), Q(Q_PARAM, S0), Q(Q_PARAM, S0), Q(Q_PARAM, S0),
                  Q(Q_PARAM, S0), Q(Q_PARAM, S0), Q(Q_PARAM, S0), Q(Q_PARAM, S0), Q(Q_PARAM, S0),
                  Q(Q_PARAM, S0), Q(Q_PARAM, S0), Q(Q_PARAM, S0), Q(Q_PARAM, S0), Q(Q_PARAM, S0),
                  Q(Q_PARAM, S0), Q(Q_PARAM, S0), kRet},
                 "more than 16",
                 17},
        RuleCase{"parameter pending at a native call",
                 {kBegin, Q(Q_PARAM, S0), QT(Q_NATIVECALL, 0), kRet},
                 "pending at a native call",
                 2},
        RuleCase{"native arity",
                 {kBegin, Q(Q_NATIVEPARAM, S0), QT(Q_NATIVECALL, 2), kRet},
                 "takes 2 arguments, 1 pushed",
                 2},
        RuleCase{"native argument pending at a call",
                 {kBegin, Q(Q_NATIVEPARAM, S0), QT(Q_CALL, 4), kRet, kBegin, kRet},
                 "pending at a script call",
                 2},
        RuleCase{"parameter offset 64", {kBegin, QX(Q_GETPARAM, S0, 64), kRet}, "64-byte block", 1},
        RuleCase{"native id beyond the table", {kBegin, QT(Q_NATIVECALL, 5), kRet}, "beyond the table", 1}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return "case" + std::to_string(info.index); });

TEST(SCValidator, VariablesMustLieInsideTheMembers)
{
    SCClass cls;
    cls.memberSize = 4;
    auto variable = std::make_unique<SCVariable>();
    variable->name = "far";
    // A variable at offset 4 starts exactly where the 4 bytes of members end. The class has no
    // quads, so a null native table is enough.
    variable->offset = 4;
    cls.variables.push_back(std::move(variable));
    SCValidator::Error error;
    EXPECT_FALSE(SCValidator::Validate(cls, nullptr, 0, error));
    EXPECT_NE(error.rule.find("variable far"), std::string::npos);
}

TEST_F(ScriptTest, ABrokenClassIsFatalNamingFileClassQuadAndRule)
{
    SCClass cls;
    cls.className = "Loose";
    // After the NOP at quad 1 there is no next quad, so control would run off the end.
    cls.quads = {Q(Q_BEGINFUNCTION), Q(Q_NOP)};
    try
    {
        VMCore::CheckClass(cls, "Data/Levels/Moor.scb");
        // Reached only if CheckClass returns, because the fixture's observer throws on a fatal
        // report.
        FAIL() << "no fatal report";
    }
    catch (const ScriptFatal& fatal)
    {
        EXPECT_EQ(fatal.message,
                  "Script file Data/Levels/Moor.scb: class Loose, quad 1: a path falls off the end of "
                  "its function\n");
    }
}

} // namespace

#pragma once

// The one switch for every recorded expectation the tests hold a run to (replays, traces, shot
// blocks, golden pictures): with TF_REWRITE_EXPECTED=1 in the environment each such test writes
// what its run gave as the new recording instead of comparing with the stored one.

#include <cstdlib>
#include <string_view>

namespace rewrite_expected
{

inline constexpr const char* kVariable = "TF_REWRITE_EXPECTED";

// Whether this run writes the recordings afresh.
inline bool Requested()
{
    const char* value = std::getenv(kVariable);
    return value && std::string_view(value) == "1";
}

} // namespace rewrite_expected

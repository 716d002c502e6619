#pragma once

namespace vantaris::test {

// The console texts a user sees, written out independently of the program's
// own constants, so that a changed prompt fails the tests.
inline constexpr const char* first_year_prompt = "First year [-2000 - +4000]? ";
inline constexpr const char* last_year_prompt = "Last year [-2000 - +4000]? ";
inline constexpr const char* header_prompt = "Write file headers [Y/N]? ";
inline constexpr const char* refusal = "Incorrect value.\n";

}  // namespace vantaris::test

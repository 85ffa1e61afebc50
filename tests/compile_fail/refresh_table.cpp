// Named inputs that must not compile (frame/inputs.h). Built once as it is,
// which must succeed, and once per case with REFRESH_CASE set to that case,
// which must fail (tests/CMakeLists.txt).
#include "frame/inputs.h"
#include "frame/tokens.h"

namespace {

frame::Refresh<PANEL_POWER, 0, ENGINE1_N1, ENGINE2_N1, ENGINE1_N1> refresh;

// Every name the table allows.
[[maybe_unused]] const MODULE_VAR& power = refresh.get<PANEL_POWER>();
[[maybe_unused]] const MODULE_VAR& n1_2 = refresh.get<ENGINE2_N1>();
[[maybe_unused]] const MODULE_VAR& n1_1_first = refresh.get<ENGINE1_N1, 0>();
[[maybe_unused]] const MODULE_VAR& n1_1_second = refresh.get<ENGINE1_N1, 1>();

#if REFRESH_CASE == 1
// A token the table does not list.
[[maybe_unused]] const MODULE_VAR& missing = refresh.get<ENGINE1_N2>();
#elif REFRESH_CASE == 2
// A token listed twice, named without its occurrence.
[[maybe_unused]] const MODULE_VAR& ambiguous = refresh.get<ENGINE1_N1>();
#elif REFRESH_CASE == 3
// An occurrence beyond the listed ones.
[[maybe_unused]] const MODULE_VAR& third = refresh.get<ENGINE1_N1, 2>();
#elif REFRESH_CASE == 4
// An occurrence of a token listed once.
[[maybe_unused]] const MODULE_VAR& occurrence = refresh.get<ENGINE2_N1, 0>();
#elif REFRESH_CASE == 5
// The empty entry.
[[maybe_unused]] const MODULE_VAR& empty = refresh.get<0>();
#endif

}  // namespace

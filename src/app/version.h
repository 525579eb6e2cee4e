#pragma once
// The program's version as the About box and --version show it. The package build reads
// the number from this line, so keep it the only one of its kind.

namespace kalvane {

inline constexpr char kVersion[] = "3.00";

}  // namespace kalvane

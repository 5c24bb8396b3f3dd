// Texts of 64-bit floats as the system writes them inside its texts.
#pragma once

#include <string>

namespace orv {

// Shortest decimal that reads back to the same value, never in exponent form; a whole
// value has no decimal point: 30.0 -> "30", 30.25 -> "30.25", 1e-7 -> "0.0000001".
std::string display_f64(double v);

// Shortest round-trip decimal with at least one digit after the point; exponent form for
// magnitudes below 1e-4 or from 1e16 up: 0.5 -> "0.5", 2.0 -> "2.0", 1e-5 -> "1e-5",
// 1.5e16 -> "1.5e16".
std::string debug_f64(double v);

}  // namespace orv

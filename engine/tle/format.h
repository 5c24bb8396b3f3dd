// Field writers of the two-line element set format (engine-internal).
//
// Each writer fills exactly its field's columns (no NUL) in the published layout and
// rounds the value once to the printed precision, carrying into the next digit. A value
// that cannot be written in the field (not finite, out of the range the reader accepts)
// fills the field with '*' and the writer returns false. No writer throws: every value is
// range-checked before it is rounded to an integer.
#pragma once

namespace saalengine::tle {

// v with `decimals` digits after the point, right-justified in `width` columns ("%W.Df"),
// when the rounded value lies in [lo, hi] and fits the width.
bool put_fixed(char* dst, int width, int decimals, double v, double lo, double hi);

// An angle in degrees, "%8.4f" reduced into [0, 360) (359.99999 -> "  0.0000", -90 ->
// "270.0000"); any finite value can be written.
bool put_angle(char* dst, double v);

// A non-negative count written modulo 10^width, right-justified (revolution and element set
// numbers wrap as they do on the published sets).
bool put_count(char* dst, int width, double v);

// The 10-column first-derivative field: " .00002182", "-.00000123"; values of magnitude 1
// or more keep as many decimals as fit ("-1.2345678", "9999999999"). Every value the reader
// takes from the field (at most ten characters: -999999999 to 9999999999) fits; a value
// that rounds outside that range does not.
bool put_first_derivative(char* dst, double v);

// The 8-column field with implied decimal point and exponent: sign of the mantissa (blank
// or '-'), five mantissa digits, sign of the exponent ('+' or '-'), exponent digit.
// 1.2345e-4 -> " 12345-3"; 0 -> " 00000+0"; a mantissa rounding to 100000 raises the
// exponent; magnitudes below 0.5e-14 write as zero, those from 0.999995e9 on do not fit.
bool put_exponent_field(char* dst, double v);

// Eccentricity, 7 digits with implied leading decimal point: 0.0006703 -> "0006703".
bool put_eccentricity(char* dst, double e);

// Satellite number, 5 columns: "%05d" below 100000, alpha-5 from 100000 to 339999.
bool put_satellite_number(char* dst, double num);

// Epoch "YYDDD.DDDDDDDD" (14 columns) of a ds50 UTC count, years 1957 to 2056.
bool put_epoch(char* dst, double ds50);

}  // namespace saalengine::tle

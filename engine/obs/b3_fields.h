// Field readers of the B3 observation card (engine-internal).
//
// Every reader takes the characters of one fixed-column field and either gives its value or
// a short reason why the characters are not a valid field of that kind. Numeric fields are
// zero-padded: blanks inside a numeric field are refused; a field that is entirely blank is
// "absent", which the card reader handles before calling these. Column layout and units:
// README.md, "B3 observation cards".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace saalengine::obs {

bool is_blank(std::string_view f);

// All characters are decimal digits: their value.
bool read_digits(std::string_view f, std::int64_t* out, std::string* why);

// A field with a sign overpunch in its first character: '0'-'9' positive, 'J'-'R' negative
// with digit 1-9, '-' or '}' negative with digit 0; the other characters digits. The value is
// the signed integer of all digits times scale.
bool read_overpunched(std::string_view f, double scale, double* out, std::string* why);

// A signed field: the first character '-' (negative), '+' or blank (positive) or a digit,
// the others digits. The value is the signed integer of the digits times scale.
bool read_signed(std::string_view f, double scale, double* out, std::string* why);

// Right ascension HHMMSSs (7 characters: hours, minutes, seconds and tenths): degrees.
bool read_right_ascension(std::string_view f, double* deg, std::string* why);

// Satellite number of 5 characters: five digits, or an upper-case letter other than I and O
// followed by four digits, the letter standing for 10 (A) to 33 (Z): A0000 is 100000.
bool read_satellite_number(std::string_view f, std::int64_t* out, std::string* why);

// Full year of a two-digit year: 57-99 are 1957-1999, 00-56 are 2000-2056.
int full_year(int two_digit_year);

bool is_leap_year(int year);

}  // namespace saalengine::obs

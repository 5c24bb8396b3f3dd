// Reading a text file whole as lines, for the catalog file readers.
#pragma once

#include <string>
#include <vector>

#include "src/lib/result.h"

namespace orv::catalogs {

// Reads the file at `path` in one pass through an 8192-byte buffer and returns its lines
// without their line ends (a line feed, a carriage return followed by a line feed, or a
// carriage return alone, in any mix). A final line without a line end counts; a file that
// ends with a line end has no empty line after it. A UTF-8 byte-order mark at the very start of the file is dropped.
//
// Errors:
//   "Unable to open file: <OS description> (os error N)"       the file cannot be opened
//     ("Unable to open file: file name contained an unexpected NUL byte" for such a path);
//   "Unable to read <path> at line N: <reason>"                  a read fails part way, or
//     line N is not valid UTF-8 or holds a NUL character (which would cut the line short
//     where it is handed on as C text). Lines are never silently dropped.
Result<std::vector<std::string>> read_text_lines(const std::string& path);

// Byte offset of the first invalid UTF-8 sequence in `text` (overlong forms, surrogates
// and code points above U+10FFFF are invalid, as are truncated sequences), or
// std::string::npos when the whole text is valid.
std::size_t first_invalid_utf8(const std::string& text);

}  // namespace orv::catalogs

// Fuzz harness of the TLE catalog file reader (core: TLECatalog::from_tle_file).
//
// Input: the content of a catalog file of two-line or three-line groups. The reader either
// returns an error or a catalog; it never throws. Every TLE of a catalog must give its
// lines, those lines hold no '*' outside the text fields (classification, column 8;
// designator, columns 10-17 of line 1), and they read back as a TLE.
#include <cstdint>
#include <string>

#include "src/catalogs/tle_catalog.h"
#include "tests/fuzz/common/fuzz_support.h"

namespace {

bool text_column(int line, std::size_t col) { return line == 1 && (col == 8 || (col >= 10 && col <= 17)); }

void check_no_stars(int line, const std::string& text) {
  for (std::size_t c = 1; c <= text.size(); ++c)
    FUZZ_CHECK(text[c - 1] != '*' || text_column(line, c), "line %d of a catalog TLE holds '*' in column %zu: '%s'",
               line, c, text.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFile file("catalog");
  auto catalog = orv::TLECatalog::from_tle_file(file.write(data, size));
  if (!catalog) return 0;
  for (const auto& [id, tle] : catalog->tles()) {
    auto lines = tle.get_lines();
    FUZZ_CHECK(static_cast<bool>(lines), "TLE %s of the catalog gives no lines: %s", id.c_str(), lines.error().c_str());
    check_no_stars(1, lines->first);
    check_no_stars(2, lines->second);
    auto again = orv::TLE::from_lines(lines->first, lines->second);
    FUZZ_CHECK(static_cast<bool>(again), "the lines of a catalog TLE do not read back\n'%s'\n'%s'\n%s",
               lines->first.c_str(), lines->second.c_str(), again.error().c_str());
  }
  return 0;
}

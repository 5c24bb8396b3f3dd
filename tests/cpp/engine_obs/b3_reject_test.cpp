// Refused B3 files: every bad card fails the whole file with a text naming the file, the
// line and the field, and the store keeps exactly what it held before.
#include <string>
#include <vector>

#include "helpers.h"

namespace {

// clang-format off
//  column:           1         2         3         4         5         6         7         8
//           12345678901234567890123456789012345678901234567890123456789012345678901234567890
const char* kType1 =
            "U2554421124061123456789451234 1234567                                    31 1042";
const char* kType3 =
            "U0000500157001235959999}01234 3599999 4200000 -0712345                    3";
const char* kType4 =
            "U4321093200366060000000890000 1800000 36000003+0012345-0123450123456-0123 4";
const char* kType5 =
            "CZ999999956100000000001M51234 1230305                                     51";
const char* kType8 =
            "U4000150024061120000000050000 0900000         +42164000-00001234 00000500 8";
// clang-format on

struct BadCard {
  // what labels the case in SCOPED_TRACE output; base is one of the good kType cards above, which
  // the test edits in place rather than spelling out each bad card whole.
  const char* what;
  const char* base;
  int column;            // first column replaced (from 1)
  const char* text;      // replacement
  const char* field;     // expected in the error text
  const char* reason;    // expected in the error text
};

// Most entries overwrite one field of one base card. reason is a piece of the expected message,
// such as the bad character in quotes or the refused value as the loader prints it. "day 366 of
// 2023" writes columns 10-14 so that year and day change together, because day 366 is refused only
// in a year with 365 days.
const std::vector<BadCard> kBad = {
    {"letter in satellite number", kType1, 2, "2554X", "satellite number (columns 2-6)", "'X'"},
    {"alpha-5 with I", kType1, 2, "I0001", "satellite number", "other than I and O"},
    {"lower-case alpha-5", kType1, 2, "a0001", "satellite number", "upper-case"},
    {"sensor 000", kType1, 7, "000", "sensor number (columns 7-9)", "1..999"},
    {"letter in sensor", kType1, 7, "2A1", "sensor number", "'A'"},
    {"letter in year", kType1, 10, "2X", "year (columns 10-11)", "'X'"},
    {"day 000", kType1, 12, "000", "day of year (columns 12-14)", "1..366"},
    {"day 366 of 2023", kType1, 10, "23366", "day of year", "1..365"},
    {"hour 24", kType1, 15, "24", "time of day", "hour 24"},
    {"minute 61", kType1, 17, "61", "time of day HHMMSSsss (columns 15-23)", "minute 61"},
    {"second 60", kType1, 19, "60", "time of day", "second 60"},
    {"blank in time", kType1, 21, " ", "time of day", "blank"},
    {"elevation above 90", kType1, 24, "905000", "elevation (columns 24-29)", "90.5000"},
    {"overpunch not J-R", kType1, 24, "A51234", "elevation", "negative overpunch"},
    {"blank inside elevation", kType1, 24, "45 234", "elevation", "blank"},
    {"azimuth 360", kType1, 31, "3600000", "azimuth (columns 31-37)", "360.0000"},
    {"letter in azimuth", kType1, 31, "12E4567", "azimuth", "'E'"},
    {"track indicator letter", kType1, 74, "T", "track indicator (column 74)", "'T'"},
    {"ASTAT letter", kType1, 77, "A", "ASTAT (column 77)", "'A'"},
    {"site tag with blank", kType1, 78, "4 2", "site tag (columns 78-80)", "blank"},
    {"classification digit", kType1, 1, "1", "classification (column 1)", "upper-case"},
    {"type blank", kType1, 75, " ", "observation type (column 75)", "blank"},
    {"type letter", kType1, 75, "X", "observation type", "0-6, 8, 9"},
    {"type 7", kType1, 75, "7", "observation type", "type 7"},
    {"card of 81 columns", kType1, 81, "9", "", "81 columns"},
    {"tab inside the card", kType1, 30, "\t", "", "column 30"},
    {"type 2 without range", kType1, 75, "2", "range (columns 39-45)", "is blank"},
    {"letter O in range", kType3, 39, "42O0000", "range (columns 39-45)", "'O'"},
    {"range exponent letter", kType3, 46, "E", "range exponent (column 46)", "'E'"},
    {"range rate with letter", kType3, 47, "-07123x5", "range rate (columns 47-54)", "'x'"},
    {"range rate missing", kType3, 47, "        ", "range rate", "is blank"},
    {"type 4 azimuth rate blank", kType4, 62, "       ", "azimuth rate (columns 62-68)",
     "is blank"},
    {"type 4 acceleration sign", kType4, 69, "*0123", "range acceleration", "'*'"},
    {"declination below -90", kType5, 24, "R51234", "declination", "-95.1234"},
    {"right ascension minute 60", kType5, 31, "1260305", "right ascension (columns 31-37)",
     "minutes 60"},
    {"right ascension second 60.0", kType5, 31, "1230600", "right ascension", "seconds 60.0"},
    {"right ascension hour 24", kType5, 31, "2400000", "right ascension", "hours 24"},
    {"equinox 4", kType5, 76, "4", "equinox (column 76)", "0..3"},
    {"position Z missing", kType8, 65, "         ", "sensor position Z (columns 65-73)",
     "is blank"},
    {"position X with letter", kType8, 47, "+4216400A", "sensor position X", "'A'"},
};

// Returns base with text written over it from the 1-based column on. For example, column 81 on an
// 80-column card gives at = 80, the card grows to 81 bytes, and the '9' lands in column 81.
std::string with(const char* base, int column, const std::string& text) {
  std::string c = base;
  // column counts from 1, so column 1 maps to index 0; callers pass 1 or more.
  const std::size_t at = static_cast<std::size_t>(column - 1);
  // Pads with blanks only when the replacement reaches past the end, so the replace below stays
  // inside the string and the card never gets shorter.
  if (c.size() < at + text.size()) c.resize(at + text.size(), ' ');
  c.replace(at, text.size(), text);
  return c;
}

// Deriving from StoreTest empties both stores before and after each test.
class B3Reject : public obs_test::StoreTest {};

TEST_F(B3Reject, BadCardsFailTheWholeFile) {
  // Observations loaded earlier from another file stay.
  const std::string good = obs_test::write_file("good.b3", obs_test::lines({kType1, kType5}));
  // A good file is loaded first so that "a refused file changes nothing" is checked against a
  // non-empty store; an empty store would also pass if a failed load wiped everything.
  ASSERT_EQ(ObsLoadFile(good.c_str()), 0) << obs_test::last_error();
  // Keys in read order; after each refusal the same call must return exactly this vector, so a
  // record added or removed by a bad file shows up.
  const std::vector<int64_t> before = obs_test::obs_keys(OBS_ORDER_READ);
  ASSERT_EQ(before.size(), 2u);

  // Numbers the bad files so each gets its own path, which the error text must quote.
  int n = 0;
  for (const BadCard& b : kBad) {
    SCOPED_TRACE(b.what);
    const std::string path = obs_test::write_file(
        "bad" + std::to_string(++n) + ".b3",
        obs_test::lines({kType3, "", with(b.base, b.column, b.text), kType8}));
    EXPECT_NE(ObsLoadFile(path.c_str()), 0);
    const std::string err = obs_test::last_error();
    EXPECT_NE(err.find("'" + path + "'"), std::string::npos) << err;
    EXPECT_NE(err.find("line 3:"), std::string::npos) << err;
    EXPECT_NE(err.find(b.field), std::string::npos) << err;
    EXPECT_NE(err.find(b.reason), std::string::npos) << err;
    // Compared after every case, not once at the end, so the failing entry is named by the trace.
    EXPECT_EQ(obs_test::obs_keys(OBS_ORDER_READ), before);
  }
  // The bases themselves are good cards.
  for (const char* base : {kType1, kType3, kType4, kType5, kType8})
    EXPECT_EQ(ObsLoadFile(obs_test::write_file("base.b3", base).c_str()), 0)
        << obs_test::last_error();
}

// Three ways the loader cannot read a file: a path that does not exist, a directory, and a null
// pointer.
TEST_F(B3Reject, MissingAndUnreadableFiles) {
  const std::string missing = obs_test::missing_path("none.b3");
  EXPECT_NE(ObsLoadFile(missing.c_str()), 0);
  std::string err = obs_test::last_error();
  EXPECT_NE(err.find("cannot open B3 file '" + missing + "'"), std::string::npos) << err;
  // The message carries the system's reason for the failed open as well as the path.
  EXPECT_NE(err.find("No such file"), std::string::npos) << err;

  // A directory opens but cannot be read as a file.
  const std::string dir = obs_test::write_file("probe", "");
  // write_file puts probe in the scratch directory, so cutting at the last '/' gives that
  // directory's path.
  const std::string parent = dir.substr(0, dir.rfind('/'));
  EXPECT_NE(ObsLoadFile(parent.c_str()), 0);
  EXPECT_NE(obs_test::last_error().find(parent), std::string::npos);

  // A null path is refused with a message naming the function.
  EXPECT_NE(ObsLoadFile(nullptr), 0);
  EXPECT_NE(obs_test::last_error().find("ObsLoadFile"), std::string::npos);
  // SetUp emptied the store and every load above failed, so the count is still 0.
  EXPECT_EQ(ObsGetCount(), 0);
}

}  // namespace

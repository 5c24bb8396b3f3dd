// The observation store: key orders, files accumulating, unknown keys, emptying.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "helpers.h"

namespace {

// A type-6 (range only) card for satellite sat at hour hh of 2024 day 061.
std::string card(const char* sat, const char* hh) {
  // Built by joining strings, so sat must be 5 characters and hh 2 characters to keep every later
  // field in its column.
  std::string c = std::string("U") + sat + "21124061" + hh + "0000000" +
                  "               0100000                             6";
  return c;
}

class ObsStore : public obs_test::StoreTest {};

TEST_F(ObsStore, OrdersOfTheKeys) {
  // Read order: (sat, hour) = (3, 05), (1, 09), (2, 01), (1, 02), then a second file (1, 01).
  ASSERT_EQ(ObsLoadFile(obs_test::write_file("a.b3", obs_test::lines({card("00003", "05"),
                                                                         card("00001", "09"),
                                                                         card("00002", "01"),
                                                                         card("00001", "02")}))
                            .c_str()),
            0)
      << obs_test::last_error();
  // A second file: its record comes last in read order even though its hour, 01, is the earliest.
  ASSERT_EQ(ObsLoadFile(obs_test::write_file("b.b3", card("00001", "01")).c_str()), 0);
  ASSERT_EQ(ObsGetCount(), 5);

  const std::vector<int64_t> read = obs_test::obs_keys(OBS_ORDER_READ);
  std::vector<std::pair<int, double>> seen;
  for (int64_t k : read) {
    ASSERT_GT(k, 0);
    const obs_test::Fields f = obs_test::fields(k);
    // The fraction of the day times 24, rounded, gives back the hour: hour 05 is stored as 5/24 of
    // a day, and 5/24 × 24 = 5.
    seen.emplace_back(f.satellite, std::round((f.time - std::floor(f.time)) * 24.0));
  }
  const std::vector<std::pair<int, double>> in_file = {{3, 5}, {1, 9}, {2, 1}, {1, 2}, {1, 1}};
  EXPECT_EQ(seen, in_file);
  // In this test, read order is also ascending key order.
  EXPECT_TRUE(std::is_sorted(read.begin(), read.end()));

  // Maps positions in read order to keys, so each expected order can be written as indices. For
  // satellite order, sat 1 at hours 01, 02, 09 is indices 4, 3, 1, then sat 2 is index 2, then sat
  // 3 is index 0.
  auto permuted = [&](const std::vector<int>& idx) {
    std::vector<int64_t> out;
    for (int i : idx) out.push_back(read[static_cast<std::size_t>(i)]);
    return out;
  };
  // Satellite, then time.
  EXPECT_EQ(obs_test::obs_keys(OBS_ORDER_SAT_TIME), permuted({4, 3, 1, 2, 0}));
  // Time, then satellite: hours 1 (sat 1), 1 (sat 2), 2, 5, 9.
  EXPECT_EQ(obs_test::obs_keys(OBS_ORDER_TIME_SAT), permuted({4, 2, 3, 0, 1}));

  // The bounded form stops at maxKeys.
  std::vector<int64_t> two(3, -7);
  // With maxKeys 2 it returns the number written and leaves the third slot at -7.
  EXPECT_EQ(ObsGetLoadedKeys(OBS_ORDER_READ, 2, two.data()), 2);
  EXPECT_EQ(two, (std::vector<int64_t>{read[0], read[1], -7}));

  // Unknown order codes are refused and leave the array alone.
  std::vector<int64_t> keys(5, -7);
  EXPECT_NE(ObsGetLoaded(5, keys.data()), 0);
  EXPECT_NE(obs_test::last_error().find("unknown order code 5"), std::string::npos);
  EXPECT_EQ(keys, std::vector<int64_t>(5, -7));
  // The bounded form reports an unknown order by returning -1 instead of a count.
  EXPECT_EQ(ObsGetLoadedKeys(-1, 5, keys.data()), -1);

  EXPECT_EQ(ObsRemoveAll(), 0);
  EXPECT_EQ(ObsGetCount(), 0);
  // After emptying, a key that was valid earlier is unknown.
  EXPECT_NE(obs_test::fields(read[0]).status, 0);
}

TEST_F(ObsStore, UnknownKeyZeroesEveryOutput) {
  // Zero, a negative key and a key far above any issued one are all unknown; the error text must
  // name the key.
  for (int64_t key : {int64_t{0}, int64_t{-3}, int64_t{1} << 50}) {
    // fields() fills the outputs with -1 and '#' first, so each 0 or empty string checked below
    // was written by the call itself.
    const obs_test::Fields f = obs_test::fields(key);
    EXPECT_NE(f.status, 0);
    EXPECT_NE(f.error.find(std::to_string(key)), std::string::npos) << f.error;
    EXPECT_EQ(f.classification, "");
    EXPECT_EQ(f.type, "");
    EXPECT_EQ(f.satellite, 0);
    EXPECT_EQ(f.time, 0.0);
    EXPECT_EQ(f.range, 0.0);
    EXPECT_EQ(f.pos, (std::array<double, 3>{0, 0, 0}));
    for (double v : f.ext) ASSERT_EQ(v, 0.0);
  }
}

TEST_F(ObsStore, NullOutputsAreSkipped) {
  ASSERT_EQ(ObsLoadFile(obs_test::write_file("one.b3", card("00042", "03")).c_str()), 0);
  // .at(0) fails the test with an exception rather than reading past an empty vector if the load
  // stored nothing.
  const int64_t key = obs_test::obs_keys(OBS_ORDER_READ).at(0);
  int sat = 0;
  // Every output but the satellite is null; the call must still succeed and fill the one pointer
  // it was given.
  EXPECT_EQ(ObsGetAllFields(key, nullptr, &sat, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(sat, 42);
}

}  // namespace

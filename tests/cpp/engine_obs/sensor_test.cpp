// Sensor files: each location type, kinds, limits, sigmas, the text layout, look-up by
// number, key orders, refused files and the shipped sample file.
#include <cstring>
#include <string>
#include <vector>

#include "helpers.h"
#include "saalengine/dllmain.h"

namespace {

using obs_test::Sensor;

// Deriving from StoreTest starts each test with both stores empty.
class SensorFile : public obs_test::StoreTest {};

// One sensor per location form (efg, ECR, llh, space), with keywords in mixed case and comments
// after values. The Want rows expect location types 1 to 4 in that order.
const char* kFourSites = R"(# four sensors, one per location type
sensor 211                 # Earth-fixed position
  name   ASCENSION ISLAND
  efg    6119.4265 -1571.3838 -871.5352
  range  50 40000
  elevation 0.5
  sigma_angles 0.010 0.011
  sigma_range 0.015
  sigma_range_rate 0.0005
  sigma_angle_rates 0.002 0.003

SENSOR 7
  Name  X
  ECR   0 0 0
  Kind  Optical

sensor 242
  name              MAUI GEODSS
  kind              laser
  llh               20.7085  -156.2575  3.058
  azimuth           10 350

sensor 589
  space
)";

TEST_F(SensorFile, EachLocationTypeAndField) {
  ASSERT_EQ(SensorLoadFile(obs_test::write_file("four.txt", kFourSites).c_str()), 0)
      << obs_test::last_error();
  ASSERT_EQ(SensorGetCount(), 4);
  const std::vector<int64_t> keys = obs_test::sensor_keys(SENSOR_ORDER_LOAD);

  // Expected values for each sensor in load order, matched against the xa positions the assertions
  // below read.
  struct Want {
    int number;
    const char* text;  // 27 bytes: number and padded description
    double type, loc[3];
    double min_range, max_range, min_el, optical, ranging, az_from, az_to;
    double sigma[6];
  };
  // clang-format off
  const Want want[] = {
      {211, "211ASCENSION ISLAND        ", 1, {6119.4265, -1571.3838, -871.5352},
       50, 40000, 0.5, 0, 1, 0, 360, {0.010, 0.011, 0.015, 0.0005, 0.002, 0.003}},
      {7, "007X                       ", 2, {0, 0, 0}, 0, 0, 0, 1, 0, 0, 360, {}},
      {242, "242MAUI GEODSS             ", 3, {20.7085, -156.2575, 3.058}, 0, 0, 0, 1, 1, 10,
       350, {}},
      {589, "589                        ", 4, {0, 0, 0}, 0, 0, 0, 0, 1, 0, 360, {}},
  };
  // clang-format on
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const Want& w = want[i];
    SCOPED_TRACE(w.number);
    const Sensor s = obs_test::sensor(keys[i]);
    ASSERT_EQ(s.status, 0);
    EXPECT_EQ(std::string(s.text.data()), w.text);
    // Bytes after the 27-byte text must be NUL, not the '#' fill, so the call clears the whole
    // buffer.
    for (std::size_t b = 27; b < s.text.size(); ++b) ASSERT_EQ(s.text[b], '\0') << b;
    EXPECT_EQ(s.xa[0], w.number);
    EXPECT_EQ(s.xa[3], w.min_range);
    EXPECT_EQ(s.xa[4], w.max_range);
    EXPECT_EQ(s.xa[5], w.min_el);
    EXPECT_EQ(s.xa[6], w.optical);
    EXPECT_EQ(s.xa[7], w.ranging);
    EXPECT_EQ(s.xa[10], w.type);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(s.xa[11 + j], w.loc[j]);
    EXPECT_EQ(s.xa[14], w.az_from);
    EXPECT_EQ(s.xa[15], w.az_to);
    for (int j = 0; j < 6; ++j) EXPECT_EQ(s.xa[110 + j], w.sigma[j]);
    // Every other position is zero.
    for (int p = 0; p < SENSOR_ARRAY_SIZE; ++p) {
      // Positions a file can set: the number (0), limits and flags (3-7), type, location and
      // azimuth span (10-15), and sigmas from 110 on.
      const bool used = p == 0 || (p >= 3 && p <= 7) || (p >= 10 && p <= 15) || p >= 110;
      if (!used) {
        ASSERT_EQ(s.xa[p], 0.0) << p;
      }
    }
    // Look-up by number gives the key just listed.
    EXPECT_EQ(SensorGetSenKey(w.number), keys[i]);
  }
}

TEST_F(SensorFile, LookUpAndOrders) {
  ASSERT_EQ(SensorLoadFile(obs_test::write_file("a.txt", "sensor 300\nspace\nsensor 5\nspace\n")
                               .c_str()),
            0);
  const std::vector<int64_t> first = obs_test::sensor_keys(SENSOR_ORDER_LOAD);
  ASSERT_EQ(first.size(), 2u);
  // In this test, load order follows ascending keys.
  EXPECT_LT(first[0], first[1]);

  // Unknown numbers give a key below 1 and say which number.
  DllSetLastErrMsg("");
  EXPECT_LT(SensorGetSenKey(301), 1);
  EXPECT_NE(obs_test::last_error().find("no sensor numbered 301"), std::string::npos);

  // A later file with the same number: the look-up gives the sensor loaded last, and both
  // stay in the store.
  ASSERT_EQ(SensorLoadFile(obs_test::write_file("b.txt", "sensor 300\nllh 1 2 0\n").c_str()),
            0);
  const std::vector<int64_t> all = obs_test::sensor_keys(SENSOR_ORDER_LOAD);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(SensorGetSenKey(300), all[2]);
  EXPECT_EQ(obs_test::sensor(all[2]).xa[10], 3.0);
  // Number order: 5, then the two 300s in load order.
  EXPECT_EQ(obs_test::sensor_keys(SENSOR_ORDER_NUMBER),
            (std::vector<int64_t>{all[1], all[0], all[2]}));

  std::vector<int64_t> keys(3, -7);
  EXPECT_NE(SensorGetLoaded(9, keys.data()), 0);
  EXPECT_NE(obs_test::last_error().find("unknown order code 9"), std::string::npos);
  EXPECT_EQ(keys, std::vector<int64_t>(3, -7));
  // The bounded form returns the count written, here 1, taken from the front of the load order.
  EXPECT_EQ(SensorGetLoadedKeys(SENSOR_ORDER_LOAD, 1, keys.data()), 1);
  EXPECT_EQ(keys[0], all[0]);

  EXPECT_EQ(SensorRemoveAll(), 0);
  EXPECT_EQ(SensorGetCount(), 0);
  EXPECT_LT(SensorGetSenKey(300), 1);
  // sensor() fills xa with -1 and text with '#' first, so all zeros and an empty text show the
  // call cleared its outputs for a key that is gone.
  const Sensor gone = obs_test::sensor(all[0]);
  EXPECT_NE(gone.status, 0);
  EXPECT_NE(obs_test::last_error().find(std::to_string(all[0])), std::string::npos);
  for (double v : gone.xa) ASSERT_EQ(v, 0.0);
  EXPECT_EQ(gone.text[0], '\0');
}

TEST_F(SensorFile, LineFormsAndLongestName) {
  // A UTF-8 byte-order mark, CR LF endings, tabs, comments after values, a last
  // line without LF, a name of exactly 24 bytes.
  const std::string file =
      "\xEF\xBB\xBFsensor\t12\r\n  name  ABCDEFGHIJKLMNOPQRSTUVWX  # 24 bytes\r\n\tllh 0 0 0\r\n"
      "sensor 13\r\nspace";
  ASSERT_EQ(SensorLoadFile(obs_test::write_file("crlf.txt", file).c_str()), 0)
      << obs_test::last_error();
  const std::vector<int64_t> keys = obs_test::sensor_keys(SENSOR_ORDER_LOAD);
  ASSERT_EQ(keys.size(), 2u);
  // Sensor 12 becomes "012", and the 24-byte name fills the text with no padding (3 + 24 = 27
  // bytes). Neither the byte-order mark nor the trailing comment reaches the name.
  EXPECT_EQ(std::string(obs_test::sensor(keys[0]).text.data()), "012ABCDEFGHIJKLMNOPQRSTUVWX");
  // The last line, "space" with no line end, still sets sensor 13's type to 4.
  EXPECT_EQ(obs_test::sensor(keys[1]).xa[10], 4.0);
}

// A CR alone ends a line as LF and CR LF do, in any mix: a leading comment line does not
// swallow the file, and line numbers count CR-ended lines.
TEST_F(SensorFile, CrAloneEndsALine) {
  // "\n\r" and "\r\r\n" each end a line and then an empty line, so empty lines made by lone CRs
  // must also be skipped.
  for (const char* eol : {"\r", "\n\r", "\r\r\n"}) {
    // Emptied each round, because SetUp ran only once for the whole loop.
    SensorRemoveAll();
    const std::string e = eol;
    const std::string file = "# two sensors" + e + "sensor 12" + e + "  name A" + e +
                             "  llh 1 2 3" + e + "sensor 13\r\nspace";
    ASSERT_EQ(SensorLoadFile(obs_test::write_file("cr.txt", file).c_str()), 0)
        << obs_test::last_error();
    const std::vector<int64_t> keys = obs_test::sensor_keys(SENSOR_ORDER_LOAD);
    ASSERT_EQ(keys.size(), 2u);
    const Sensor s12 = obs_test::sensor(keys[0]);
    // Name "A" padded to 24 bytes: one letter, then 23 blanks after "012".
    EXPECT_EQ(std::string(s12.text.data()), "012A" + std::string(23, ' '));
    EXPECT_EQ(s12.xa[11], 1.0);
    EXPECT_EQ(s12.xa[13], 3.0);
    EXPECT_EQ(obs_test::sensor(keys[1]).xa[10], 4.0);
  }
  SensorRemoveAll();
  EXPECT_NE(SensorLoadFile(obs_test::write_file("cr_bad.txt", "# c\rsensor 1\r\rheight 3\r").c_str()), 0);
  EXPECT_NE(obs_test::last_error().find("line 4:"), std::string::npos) << obs_test::last_error();
  EXPECT_EQ(SensorGetCount(), 0);
}

struct BadFile {
  const char* what;
  const char* text;
  const char* line;    // "line N:" expected in the error
  const char* reason;  // expected in the error
};

const std::vector<BadFile> kBad = {
    {"keyword before sensor", "name X\nsensor 1\nspace\n", "line 1:", "before the first"},
    {"sensor number 0", "sensor 0\nspace\n", "line 1:", "1..999"},
    {"sensor number 1000", "sensor 1\nspace\nsensor 1000\n", "line 3:", "1..999"},
    {"fractional number", "sensor 12.5\nspace\n", "line 1:", "whole number"},
    {"no location", "sensor 1\nspace\nsensor 2\nname B\nsensor 3\nspace\n", "line 3:",
     "sensor 2 has no location"},
    {"no location at the end", "sensor 1\n  name A\n", "line 1:", "has no location"},
    {"two locations", "sensor 1\nllh 1 2 3\nefg 1 2 3\n", "line 3:", "second location"},
    {"keyword twice", "sensor 1\nspace\nsigma_range 1\nsigma_range 2\n", "line 4:",
     "'sigma_range' given twice"},
    {"unknown keyword", "sensor 1\nspace\nheight 3\n", "line 3:", "unknown keyword 'height'"},
    {"not a number", "sensor 1\nllh 1 2 x3\n", "line 2:", "'x3' is not a number"},
    {"nan", "sensor 1\nefg nan 0 0\n", "line 2:", "not a number"},
    {"too few values", "sensor 1\nllh 1 2\n", "line 2:", "takes 3 values, found 2"},
    {"latitude 91", "sensor 1\nllh 91 0 0\n", "line 2:", "latitude 91"},
    {"longitude 400", "sensor 1\nllh 0 400 0\n", "line 2:", "longitude 400"},
    {"altitude 500 km", "sensor 1\nllh 0 0 500\n", "line 2:", "altitude 500"},
    {"negative sigma", "sensor 1\nspace\nsigma_angles 0.1 -0.1\n", "line 3:", "-0.1 is outside"},
    {"elevation 95", "sensor 1\nspace\nelevation 95\n", "line 3:", "95 is outside -90..90"},
    {"range max below min", "sensor 1\nspace\nrange 100 50\n", "line 3:", "maximum must exceed"},
    {"unknown kind", "sensor 1\nspace\nkind sonar\n", "line 3:", "'sonar' is not radar"},
    {"name of 25 bytes", "sensor 1\nname ABCDEFGHIJKLMNOPQRSTUVWXY\nspace\n", "line 2:",
     "at most 24"},
    {"empty name", "sensor 1\nname   # nothing\nspace\n", "line 2:", "'name' is empty"},
    {"space with values", "sensor 1\nspace 1\n", "line 2:", "takes 0 values"},
    {"control character", "sensor 1\nspace\nname A\x01" "B\n", "line 3:", "control character"},
};

TEST_F(SensorFile, BadFilesLeaveTheStoreAsItWas) {
  // A sensor is stored first so that "the store is unchanged" is checked against something.
  ASSERT_EQ(SensorLoadFile(obs_test::write_file("ok.txt", "sensor 900\nspace\n").c_str()), 0);
  const std::vector<int64_t> before = obs_test::sensor_keys(SENSOR_ORDER_LOAD);
  int n = 0;
  for (const BadFile& b : kBad) {
    SCOPED_TRACE(b.what);
    const std::string path = obs_test::write_file("bad" + std::to_string(++n) + ".txt", b.text);
    EXPECT_NE(SensorLoadFile(path.c_str()), 0);
    const std::string err = obs_test::last_error();
    EXPECT_NE(err.find("'" + path + "'"), std::string::npos) << err;
    EXPECT_NE(err.find(b.line), std::string::npos) << err;
    EXPECT_NE(err.find(b.reason), std::string::npos) << err;
    // Checked after every case. SensorGetSenKey(1) < 1 shows that no sensor 1 was kept from a bad
    // file, even where sensor 1 was complete before the line in error.
    EXPECT_EQ(obs_test::sensor_keys(SENSOR_ORDER_LOAD), before);
    EXPECT_LT(SensorGetSenKey(1), 1);
  }
}

TEST_F(SensorFile, MissingFile) {
  const std::string missing = obs_test::missing_path("sensors.txt");
  EXPECT_NE(SensorLoadFile(missing.c_str()), 0);
  const std::string err = obs_test::last_error();
  EXPECT_NE(err.find("cannot open sensor file '" + missing + "'"), std::string::npos) << err;
  EXPECT_NE(err.find("No such file"), std::string::npos) << err;
  // A null path is refused and, like the missing file, stores nothing.
  EXPECT_NE(SensorLoadFile(nullptr), 0);
  EXPECT_EQ(SensorGetCount(), 0);
}

// The shipped sample loads; its sensors are where the file says, and its EFG and ECR
// positions lie on the WGS-72 ellipsoid at a plausible ground altitude.
TEST_F(SensorFile, ShippedSample) {
  // The sample is read from the source tree, not from the scratch directory.
  const std::string path = std::string(ORV_SOURCE_DIR) + "/examples/data/sensors.txt";
  ASSERT_EQ(SensorLoadFile(path.c_str()), 0) << obs_test::last_error();
  EXPECT_GE(SensorGetCount(), 5);
  // Sensor 334 is checked by value: type 3 (llh), with its latitude stored as written.
  const Sensor eglin = obs_test::sensor(SensorGetSenKey(334));
  EXPECT_EQ(std::string(eglin.text.data()), "334EGLIN FPS-85" + std::string(12, ' '));
  EXPECT_EQ(eglin.xa[10], 3.0);
  EXPECT_EQ(eglin.xa[11], 30.5724);
  // WGS-72 equatorial radius in km and flattening; b is the polar semi-axis.
  const double a = 6378.135, f = 1.0 / 298.26, b = a * (1.0 - f);
  for (int64_t key : obs_test::sensor_keys(SENSOR_ORDER_LOAD)) {
    const Sensor s = obs_test::sensor(key);
    ASSERT_EQ(s.status, 0);
    EXPECT_GE(s.xa[10], 1.0);
    EXPECT_LE(s.xa[10], 4.0);
    // Only types 1 and 2 hold Cartesian coordinates in km; llh and space sensors are skipped.
    if (s.xa[10] == 1.0 || s.xa[10] == 2.0) {
      // (x^2 + y^2) / a^2 + z^2 / b^2 = 1 on the ellipsoid; 1 km up changes it by ~3e-4.
      const double q = (s.xa[11] * s.xa[11] + s.xa[12] * s.xa[12]) / (a * a) +
                       s.xa[13] * s.xa[13] / (b * b);
      // q rises by about 2h/a at height h km: 2 × 1 / 6378.135 ≈ 3.1e-4. The tolerance therefore
      // admits sites up to about 1 km above the ellipsoid.
      EXPECT_NEAR(q, 1.0, 3e-4) << s.text.data();
    }
  }
}

}  // namespace

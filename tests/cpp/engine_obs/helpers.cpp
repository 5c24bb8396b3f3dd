/*
 * Implements the shared test helpers. Files go to one scratch directory, which is made on first
 * use and removed at normal process exit. The other helpers call the engine's C interface into
 * buffers and arrays that are first filled with marker values ('#' or -1), so a test can tell what
 * a call wrote from what it left alone. Key lists are read by sizing a vector from the store's
 * count and then filling it.
 */
#include "helpers.h"

#include <erfa.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "saalengine/dllmain.h"

namespace obs_test {

namespace {

// The directory name carries the process id, so test processes running at the same time do not
// share files.
struct Scratch {
  std::filesystem::path dir;
  Scratch() {
    dir = std::filesystem::temp_directory_path() /
          ("orv_engine_obs_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  ~Scratch() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing during exit.
    std::filesystem::remove_all(dir, ec);
  }
};

// A function-local static makes the directory on first call; its destructor runs at normal exit.
Scratch& scratch() {
  static Scratch s;
  return s;
}

}  // namespace

std::string last_error() {
  char msg[SAAL_TEXT_LEN + 1];
  GetLastErrMsg(msg);
  return msg;
}

std::string write_file(const std::string& name, const std::string& text) {
  const std::filesystem::path p = scratch().dir / name;
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << text;
  return p.string();
}

std::string missing_path(const std::string& name) {
  return (scratch().dir / "absent" / name).string();
}

std::string lines(const std::vector<std::string>& ls, const std::string& eol) {
  std::string out;
  for (const auto& l : ls) out += l + eol;
  return out;
}

Fields fields(int64_t key) {
  Fields f;
  char cls[SAAL_TEXT_LEN + 1], type[SAAL_TEXT_LEN + 1];
  // The '#' fill marks any byte ObsGetAllFields leaves unwritten, so a test can tell an empty
  // result from an untouched buffer.
  std::memset(cls, '#', sizeof cls);
  std::memset(type, '#', sizeof type);
  f.ext.fill(-1.0);
  // Clears the message first, so f.error holds only what this call reported.
  DllSetLastErrMsg("");
  f.status = ObsGetAllFields(key, cls, &f.satellite, &f.sensor, &f.time, &f.el_dec, &f.az_ra,
                             &f.range, &f.range_rate, &f.el_rate, &f.az_rate, &f.range_accel,
                             type, &f.track, &f.astat, &f.site_tag, &f.spadoc_tag, f.pos.data(),
                             f.vel.data(), f.ext.data());
  f.error = last_error();
  // Terminates both buffers at their last byte whatever the call wrote, so building the strings
  // never reads past them.
  cls[SAAL_TEXT_LEN] = type[SAAL_TEXT_LEN] = '\0';
  f.classification = cls;
  f.type = type;
  return f;
}

std::vector<int64_t> obs_keys(int order) {
  // Sized from ObsGetCount first, because ObsGetLoaded is given only the array.
  std::vector<int64_t> keys(static_cast<std::size_t>(ObsGetCount()), 0);
  EXPECT_EQ(ObsGetLoaded(order, keys.data()), 0) << last_error();
  return keys;
}

std::vector<int64_t> sensor_keys(int order) {
  std::vector<int64_t> keys(static_cast<std::size_t>(SensorGetCount()), 0);
  EXPECT_EQ(SensorGetLoaded(order, keys.data()), 0) << last_error();
  return keys;
}

Sensor sensor(int64_t key) {
  Sensor s;
  s.xa.fill(-1.0);
  s.text.fill('#');
  s.status = SensorDataToArray(key, s.xa.data(), s.text.data());
  return s;
}

double erfa_ds50(int year, int day) {
  double djm0 = 0.0, djm = 0.0;
  if (eraCal2jd(year, 1, 1, &djm0, &djm) != 0) return -1.0e300;
  // Subtracting the constant from the Julian date djm0 + djm shifts the count so that 1950-01-01
  // 00:00 comes out as 1.0, as the header states; day - 1 then adds whole days after 1 January. A
  // nonzero status from eraCal2jd gives -1.0e300, which no test expects as a result.
  return (djm0 - 2433281.5) + djm + (day - 1);
}

}  // namespace obs_test

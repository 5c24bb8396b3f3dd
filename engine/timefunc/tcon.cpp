// TConLoadFile and the time-constants table.
//
// File format (ours; documented in the README): text, one record per line,
//     YYYY-MM-DD  TAI-UTC(s)  UT1-UTC(s)  xp(arcsec)  yp(arcsec)
// records in increasing date order, each for 00:00 UTC of its date; lines end in LF, CR LF
// or CR. Blank lines and lines starting with '#' are ignored. Between records UT1-UTC and
// polar motion are interpolated linearly; TAI-UTC is the value of the last record at or
// before the date. A file without records is refused.
//
// A file holding a value that cannot be a time constant is refused whole, with the line
// named, and the table in force stays (ranges in plausible_record below and the README).
#include "timefunc/tcon.h"

#include <erfa.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/guard.h"
#include "common/hazard.h"
#include "common/text_file.h"
#include "saalengine/dllmain.h"
#include "saalengine/timefunc.h"

namespace saalengine::tcon {
namespace {

struct Record {
  double ds50;  // 00:00 UTC of the record's date
  Sample s;
};

struct Table {
  std::vector<Record> records;
};

// Tables are replaced whole: readers take no lock but a hazard slot (common/hazard.h), and
// a replaced or removed table is freed once no reader holds it.
std::atomic<const Table*> g_table{nullptr};

hazard::RetireList& retired_tables() {
  // Never destroyed: readers may still run while the process exits.
  static hazard::RetireList* list = new hazard::RetireList;
  return *list;
}

// Installs t (nullptr: none) and retires the table it replaces. When it throws (the list
// is made on first use), nothing has changed and t is freed.
void install(std::unique_ptr<const Table> t) {
  hazard::RetireList& retired = retired_tables();
  const Table* old = g_table.exchange(t.release(), std::memory_order_seq_cst);
  if (old) retired.retire(old);
}

void set_error(const std::string& text) { DllSetLastErrMsg(text.c_str()); }

// Physically possible ranges of a record's values.
constexpr double kMaxTaiUtc = 100.0;       // s; 0 before 1961 (no UTC), 37 since 2017
constexpr double kMaxUt1UtcSince1961 = 1.0;  // s; UTC is kept within 0.9 s of UT1
constexpr double kMaxUt1UtcBefore = 60.0;  // s; before UTC, tables may count from TAI
constexpr double kMaxPolarMotion = 2.0;    // arcsec; observed within 0.7 arcsec
constexpr double kWholeSecond = 1.0e-6;    // s; TAI-UTC steps by whole seconds from 1972

// Empty when the record of the given year can hold these values, else why not.
std::string implausible(int year, double tai_utc, double ut1_utc, double xp, double yp) {
  char buf[200];
  const double ut1_max = year >= 1961 ? kMaxUt1UtcSince1961 : kMaxUt1UtcBefore;
  if (!(tai_utc >= 0.0 && tai_utc <= kMaxTaiUtc)) {
    std::snprintf(buf, sizeof buf, "TAI-UTC %g s is outside 0 to %g s", tai_utc, kMaxTaiUtc);
  } else if (year >= 1972 && std::fabs(tai_utc - std::nearbyint(tai_utc)) > kWholeSecond) {
    std::snprintf(buf, sizeof buf,
                  "TAI-UTC %.9g s is not a whole number of seconds (UTC has stepped by whole "
                  "leap seconds since 1972)",
                  tai_utc);
  } else if (!(std::fabs(ut1_utc) <= ut1_max)) {
    std::snprintf(buf, sizeof buf, "UT1-UTC %g s is outside -%g to %g s%s", ut1_utc, ut1_max,
                  ut1_max, year >= 1961 ? " (UTC is kept within 0.9 s of UT1)" : "");
  } else if (!(std::fabs(xp) <= kMaxPolarMotion) || !(std::fabs(yp) <= kMaxPolarMotion)) {
    std::snprintf(buf, sizeof buf, "polar motion (%g, %g) arcsec is outside -%g to %g arcsec",
                  xp, yp, kMaxPolarMotion, kMaxPolarMotion);
  } else {
    return std::string();
  }
  return buf;
}

// ERFA 2 sets up its leap-second table lazily, writing two globals on the first eraDat
// call; that first call is made once here (thread-safe static initialisation), after which
// every eraDat call only reads.
void ensure_erfa_leap_table() {
  static const bool ready = [] {
    double dat = 0.0;
    eraDat(2000, 1, 1, 0.0, &dat);
    return true;
  }();
  (void)ready;
}

}  // namespace

bool lookup(double ds50_utc, Sample* out) {
  hazard::Guard guard;
  const Table* t = guard.protect(g_table);
  if (t == nullptr || t->records.empty() || !(ds50_utc >= t->records.front().ds50) ||
      ds50_utc > t->records.back().ds50)
    return false;
  const auto& r = t->records;
  std::size_t lo = 0, hi = r.size() - 1;
  while (hi - lo > 1) {
    std::size_t mid = (lo + hi) / 2;
    if (r[mid].ds50 <= ds50_utc) lo = mid; else hi = mid;
  }
  if (r.size() == 1 || ds50_utc == r[lo].ds50) {
    *out = r[lo].s;
    return true;
  }
  const Record& a = r[lo];
  const Record& b = r[hi];
  double f = (ds50_utc - a.ds50) / (b.ds50 - a.ds50);
  if (ds50_utc >= b.ds50) f = 1.0;
  double ut1_tai_a = a.s.ut1_utc - a.s.tai_utc;
  double ut1_tai_b = b.s.ut1_utc - b.s.tai_utc;
  out->tai_utc = (ds50_utc >= b.ds50) ? b.s.tai_utc : a.s.tai_utc;
  out->ut1_utc = ut1_tai_a + f * (ut1_tai_b - ut1_tai_a) + out->tai_utc;
  out->xp = a.s.xp + f * (b.s.xp - a.s.xp);
  out->yp = a.s.yp + f * (b.s.yp - a.s.yp);
  return true;
}

double tai_minus_utc(double ds50_utc) {
  Sample s;
  if (lookup(ds50_utc, &s)) return s.tai_utc;
  if (!std::isfinite(ds50_utc)) return 0.0;
  // ERFA's table, at the calendar date of the count. The JD stays in two parts so that the
  // time of day keeps the count's precision (a one-part JD is only good to ~40 us, enough
  // to pick the wrong side of a leap second).
  int iy, im, id;
  double fd;
  if (eraJd2cal(2433281.5, ds50_utc, &iy, &im, &id, &fd) != 0) return 0.0;
  ensure_erfa_leap_table();
  double dat = 0.0;
  if (eraDat(iy, im, id, fd, &dat) < 0) {
    // Before 1960 ERFA has no value; after its table it returns the last one with a
    // warning (positive status), which is what we want.
    return 0.0;
  }
  return dat;
}

}  // namespace saalengine::tcon

using saalengine::tcon::Record;
using saalengine::tcon::Table;

// TConLoadFile without its guard: may throw (std::bad_alloc).
static int load_file(const char* path) {
  using namespace saalengine::tcon;
  if (path == nullptr || *path == '\0') {
    set_error("TConLoadFile: no file name given");
    return 1;
  }
  std::vector<std::string> lines;  // split at LF, CR LF or CR alone
  std::string err;
  if (!saalengine::textfile::read_lines(path, "time constants file", &lines, &err)) {
    set_error("TConLoadFile: " + err);
    return 1;
  }
  auto table = std::make_unique<Table>();
  int lineno = 0;
  for (const std::string& line : lines) {
    ++lineno;
    std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    int y = 0, m = 0, d = 0;
    double tai_utc, ut1_utc, xp, yp;
    char extra[2];
    int n = std::sscanf(line.c_str() + first, "%d-%d-%d %lf %lf %lf %lf %1s", &y, &m, &d,
                        &tai_utc, &ut1_utc, &xp, &yp, extra);
    double djm0 = 0.0, djm = 0.0;
    const bool ok = n == 7 && eraCal2jd(y, m, d, &djm0, &djm) == 0;
    if (!ok) {
      set_error(std::string("TConLoadFile: ") + path + " line " + std::to_string(lineno) +
                ": expected 'YYYY-MM-DD TAI-UTC UT1-UTC xp yp'");
      return 1;
    }
    const std::string why = implausible(y, tai_utc, ut1_utc, xp, yp);
    if (!why.empty()) {
      set_error(std::string("TConLoadFile: ") + path + " line " + std::to_string(lineno) +
                ": " + why + "; nothing of the file was loaded");
      return 1;
    }
    double ds50 = djm - 33281.0;  // MJD 33282 is 1950-01-01, ds50 1.0
    if (!table->records.empty() && ds50 <= table->records.back().ds50) {
      set_error(std::string("TConLoadFile: ") + path + " line " + std::to_string(lineno) +
                ": dates must increase");
      return 1;
    }
    table->records.push_back(Record{ds50, {tai_utc, ut1_utc, xp, yp}});
  }
  if (table->records.empty()) {
    set_error(std::string("TConLoadFile: ") + path + " holds no records");
    return 1;
  }
  install(std::move(table));
  return 0;
}

extern "C" int TConLoadFile(const char* path) {
  return saalengine::guarded("TConLoadFile", [&] { return load_file(path); });
}

extern "C" void TConRemoveAll(void) {
  saalengine::guarded_void("TConRemoveAll", [] { saalengine::tcon::install(nullptr); });
}

extern "C" void TConGetPolarMotion(double ds50UTC, double* xp, double* yp) {
  saalengine::tcon::Sample s;
  bool have = saalengine::tcon::lookup(ds50UTC, &s);
  if (xp) *xp = have ? s.xp : 0.0;
  if (yp) *yp = have ? s.yp : 0.0;
}

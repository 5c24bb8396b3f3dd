#include "tle_case.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace sgp4test {
namespace {

// Columns first..last (1-based, inclusive) of a line; blanks past its end.
std::string cols(const std::string& s, int first, int last) {
  std::string out;
  for (int c = first; c <= last; ++c) out += c <= static_cast<int>(s.size()) ? s[c - 1] : ' ';
  return out;
}

double num(const std::string& f) { return std::strtod(f.c_str(), nullptr); }

// Epoch day count of a year and fractional day of year, formed as the reference does: the
// day of year split into month, day, hour, minute, second, then a Julian date (Vallado,
// "Fundamentals of Astrodynamics and Applications", days2mdhms and jday; 1900-2100), and
// ds50 = JD - 2433281.5. The Julian date rounds the epoch to about 1e-10 day, which moves
// very high orbits (the WIND case) by a few 1e-6 km: the tests must use the same epoch.
double epoch_ds50(int year, double days) {
  const int lmonth[12] = {31, year % 4 == 0 ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const double dayofyr = std::floor(days);
  int i = 0;
  double inttemp = 0.0;
  while (dayofyr > inttemp + lmonth[i] && i < 11) inttemp += lmonth[i++];
  const int mon = i + 1;
  const double day = dayofyr - inttemp;
  double temp = (days - dayofyr) * 24.0;
  const double hr = std::floor(temp);
  temp = (temp - hr) * 60.0;
  const double minute = std::floor(temp);
  const double sec = (temp - minute) * 60.0;
  const double jd = 367.0 * year - std::floor((7 * (year + std::floor((mon + 9) / 12.0))) * 0.25) +
                    std::floor(275 * mon / 9.0) + day + 1721013.5 +
                    ((sec / 60.0 + minute) / 60.0 + hr) / 24.0;
  return jd - 2433281.5;
}

}  // namespace

TleCase read_tle(const std::string& l1, const std::string& l2) {
  TleCase c;
  c.satnum = cols(l1, 3, 7);
  const int yy = std::atoi(cols(l1, 19, 20).c_str());
  const int year = yy < 57 ? 2000 + yy : 1900 + yy;
  c.el.epoch_ds50 = epoch_ds50(year, num(cols(l1, 21, 32)));
  // B*: sign in column 54, five mantissa digits with an implied leading decimal point,
  // signed power-of-ten exponent in columns 60-61.
  const std::string sign = cols(l1, 54, 54) == "-" ? "-" : "";
  const double mant = num(sign + "0." + cols(l1, 55, 59));
  c.el.bstar = mant * std::pow(10.0, std::atoi(cols(l1, 60, 61).c_str()));
  c.el.n_is_brouwer = false;
  c.el.incl_deg = num(cols(l2, 9, 16));
  c.el.node_deg = num(cols(l2, 18, 25));
  c.el.ecc = num("0." + cols(l2, 27, 33));
  c.el.argp_deg = num(cols(l2, 35, 42));
  c.el.mean_anom_deg = num(cols(l2, 44, 51));
  c.el.n_rev_day = num(cols(l2, 53, 63));
  if (l2.size() > 69) {
    std::istringstream extra(l2.substr(69));
    extra >> c.start >> c.stop >> c.step;
  }
  return c;
}

std::string sgp4_data_dir() {
  const char* env = std::getenv("ORV_SGP4_DATA_DIR");
  return env ? env : "/usr/lib/python3/dist-packages/sgp4";
}

std::vector<VerificationCase> read_verification_set() {
  std::vector<VerificationCase> cases;
  std::ifstream tle(sgp4_data_dir() + "/SGP4-VER.TLE");
  std::ifstream out(sgp4_data_dir() + "/tcppver.out");
  if (!tle || !out) return {};
  std::string line, l1;
  while (std::getline(tle, line)) {
    if (line.rfind("1 ", 0) == 0) l1 = line;
    if (line.rfind("2 ", 0) == 0) cases.push_back(VerificationCase{read_tle(l1, line), {}});
  }
  int index = -1;
  while (std::getline(out, line)) {
    if (line.find("xx") != std::string::npos) {
      ++index;
      continue;
    }
    if (index < 0 || index >= static_cast<int>(cases.size())) return {};
    std::istringstream in(line);
    RefState s{};
    if (in >> s.t >> s.r[0] >> s.r[1] >> s.r[2] >> s.v[0] >> s.v[1] >> s.v[2])
      cases[index].states.push_back(s);
  }
  if (index + 1 != static_cast<int>(cases.size())) return {};
  return cases;
}

std::vector<OracleCase> read_oracle_fixture() {
  std::ifstream in(std::string(ORV_TEST_DATA_DIR) + "/sgp4_oracle.txt");
  std::vector<OracleCase> cases;
  std::string line, l1;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::string tag = line.substr(0, line.find(' '));
    const std::string rest = line.substr(tag.size() + 1);
    if (tag == "case") {
      cases.push_back(OracleCase{rest, {}, 0, 0.0, {}});
    } else if (tag == "l1") {
      l1 = rest;
    } else if (tag == "l2") {
      cases.back().tle = read_tle(l1, rest);
    } else if (tag == "init") {
      std::istringstream f(rest);
      f >> cases.back().init_code >> cases.back().no_brouwer;
    } else if (tag == "s") {
      std::istringstream f(rest);
      OracleState s{};
      f >> s.t >> s.code;
      s.has_state =
          static_cast<bool>(f >> s.r[0] >> s.r[1] >> s.r[2] >> s.v[0] >> s.v[1] >> s.v[2]);
      s.has_mean = s.has_state &&
                   static_cast<bool>(f >> s.am >> s.em >> s.im >> s.Om >> s.om >> s.mm >> s.nm);
      cases.back().states.push_back(s);
    }
  }
  return cases;
}

}  // namespace sgp4test

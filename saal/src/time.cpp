/*
 * Exposes the time library as plain functions: conversions between time scales, between
 * days-since-1950 values and DTG texts or calendar parts, and Greenwich angles. Arguments pass
 * straight through and each result is returned as the library writes it.
 */
#include "saal/src/time.h"

#include "saal/src/lib.h"
#include "saalengine/timefunc.h"

namespace saal::time {

double utc_to_tai(double ds50_utc) { return UTCToTAI(ds50_utc); }
double tai_to_utc(double ds50_tai) { return TAIToUTC(ds50_tai); }
double utc_to_ut1(double ds50_utc) { return UTCToUT1(ds50_utc); }
double tai_to_ut1(double ds50_tai) { return TAIToUT1(ds50_tai); }
double utc_to_tt(double ds50_utc) { return UTCToET(ds50_utc); }

double dtg_to_ds50(std::string_view dtg) {
  // The DTG is copied into a library buffer because a string_view need not end in a null byte.
  GetSetString buf(dtg);
  return DTGToUTC(buf.c_str());
}

namespace {
// One body serves all four DTG formats, the writer being chosen at compile time by the function
// pointer; each call writes into a fresh buffer.
template <void (*F)(double, char*)>
std::string dtg(double ds50) {
  GetSetString out;
  F(ds50, out.data());
  return out.value();
}
}  // namespace

std::string ds50_to_dtg15(double ds50) { return dtg<UTCToDTG15>(ds50); }
std::string ds50_to_dtg17(double ds50) { return dtg<UTCToDTG17>(ds50); }
std::string ds50_to_dtg19(double ds50) { return dtg<UTCToDTG19>(ds50); }
std::string ds50_to_dtg20(double ds50) { return dtg<UTCToDTG20>(ds50); }

std::pair<int, double> ds50_to_year_doy(double ds50) {
  int year = 0;
  double doy = 0.0;
  UTCToYrDays(ds50, &year, &doy);
  return {year, doy};
}

YmdComponents ds50_to_ymd_components(double ds50) {
  // Zeroed first so every field has a value even if the library leaves one unset.
  YmdComponents c{0, 0, 0, 0, 0, 0.0};
  UTCToTimeComps2(ds50, &c.year, &c.month, &c.day, &c.hour, &c.minute, &c.second);
  return c;
}

double ymd_components_to_ds50(int year, int month, int day, int hour, int minute, double second) {
  return TimeComps2ToUTC(year, month, day, hour, minute, second);
}

double get_fk4_greenwich_angle(double ds50_ut1) { return ThetaGrnwchFK4(ds50_ut1); }
double get_fk5_greenwich_angle(double ds50_ut1) { return ThetaGrnwchFK5(ds50_ut1); }

Status load_constants(const std::string& path) { return check(TConLoadFile(path.c_str())); }

}  // namespace saal::time

// saal::time: time scales, DTG texts, calendar splits and Greenwich angles (libtimefunc).
// None of these can fail except load_constants; each returns what the library returns.
#pragma once

#include <string>
#include <string_view>
#include <tuple>

#include "saal/src/result.h"

namespace saal::time {

struct YmdComponents {
  int year, month, day, hour, minute;
  double second;
};

double utc_to_tai(double ds50_utc);
double tai_to_utc(double ds50_tai);
double utc_to_ut1(double ds50_utc);
double tai_to_ut1(double ds50_tai);
double utc_to_tt(double ds50_utc);
double dtg_to_ds50(std::string_view dtg);
std::string ds50_to_dtg15(double ds50);
std::string ds50_to_dtg17(double ds50);
std::string ds50_to_dtg19(double ds50);
std::string ds50_to_dtg20(double ds50);
std::pair<int, double> ds50_to_year_doy(double ds50);
YmdComponents ds50_to_ymd_components(double ds50);
double ymd_components_to_ds50(int year, int month, int day, int hour, int minute, double second);
double get_fk4_greenwich_angle(double ds50_ut1);
double get_fk5_greenwich_angle(double ds50_ut1);
// The path is passed whole (not cut at 512 bytes).
Status load_constants(const std::string& path);

}  // namespace saal::time

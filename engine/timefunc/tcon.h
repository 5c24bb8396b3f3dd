// The loaded time constants (engine-internal): leap seconds, UT1-UTC and polar motion.
#pragma once

namespace saalengine::tcon {

struct Sample {
  double tai_utc;  // s
  double ut1_utc;  // s
  double xp, yp;   // arcsec
};

// The constants at a UTC day count, interpolated linearly between records (UT1-UTC through
// UT1-TAI, so a leap second between two records does not smear). False when nothing is
// loaded or the date lies outside the loaded records.
bool lookup(double ds50_utc, Sample* out);

// TAI-UTC (s) at a UTC day count: the loaded table where it covers the date, else ERFA's
// built-in leap-second table.
double tai_minus_utc(double ds50_utc);

}  // namespace saalengine::tcon

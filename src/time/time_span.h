// TimeSpan: a duration in days. Unit factors are multiplications by the rounded
// reciprocals (1/24, 1/1440, 1/86400), never divisions.
#pragma once

namespace orv {

class TimeSpan {
 public:
  static constexpr double kHoursToDays = 0.041666666666666664;
  static constexpr double kMinutesToDays = 0.0006944444444444445;
  static constexpr double kSecondsToDays = 1.1574074074074073e-05;

  static TimeSpan from_days(double d) { return TimeSpan(d); }
  static TimeSpan from_hours(double h) { return TimeSpan(h * kHoursToDays); }
  static TimeSpan from_minutes(double m) { return TimeSpan(m * kMinutesToDays); }
  static TimeSpan from_seconds(double s) { return TimeSpan(s * kSecondsToDays); }

  double in_days() const { return days_; }
  double in_hours() const { return days_ * 24.0; }
  double in_minutes() const { return days_ * 1440.0; }
  double in_seconds() const { return days_ * 86400.0; }

  // Ordering by the days value; a NaN span cannot be ordered (a broken invariant).
  bool operator<(const TimeSpan& o) const;
  bool operator>(const TimeSpan& o) const { return o < *this; }

 private:
  explicit TimeSpan(double d) : days_(d) {}
  double days_;
};

}  // namespace orv

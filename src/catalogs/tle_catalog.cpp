#include "src/catalogs/tle_catalog.h"

#include <cmath>

#include "saal/src/astro.h"
#include "src/catalogs/text_lines.h"

namespace orv {

namespace {

constexpr const char* kPlotName = "TLE Catalog";

std::string invalid_format(const std::string& path) { return "Invalid TLE format in " + path; }

// The file line a TLE reader error points at, given the file line numbers of the group's
// element lines 1 and 2: the element-line reader of the TLE library begins its text with
// "line 1" or "line 2"; the classification letter and the ephemeris type sit on line 1. 0
// when the fault is not on one line (differing satellite numbers, a library refusal).
std::size_t faulty_line(const std::string& text, std::size_t line_1, std::size_t line_2) {
  static const std::string kReader = "TleLinesToArray: line ";
  if (text.compare(0, kReader.size() + 2, kReader + "1 ") == 0) return line_1;
  if (text.compare(0, kReader.size() + 2, kReader + "2 ") == 0) return line_2;
  if (text.rfind("Invalid TLE classification", 0) == 0 || text == "Invalid KeplerianType value") return line_1;
  return 0;
}

}  // namespace

Result<TLECatalog> TLECatalog::from_tle_file(const std::string& path) {
  auto read = catalogs::read_text_lines(path);
  if (!read) return std::move(read).take_error();
  std::vector<std::string>& lines = *read;
  // Blank lines after the last group (a common way for a file to end) are not a group.
  while (!lines.empty() && lines.back().find_first_not_of(" \t") == std::string::npos) lines.pop_back();
  if (lines.size() < 2) return err(invalid_format(path));

  std::size_t group;
  const std::string& second = lines[1];
  if (!second.empty() && second[0] == '1') group = 3;
  else if (!second.empty() && second[0] == '2') group = 2;
  else return err(invalid_format(path));

  TLECatalog catalog;
  for (std::size_t i = 0; i < lines.size(); i += group) {
    if (lines.size() - i < group) {
      return err(invalid_format(path) + ": the last group, from line " + std::to_string(i + 1) + ", has " +
                 std::to_string(lines.size() - i) + " of " + std::to_string(group) + " lines");
    }
    auto tle = group == 3 ? TLE::from_lines(lines[i], lines[i + 1], lines[i + 2])
                          : TLE::from_lines(lines[i], lines[i + 1]);
    if (!tle) {
      const std::size_t first = i + 1, last = i + group;  // file line numbers, from 1
      const std::size_t at = faulty_line(tle.error(), last - 1, last);
      const std::string where = at != 0 ? "line " + std::to_string(at)
                                        : "lines " + std::to_string(first) + "-" + std::to_string(last);
      return err("Invalid TLE in " + path + " at " + where + ": " + tle.error());
    }
    catalog.add(std::move(*tle));
  }
  catalog.name_ = path;
  return catalog;
}

void TLECatalog::add(TLE tle) {
  std::string key = tle.id;
  tles_.insert_or_assign(std::move(key), std::move(tle));
}

std::optional<TLE> TLECatalog::get(const std::string& satellite_id) const {
  auto it = tles_.find(satellite_id);
  if (it == tles_.end()) return std::nullopt;
  return it->second;
}

std::optional<TLE> TLECatalog::get_by_norad_id(int norad_id) const {
  for (const auto& [key, tle] : tles_)
    if (tle.norad_id == norad_id) return tle;
  return std::nullopt;
}

void TLECatalog::remove(const std::string& satellite_id) { tles_.erase(satellite_id); }

std::vector<std::string> TLECatalog::keys() const {
  std::vector<std::string> out;
  out.reserve(tles_.size());
  for (const auto& entry : tles_) out.push_back(entry.first);
  return out;
}

OrbitPlotData TLECatalog::get_plot_data() const {
  OrbitPlotData plot(name_ ? *name_ : std::string(kPlotName));
  for (const auto& [key, tle] : tles_) {
    const KeplerianElements& el = tle.keplerian_state.elements;
    const double days = tle.keplerian_state.epoch.days_since_1950;
    saal::astro::State pv = saal::astro::keplerian_to_cartesian(el.to_library_array());
    saal::astro::Vec3 position{pv[0], pv[1], pv[2]};
    saal::astro::Geodetic lla = saal::astro::time_teme_to_lla(days, position);
    OrbitPlotState s;
    s.epoch = tle.keplerian_state.epoch;
    s.latitude = lla[0];
    s.longitude = lla[1];
    s.altitude = lla[2];
    s.semi_major_axis = el.semi_major_axis;
    s.eccentricity = el.eccentricity;
    s.inclination = el.inclination;
    s.raan = el.raan;
    s.radius = std::sqrt((position[0] * position[0] + position[1] * position[1]) + position[2] * position[2]);
    s.apogee_radius = el.semi_major_axis * (1.0 + el.eccentricity);
    s.perigee_radius = el.semi_major_axis * (1.0 - el.eccentricity);
    plot.add_state(s);
  }
  return plot;
}

}  // namespace orv

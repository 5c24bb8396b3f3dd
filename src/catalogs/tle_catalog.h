// TLECatalog: a named collection of element sets keyed by satellite id, typically read
// from a file of two-line or three-line groups (often one satellite at many epochs).
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "src/elements/orbit_plot_data.h"
#include "src/elements/tle.h"
#include "src/lib/result.h"

namespace orv {

class TLECatalog {
 public:
  using Map = std::unordered_map<std::string, TLE>;

  // An empty catalog without a name.
  TLECatalog() = default;

  // Reads a file of two-line groups (line 1, line 2) or three-line groups (name line,
  // line 1, line 2); the first character of the file's second line ("2" or "1") tells
  // which. Every group becomes its own entry under the fresh id of its TLE; the catalog's
  // name is `path` as given. Errors:
  //   the open and read failures of catalogs::read_text_lines (a line that cannot be read
  //     fails the whole read, naming the line);
  //   "Invalid TLE format in <path>": fewer than two lines, or a second line that begins
  //     with neither "1" nor "2";
  //   "Invalid TLE format in <path>: the last group, from line N, has K of G lines";
  //   "Invalid TLE in <path> at line N: <text>": a group that the TLE reader refuses, with
  //     the reader's text, naming the file line at fault ("at lines A-B", the whole group,
  //     when the fault is not on one line, e.g. differing satellite numbers).
  static Result<TLECatalog> from_tle_file(const std::string& path);

  // Stores `tle` under its id, replacing (and so releasing) an entry with the same key.
  void add(TLE tle);
  // A copy of the entry (sharing its library key), or nothing.
  std::optional<TLE> get(const std::string& satellite_id) const;
  // A copy of the first entry, in map order, with this catalogue number, or nothing.
  std::optional<TLE> get_by_norad_id(int norad_id) const;
  // An absent key is ignored.
  void remove(const std::string& satellite_id);
  // Removes every entry; the name stays.
  void clear() { tles_.clear(); }
  // The keys in map order (unspecified).
  std::vector<std::string> keys() const;
  std::size_t count() const { return tles_.size(); }

  const std::optional<std::string>& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  const Map& tles() const { return tles_; }

  // One sample per entry, in map order, under the catalog's name (or "TLE Catalog"): the
  // TLE's mean elements taken as a two-body element set give the position at the TLE epoch
  // (keplerian_to_cartesian), and its geodetic latitude, longitude and altitude
  // (time_teme_to_lla at the epoch's day count); radius |r| (km), apogee and perigee radii
  // a(1 + e), a(1 - e) (km); a, e, i and the node as held.
  OrbitPlotData get_plot_data() const;

  // One extended (MeanBrouwerXP) element set fitted by batch least squares to
  // pseudo-observations of every entry over the revolution before its epoch (never
  // reaching back past an older entry's epoch), started from the newest entry. A given
  // coefficient replaces the force properties' one and is not estimated; otherwise SRP is
  // estimated for apogee radii above 7500 km and drag for perigee radii below it. Errors:
  // "TLE catalog is empty", the estimator's texts ("No observations" when no
  // pseudo-observation could be made).
  Result<TLE> fit_best_tle(std::optional<double> srp_coefficient, std::optional<double> drag_coefficient) const;

 private:
  std::optional<std::string> name_;
  Map tles_;
};

}  // namespace orv

// OrbitPlotData: a satellite's plot history as parallel columns, one date-time text and ten
// numbers per sample; entry k of every column belongs to sample k.
#pragma once

#include <string>
#include <vector>

#include "src/elements/orbit_plot_state.h"

namespace orv {

class OrbitPlotData {
 public:
  explicit OrbitPlotData(std::string satellite_id) : satellite_id_(std::move(satellite_id)) {}

  // Appends one sample. Its epoch is written "YYYY-MM-DDTHH:MM:SS.sss" from the day count
  // as it stands, read as UTC whatever the time system and with no zone suffix, the second
  // rounded to the millisecond and carried into the minute where it reaches 60 (the text of
  // Epoch::to_iso).
  void add_state(const OrbitPlotState& state);

  std::size_t size() const { return epochs_.size(); }

  const std::string& satellite_id() const { return satellite_id_; }
  const std::vector<std::string>& epochs() const { return epochs_; }
  const std::vector<double>& latitudes() const { return latitudes_; }
  const std::vector<double>& longitudes() const { return longitudes_; }
  const std::vector<double>& altitudes() const { return altitudes_; }
  const std::vector<double>& semi_major_axes() const { return semi_major_axes_; }
  const std::vector<double>& eccentricities() const { return eccentricities_; }
  const std::vector<double>& inclinations() const { return inclinations_; }
  const std::vector<double>& raans() const { return raans_; }
  const std::vector<double>& radii() const { return radii_; }
  const std::vector<double>& apogee_radii() const { return apogee_radii_; }
  const std::vector<double>& perigee_radii() const { return perigee_radii_; }

 private:
  std::string satellite_id_;
  std::vector<std::string> epochs_;
  std::vector<double> latitudes_;
  std::vector<double> longitudes_;
  std::vector<double> altitudes_;
  std::vector<double> semi_major_axes_;
  std::vector<double> eccentricities_;
  std::vector<double> inclinations_;
  std::vector<double> raans_;
  std::vector<double> radii_;
  std::vector<double> apogee_radii_;
  std::vector<double> perigee_radii_;
};

}  // namespace orv

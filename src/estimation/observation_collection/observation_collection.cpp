#include "src/estimation/observation_collection/observation_collection.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "src/lib/float_text.h"
#include "src/lib/log.h"
#include "src/lib/uuid.h"

namespace orv {

namespace {

constexpr double kRadToDeg = 57.29577951308232;

bool same_position(const CartesianVector& a, const CartesianVector& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

}  // namespace

double angle_between_deg(const CartesianVector& a, const CartesianVector& b) {
  const double norms = a.magnitude() * b.magnitude();
  if (norms == 0.0) return 0.0;
  return kRadToDeg * std::acos(std::clamp(a.dot(b) / norms, -1.0, 1.0));
}

Result<ObservationCollection> ObservationCollection::create(std::vector<Observation> observations) {
  if (observations.empty()) return err("No observations provided");
  const CartesianVector reference_position = observations.front().observer_teme_position();
  const Epoch reference_epoch = observations.front().epoch();
  for (const Observation& o : observations) {
    if (!same_position(o.observer_teme_position(), reference_position))
      return err("Observer positions do not match");
    if (!(o.epoch() == reference_epoch)) return err("Observation epochs do not match");
  }

  std::vector<CartesianVector> directions;
  directions.reserve(observations.size());
  CartesianVector sum;
  for (const Observation& o : observations) {
    const auto& m = o.observed_teme_topocentric();
    directions.push_back(unit_direction(m.right_ascension(), m.declination()));
    sum = sum + directions.back();
  }
  const double n = static_cast<double>(observations.size());
  const CartesianVector mean(sum.x / n, sum.y / n, sum.z / n);

  // Half field of view: for every observation the larger of
  //   - its angle from the raw mean vector, acos(u . m) with |m| <= 1: for a direction
  //     within 90 deg of the mean this exceeds the true angle, a margin that grows with the
  //     spread of the frame;
  //   - its true angle from the normalised mean direction plus kFieldOfViewMargin: past
  //     90 deg the raw-mean angle falls below the true one, and at the outermost observation
  //     the two can coincide, leaving the object behind it on the boundary; the margin gives
  //     every observation the reach of a frame of one, so an element set a few tenths of a
  //     degree off its observation stays in view however widely the frame spreads.
  // A single observation spans no field (0; the visibility floor covers it). Directions that
  // cancel leave no mean direction: every one is then taken as a right angle away from it.
  const double mean_length = mean.magnitude();
  double largest = 0.0;
  if (directions.size() > 1) {
    for (const CartesianVector& u : directions) {
      const double raw = kRadToDeg * std::acos(std::clamp(u.dot(mean), -1.0, 1.0));
      const double true_angle = mean_length == 0.0 ? 90.0 : angle_between_deg(u, mean);
      const double angle = std::max(raw, true_angle + kFieldOfViewMargin);
      if (angle > largest) largest = angle;  // an angle that is not a number is passed over
    }
  }

  ObservationCollection c;
  c.field_of_view_ = 2.0 * largest;
  if (log::enabled(log::Level::Debug, kCollectionLogTarget)) {
    log::emit(log::Level::Debug, kCollectionLogTarget,
              fmt::format("Created ObservationCollection with {} observations at {} in a {} deg field-of-view",
                          observations.size(), reference_epoch.to_iso(), display_f64(c.field_of_view_)));
  }
  c.id_ = new_uuid_v4();
  c.observations_ = std::move(observations);
  c.epoch_ = reference_epoch;
  c.sensor_position_ = reference_position;
  c.sensor_direction_ = mean;
  return c;
}

bool ObservationCollection::is_position_visible(const CartesianVector& satellite_teme_position) const {
  const double angle = angle_between_deg(satellite_teme_position - sensor_position_, sensor_direction_);
  return angle <= std::max(field_of_view_ / 2.0, kMinimumHalfFieldOfView);
}

}  // namespace orv

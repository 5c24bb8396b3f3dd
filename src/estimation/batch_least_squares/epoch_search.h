// The global minimum of a cost over an interval of time, when the cost may have several
// local minima: the manoeuvre-epoch search of the estimator.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "src/lib/result.h"

namespace orv::bls {

struct EpochSearch {
  double width = 0.0;               // interval [0, width], minutes
  std::vector<double> samples;      // grid, increasing, inside (0, width), minutes
  double tolerance = 1.0;           // final bracket width, minutes
  std::size_t candidates = 3;       // local minima of the grid refined
};

// Grid of a search over [0, width] minutes of an orbit of period `period` minutes and
// eccentricity e, whose mean anomaly at the start is m0 degrees: the midpoints, in true
// anomaly, of equal cells of at most 360 / cells_per_revolution degrees of true anomaly.
// The side minima of the manoeuvre cost lie a fixed angle of true anomaly from the true
// one (about 73 deg for in-track burns, 180 deg for cross-track ones), which is minutes
// near an eccentric orbit's perigee and hours near its apogee; for a circular orbit the
// grid is even in time. An unusable orbit (e outside [0, 1), non-finite values) gives a
// grid even in time, cells of period / cells_per_revolution.
// Kepler's equation and the anomaly conversions: Vallado, Fundamentals of Astrodynamics
// and Applications, 4th ed., algorithms 2, 5 and 6.
std::vector<double> anomaly_grid(double width, double period, double e, double m0, double cells_per_revolution);

// Minimum of cost(x), x in minutes from the interval's start, that is not fooled by side
// minima: the cost is evaluated on the grid; the lowest `candidates` local minima of the
// samples (NaN counts as +inf; ties by position) are each refined by a golden-section
// search (Kiefer 1953, in the bracketed form of Press et al., Numerical Recipes 3rd ed.,
// sec. 10.2) between the neighbouring samples, until the bracket is at most `tolerance`
// wide, then polished by evaluations at the vertex of the V its samples draw. The
// evaluation of lowest cost wins (ties: the candidate of the lower sample first).
// A point whose cost cannot be computed (an error text) is not the minimum, and the search
// goes on over the others: it reads as +inf and never wins, and the brackets of a failed
// grid sample's neighbours reach over it to the next samples that could be computed. Only
// when no sample of the grid can be computed does the search fail, with the first error
// text (without a grid: the middle's).
Result<double> global_minimum(const EpochSearch& search, const std::function<Result<double>(double)>& cost);

// A refined local minimum: its position (minutes) and cost (NaN read as +inf).
struct Minimum {
  double x;
  double f;
};

// The search of global_minimum, every refined candidate's lowest evaluation kept: lowest
// cost first (ties: the candidate of the lower sample first), so that the caller may choose
// among minima that the cost cannot tell apart. Without a grid, the middle alone.
Result<std::vector<Minimum>> local_minima(const EpochSearch& search,
                                          const std::function<Result<double>(double)>& cost);

}  // namespace orv::bls

// The estimator's record, iteration and solve rules, reset, and its reports. Oracles: the
// truth set behind noise-free observations, closed forms of the residual statistics, the
// documented diagnostic texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sstream>

#include "src/estimation/batch_least_squares/batch_least_squares.h"
#include "src/estimation/batch_least_squares/prediction.h"
#include "src/lib/panic.h"
#include "tests/cpp/estimation_bls/support.h"

using namespace orv;
using namespace bls_test;

namespace {

// Exercises the batch least-squares estimator on noise-free observations of a shared ISS element
// set: its defaults, solve and iterate rules, reset, residual, RMS and covariance reports, the
// weighted residual statistic, prediction failure text, timing and trace output, and partials near
// right ascension 0. The truth set and the short arc are function-local statics, built on first
// use and shared by every test. Each test builds its own estimator from `short_arc()` and a
// freshly displaced `prior()`, so one test's changes do not reach another. The timing test sets
// environment variables and unsets them before it ends, so later tests run without timing or trace
// output.
const TLE& iss_truth() {
  static const TLE t = tle(kIss1, kIss2);
  return t;
}
double t0() { return iss_truth().keplerian_state.epoch.days_since_1950; }

// About 15 noise-free observations over a quarter of a day.
const std::vector<Observation>& short_arc() {
  // Built once by an immediately invoked lambda: observations from the truth every 120 s
  // (converted to days) over half a day after the epoch.
  static const std::vector<Observation> obs = [] {
    ObservationPlan plan;
    plan.start = t0();
    plan.end = t0() + 0.5;
    plan.step = 120.0 / 86400.0;
    return observe(iss_truth(), plan);
  }();
  return obs;
}

// Returns a new Satellite on each call, so a test that renames it or changes its forces leaves
// other tests' priors untouched.
Satellite prior() { return Satellite(displaced(iss_truth(), 0.3, 0.01, 0.02)); }

// Splits captured stderr on newlines; a final line without a newline is still kept, and empty text
// gives an empty vector.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace

TEST(Iteration, FreshEstimator) {
  BatchLeastSquares bls(short_arc(), prior());
  EXPECT_EQ(bls.output_type, KeplerianType::MeanKozaiGP);
  EXPECT_EQ(bls.max_iterations, 20u);
  EXPECT_EQ(bls.iteration_count, 0u);
  EXPECT_FALSE(bls.converged || bls.weighted_rms || bls.delta_x || bls.maneuver_epoch || bls.delta_v);
  EXPECT_FALSE(bls.eccentricity_constraint_weight);
  EXPECT_TRUE(bls.allow_radial_delta_v);
  EXPECT_EQ(bls.radial_delta_v_weight, 0.0);
  EXPECT_EQ(bls.current_estimate.id, bls.a_priori.id);
  // A default Satellite has no propagator, and the constructor panics rather than building an
  // estimator around it.
  EXPECT_THROW(BatchLeastSquares(short_arc(), Satellite()), Panic);
}

TEST(Iteration, SolveRefusesAnEmptyList) {
  BatchLeastSquares bls({}, prior());
  auto st = bls.solve();
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error(), "No observations");
  // The refusal comes before any step, so the iteration count stays 0.
  EXPECT_EQ(bls.iteration_count, 0u);
}

TEST(Iteration, ZeroIterationsOnlyMoveTheEstimateToTheFitEpoch) {
  // The latest epoch: of two within 1e-10 day the later-listed wins, with its time system.
  std::vector<Observation> obs = short_arc();
  const Observation& last = obs.back();
  // 5e-11 day earlier than the last epoch, inside the 1e-10 tie, and in TAI; being listed after
  // it, this epoch is the one the estimate moves to.
  const Epoch tied(last.epoch().days_since_1950 - 5e-11, TimeSystem::TAI);
  auto extra =
      Observation::create(last.sensor(), tied, last.observed_teme_topocentric(), last.observer_teme_position());
  ASSERT_TRUE(extra) << extra.error();
  obs.push_back(*extra);
  BatchLeastSquares bls(obs, prior());
  // No step is allowed, yet the solve still succeeds and moves the estimate to the fit epoch.
  bls.max_iterations = 0;
  auto st = bls.solve();
  ASSERT_TRUE(st) << st.error();
  EXPECT_FALSE(bls.converged);
  EXPECT_EQ(bls.iteration_count, 0u);
  EXPECT_EQ(bls.current_estimate.keplerian_state()->epoch, tied);
}

TEST(Iteration, FailedStepNeverConverges) {
  // A radiation-pressure column on a GP set has no influence: N is singular in every step.
  BatchLeastSquares bls(short_arc(), prior());
  bls.estimate_srp = true;
  // The key of the estimate's element set; an unchanged key shows that a failed step replaced
  // nothing.
  const int64_t key = bls.current_estimate.propagator()->tle()->key();
  for (std::size_t i = 1; i <= 2; ++i) {
    auto st = bls.iterate();
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error(), "Unable to compute delta_x");
    // Failed steps are still counted: 1 after the first call, 2 after the second.
    EXPECT_EQ(bls.iteration_count, i);
    ASSERT_TRUE(bls.weighted_rms);
    EXPECT_GT(*bls.weighted_rms, 10.0);
    EXPECT_FALSE(bls.delta_x);
    // The second step repeats the first's RMS exactly, yet nothing was corrected.
    EXPECT_FALSE(bls.converged);
    EXPECT_EQ(bls.current_estimate.propagator()->tle()->key(), key);
  }
}

TEST(Iteration, ConvergedFitStopsAndReportsConsistentFigures) {
  BatchLeastSquares bls(short_arc(), prior());
  auto st = bls.solve();
  ASSERT_TRUE(st) << st.error();
  EXPECT_TRUE(bls.converged);
  EXPECT_GE(bls.iteration_count, 2u);
  EXPECT_LT(bls.iteration_count, 20u);
  ASSERT_TRUE(bls.delta_x);
  // Six entries: the element corrections alone, since no drag, SRP or manoeuvre is estimated here.
  EXPECT_EQ(bls.delta_x->size(), 6u);

  const auto residuals = bls.get_residuals();
  ASSERT_EQ(residuals.size(), short_arc().size());
  double sum = 0.0;
  for (std::size_t i = 0; i < residuals.size(); ++i) {
    EXPECT_EQ(residuals[i].first, short_arc()[i].epoch());
    sum += residuals[i].second.range * residuals[i].second.range;
  }
  const auto rms = bls.get_rms();
  ASSERT_TRUE(rms);
  // The reported RMS is the root mean square of the range residuals alone, checked against the sum
  // built above.
  EXPECT_DOUBLE_EQ(*rms, std::sqrt(sum / double(residuals.size())));
  EXPECT_LT(*rms, 0.005);

  const auto cov = bls.get_covariance();
  ASSERT_TRUE(cov);
  EXPECT_EQ(cov->covariance_type, CovarianceType::Relative);
  double radial2 = 0.0;
  for (const auto& r : residuals) radial2 += r.second.radial * r.second.radial;
  // The relative covariance's (0,0) entry is the mean squared radial residual, so the covariance
  // is the mean outer product of the residual vectors.
  EXPECT_NEAR(cov->get_element(0, 0), radial2 / double(residuals.size()), 1e-18);
  EXPECT_EQ(cov->get_element(1, 4), cov->get_element(4, 1));

  // A second solve continues from the estimate: it converges again at once.
  const double before = *bls.weighted_rms;
  ASSERT_TRUE(bls.solve());
  // The count restarts for each solve; two iterations, the least the first solve was allowed, mean
  // the first step already met the convergence test.
  EXPECT_EQ(bls.iteration_count, 2u);
  EXPECT_LE(*bls.weighted_rms, before + 0.001);
}

TEST(Iteration, SolveRefusingANoiseKeepsTheLastFit) {
  // A fit, then an observation from a sensor whose range noise cannot weigh its range: the
  // solve is refused by sensor and field before anything of the last fit is cleared or moved.
  BatchLeastSquares bls(short_arc(), prior());
  ASSERT_TRUE(bls.solve());
  const Observation& last = short_arc().back();
  // The constructor's argument is the angular noise; a zero range noise with a measured range of
  // 1000 km makes the observation impossible to weigh.
  Sensor bad(0.002);
  bad.id = "radar-7";
  bad.range_noise = 0.0;
  TopocentricElements measured = last.observed_teme_topocentric();
  measured.range = 1000.0;
  auto odd = Observation::create(bad, last.epoch(), measured, last.observer_teme_position());
  ASSERT_TRUE(odd) << odd.error();
  // Placed at index 3 among the other observations rather than at the end.
  bls.observations.insert(bls.observations.begin() + 3, *odd);

  const auto iterations = bls.iteration_count;
  const auto weighted_rms = bls.weighted_rms;
  const auto delta_x = bls.delta_x;
  const KeplerianState state = *bls.current_estimate.keplerian_state();
  // With and without manoeuvre estimation, the refusal leaves the converged flag, count, RMS,
  // correction and estimate as they were, and sets no manoeuvre epoch or delta-v.
  for (bool maneuver : {false, true}) {
    bls.estimate_maneuver = maneuver;
    auto st = bls.solve();
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error(), "Sensor radar-7: range_noise must be a positive number, got 0");
    EXPECT_TRUE(bls.converged);
    EXPECT_EQ(bls.iteration_count, iterations);
    EXPECT_EQ(bls.weighted_rms, weighted_rms);
    EXPECT_EQ(bls.delta_x, delta_x);
    EXPECT_FALSE(bls.maneuver_epoch || bls.delta_v);
    const KeplerianState& now = *bls.current_estimate.keplerian_state();
    EXPECT_EQ(now.epoch, state.epoch);
    EXPECT_EQ(now.elements.mean_anomaly, state.elements.mean_anomaly);
    EXPECT_EQ(now.elements.semi_major_axis, state.elements.semi_major_axis);
  }
}

TEST(Iteration, CovarianceOfOneObservationIsItsOuterProduct) {
  BatchLeastSquares bls({short_arc().front()}, prior());
  const auto residuals = bls.get_residuals();
  ASSERT_EQ(residuals.size(), 1u);
  const auto& r = residuals[0].second;
  const double x[6] = {r.radial,          r.in_track,          r.cross_track,
                       r.radial_velocity, r.in_track_velocity, r.cross_track_velocity};
  const auto cov = bls.get_covariance();
  ASSERT_TRUE(cov);
  // With one observation the mean of outer products is that observation's own product, entry by
  // entry.
  for (std::size_t i = 0; i < 6; ++i)
    for (std::size_t j = 0; j < 6; ++j) EXPECT_DOUBLE_EQ(cov->get_element(i, j), x[i] * x[j]);
}

TEST(Iteration, EccentricityConstraintHoldsTheEccentricityVector) {
  // The a priori eccentricity vector is off by 2e-4; a heavy constraint keeps it, none lets
  // the data move it to the truth's.
  const TLE truth = iss_truth();
  KeplerianState k = truth.keplerian_state;
  k.elements.eccentricity += 2e-4;
  auto off = TLE::create(truth.id, truth.norad_id, truth.name, truth.classification, truth.designator, k,
                         truth.force_properties);
  ASSERT_TRUE(off);
  auto e_vector = [](const Satellite& s) {
    const auto e = s.keplerian_state()->elements.to_equinoctial();
    // Magnitude of the equinoctial eccentricity vector (a_f, a_g).
    return std::hypot(e.a_f, e.a_g);
  };
  // Absent, zero and negative weights are meant to leave the fit free; only the positive weight
  // constrains it.
  std::optional<double> weights[] = {std::nullopt, 0.0, -1.0, 1e14};
  std::vector<double> first_dx;
  for (const auto& w : weights) {
    BatchLeastSquares bls(short_arc(), Satellite(*off));
    bls.eccentricity_constraint_weight = w;
    ASSERT_TRUE(bls.solve());
    // The a priori is cloned to the fit epoch so that both eccentricity vectors are compared at
    // the same time.
    auto prior_now = bls.a_priori.clone_at_epoch(bls.current_estimate.keplerian_state()->epoch);
    ASSERT_TRUE(prior_now);
    const double e_fit = e_vector(bls.current_estimate), e_prior = e_vector(*prior_now);
    const double e_truth = e_vector(*Satellite(truth).clone_at_epoch(bls.current_estimate.keplerian_state()->epoch));
    if (w && *w > 0.0) {
      EXPECT_NEAR(e_fit, e_prior, 1e-6);
    } else {
      EXPECT_NEAR(e_fit, e_truth, 1e-6);
      // Absent, zero and negative weights give the very same steps.
      if (first_dx.empty())
        first_dx = *bls.delta_x;
      else
        EXPECT_EQ(*bls.delta_x, first_dx);
    }
  }
}

TEST(Iteration, ResetRebuildsTheEstimateFromTheAPriori) {
  Satellite a = prior();
  a.name = "PRIOR";
  a.norad_id = 4242;
  ForceProperties f = a.force_properties();
  f.drag_coefficient = 0.0;
  f.srp_coefficient = 0.0;
  // Both coefficients are exactly 0 so that reset seeds them; the mass of 3.0 does not survive
  // reset, which leaves 1.0.
  f.mass = 3.0;
  ASSERT_TRUE(a.set_force_properties(f));
  BatchLeastSquares bls(short_arc(), a);
  ASSERT_TRUE(bls.solve());
  bls.estimate_drag = true;
  bls.estimate_srp = true;
  bls.reset();
  // Reset gives the estimate a new id but keeps the a priori's name and NORAD id.
  EXPECT_NE(bls.current_estimate.id, a.id);
  EXPECT_EQ(bls.current_estimate.name, a.name);
  EXPECT_EQ(bls.current_estimate.norad_id, 4242);
  EXPECT_EQ(bls.iteration_count, 0u);
  EXPECT_FALSE(bls.converged || bls.weighted_rms || bls.delta_x);
  // Coefficients to be estimated start from seeds when they are exactly 0.
  EXPECT_EQ(bls.current_estimate.force_properties().drag_coefficient, 0.01);
  EXPECT_EQ(bls.current_estimate.force_properties().srp_coefficient, 0.03);
  EXPECT_EQ(bls.current_estimate.force_properties().mass, 1.0);
  // SRP is estimated only for XP and osculating output.
  EXPECT_FALSE(bls.estimate_srp);
  EXPECT_TRUE(bls.estimate_drag);

  bls.output_type = KeplerianType::MeanBrouwerXP;
  bls.estimate_srp = true;
  bls.reset();
  // With XP output, the requested SRP estimation is kept.
  EXPECT_TRUE(bls.estimate_srp);
  // Retyped, not converted.
  const auto& k = *bls.current_estimate.keplerian_state();
  EXPECT_EQ(k.keplerian_type, KeplerianType::MeanBrouwerXP);
  EXPECT_EQ(k.elements.semi_major_axis, a.keplerian_state()->elements.semi_major_axis);
  EXPECT_EQ(k.epoch, a.keplerian_state()->epoch);

  bls.output_type = KeplerianType::Osculating;
  // Caught by hand rather than with EXPECT_THROW so that the panic's text can be checked.
  try {
    bls.reset();
    ADD_FAILURE() << "osculating estimate accepted";
  } catch (const Panic& p) {
    EXPECT_NE(std::string(p.what()).find("Cannot set osculating elements directly; use TLE instead"),
              std::string::npos);
  }
}

TEST(Iteration, EstimateWithoutPropagatorHasNoReports) {
  Satellite bare;
  KeplerianState k = iss_truth().keplerian_state;
  k.keplerian_type = KeplerianType::Osculating;
  EXPECT_FALSE(bare.set_keplerian_state(k));  // stored, but no propagator
  BatchLeastSquares bls(short_arc(), bare);
  EXPECT_TRUE(bls.get_residuals().empty());
  // Without a propagator, no residuals are produced, so there is no RMS and no covariance.
  EXPECT_FALSE(bls.get_rms());
  EXPECT_FALSE(bls.get_covariance());
  auto st = bls.solve();
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error(), "Inertial propagator is not set");
  EXPECT_FALSE(bls.get_weighted_residual_rms());
  BatchLeastSquares empty({}, bare);
  ASSERT_TRUE(empty.get_rms());
  // With no observations the RMS is NaN (a mean over zero residuals), not absent.
  EXPECT_TRUE(std::isnan(*empty.get_rms()));
  ASSERT_TRUE(empty.get_weighted_residual_rms());
  EXPECT_TRUE(std::isnan(*empty.get_weighted_residual_rms()));
}

TEST(Iteration, WeightedResidualRmsWeighsEveryMeasurementByItsSensor) {
  // Exact angles and ranges of the truth, then offsets of known size: against the truth the
  // statistic is sqrt(sum (offset / sigma)^2 / m) over all m measurements.
  ObservationPlan plan;
  plan.start = t0();
  plan.end = t0() + 0.5;
  plan.step = 120.0 / 86400.0;
  plan.range_noise = 0.02;
  const std::vector<Observation> exact = observe(iss_truth(), plan);
  ASSERT_GE(exact.size(), 10u);
  const Satellite truth(iss_truth());
  {
    BatchLeastSquares bls(exact, truth);
    ASSERT_TRUE(bls.get_weighted_residual_rms());
    ASSERT_LT(*bls.get_weighted_residual_rms(), 0.01);  // the geometry agrees to 1 % of a sigma
  }
  struct Case {
    const char* name;
    double d_ra, d_dec, d_range;  // deg, deg, km
    bool range_sensor;            // the sensor measures range (0.02 km)
    double odd_angular_noise;     // deg; the even observations' sensor has 0.002
    double expected;              // in terms of n_even, n_odd: below
  };
  const double n = static_cast<double>(exact.size());
  // Even indices use the 0.002 deg sensor; for n = 11 that gives 6 even and 5 odd observations.
  const double n_even = std::ceil(n / 2.0), n_odd = std::floor(n / 2.0);
  // Each case offsets one measurement by 10 sigma (0.02 / 0.002), adding 100 per observation; with
  // range, three measurements per observation give sqrt(100 / 3), and angles alone give sqrt(100 /
  // 2). In the last case odd observations are 2 sigma off (0.02 / 0.01), adding 4.
  const Case cases[] = {
      {"right ascension 10 sigma", 0.02, 0.0, 0.0, true, 0.002, std::sqrt(100.0 / 3.0)},
      {"right ascension 10 sigma a turn below", 0.02 - 360.0, 0.0, 0.0, true, 0.002, std::sqrt(100.0 / 3.0)},
      {"declination 10 sigma, angles only", 0.0, -0.02, 0.0, false, 0.002, std::sqrt(100.0 / 2.0)},
      {"range 10 sigma", 0.0, 0.0, 0.2, true, 0.002, std::sqrt(100.0 / 3.0)},
      {"range of a sensor without range noise is no measurement", 0.0, 0.0, 5.0, false, 0.002, 0.0},
      {"declination 0.02 deg, sensors of 0.002 and 0.01 deg", 0.0, 0.02, 0.0, true, 0.01,
       std::sqrt((100.0 * n_even + 4.0 * n_odd) / (3.0 * n))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Observation> shifted;
    for (std::size_t i = 0; i < exact.size(); ++i) {
      const Observation& e = exact[i];
      // Sensor chosen by index parity; in every case but the last, both parities get 0.002 deg.
      Sensor sensor(i % 2 ? c.odd_angular_noise : 0.002);
      if (c.range_sensor) sensor.range_noise = 0.02;
      TopocentricElements topo(e.observed_teme_topocentric().right_ascension() + c.d_ra,
                               e.observed_teme_topocentric().declination() + c.d_dec);
      // The exact observations carry a range because the plan set a range noise; the shifted copy
      // keeps it even when the sensor has no range noise.
      topo.range = *e.observed_teme_topocentric().range + c.d_range;
      auto ob = Observation::create(sensor, e.epoch(), topo, e.observer_teme_position());
      ASSERT_TRUE(ob) << ob.error();
      shifted.push_back(std::move(*ob));
    }
    BatchLeastSquares bls(shifted, truth);
    const auto rms = bls.get_weighted_residual_rms();
    ASSERT_TRUE(rms);
    // Absolute 0.01 plus 0.1 % of the expected value, allowing for the geometry's own 1 % mismatch
    // checked above.
    EXPECT_NEAR(*rms, c.expected, 0.01 + 1e-3 * c.expected);
  }
}

TEST(Iteration, PredictionFailureNamesSatelliteAndEpoch) {
  // A default Satellite cannot be propagated, so the prediction fails.
  const Satellite bare;
  std::vector<double> out = {1.0, 2.0};
  auto st = bls::fill_predicted_vector(short_arc().front(), bare, out);
  ASSERT_FALSE(st);
  const std::string prefix =
      "Error propagating satellite " + bare.id + " to " + short_arc().front().epoch().to_iso().substr(0, 16);
  EXPECT_EQ(st.error().rfind(prefix, 0), 0u) << st.error();
  // On failure the output vector keeps its previous contents.
  EXPECT_EQ(out, (std::vector<double>{1.0, 2.0}));
}

TEST(Iteration, TimingAndTraceLines) {
  const std::vector<Observation> obs(short_arc().begin(), short_arc().begin() + 4);
  // An empty value still turns timing on, as the timing lines checked below show.
  setenv("ORVANTIS_BLS_TIMING", "", 1);
  setenv("ORVANTIS_BLS_TRACE", "1", 1);
  BatchLeastSquares bls(obs, prior());
  bls.estimate_drag = true;
  testing::internal::CaptureStderr();
  auto st = bls.iterate();
  const auto lines = lines_of(testing::internal::GetCapturedStderr());
  ASSERT_TRUE(st) << st.error();

  std::vector<std::string> timing;
  std::size_t predicted_start = 0, predicted_end = 0, column_start = 0, column_end = 0;
  const std::regex duration(R"(BLS timing: (\w+) [0-9]+\.[0-9]{3}(s|ms|µs|ns))");
  const std::regex column(R"(\[tid=ThreadId\(\d+\)\] BLS jacobian start col=\d sat_id=\S+ epsilon=(\S+))");
  std::set<std::string> epsilons;
  for (const auto& line : lines) {
    std::smatch m;
    if (std::regex_match(line, m, duration))
      timing.push_back(m[1]);
    else if (std::regex_match(line, m, column))
      ++column_start, epsilons.insert(m[1]);
    else if (line.find("BLS predicted start idx=") != std::string::npos)
      ++predicted_start;
    else if (line.find("BLS predicted end idx=") != std::string::npos && line.ends_with(" ok=true"))
      ++predicted_end;
    else if (line.find("BLS jacobian end col=") != std::string::npos)
      ++column_end;
    else
      ADD_FAILURE() << "unexpected line: " << line;
  }
  EXPECT_EQ(timing, (std::vector<std::string>{"predicted_measurements", "jacobians", "normal_equations", "solve",
                                              "iteration_total"}));
  EXPECT_EQ(predicted_start, obs.size());
  EXPECT_EQ(predicted_end, obs.size());
  // Seven columns: six elements plus drag, each logging one start and one end line.
  EXPECT_EQ(column_start, 7u);
  EXPECT_EQ(column_end, 7u);
  EXPECT_EQ(epsilons, (std::set<std::string>{"0.000001", "0.00000001", "0.0001"}));

  // A failed factorisation writes no total.
  BatchLeastSquares singular(obs, prior());
  singular.estimate_srp = true;
  // Trace is turned off so that only timing lines are captured for the failing step.
  unsetenv("ORVANTIS_BLS_TRACE");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(singular.iterate());
  const auto failed = lines_of(testing::internal::GetCapturedStderr());
  // Unset after the capture so that later tests print no timing.
  unsetenv("ORVANTIS_BLS_TIMING");
  ASSERT_EQ(failed.size(), 4u);
  // Four lines: predicted measurements, jacobians, normal equations and solve, with no iteration
  // total after the failed solve.
  EXPECT_EQ(failed.back().rfind("BLS timing: solve ", 0), 0u);
}

TEST(Iteration, PartialsAcrossZeroRightAscensionStaySmall) {
  // An extra observer placed 2000 km from the estimate's position so that it sees the
  // estimate at right ascension 0: the perturbed predictions fall on both sides of 0/360 deg
  // and must still give partials of a few degrees per unit, not 360 deg per step.
  const TLE& truth = iss_truth();
  BatchLeastSquares bls(short_arc(), prior());
  const Epoch fit = short_arc().back().epoch();
  auto start = bls.current_estimate.clone_at_epoch(fit);
  ASSERT_TRUE(start);
  const Epoch t = utc(t0() + 0.1);
  const V3 r = start->get_state_at_epoch(t)->position.to_array();
  const double dec = 20.0 * kRad;
  // The site is 2000 km back from the estimate's position along (cos 20 deg, 0, sin 20 deg), so
  // from it the estimate lies at right ascension 0, declination 20 deg.
  const V3 site = {r[0] - 2000.0 * std::cos(dec), r[1], r[2] - 2000.0 * std::sin(dec)};
  const V3 rt = truth.get_cartesian_state_at_epoch(t)->position.to_array();
  const V3 d = {rt[0] - site[0], rt[1] - site[1], rt[2] - site[2]};
  // The observation is of the truth, not the estimate, so its right ascension is near 0 on one
  // side or the other; fmod with +360 puts it in [0, 360).
  const double ra = std::fmod(std::atan2(d[1], d[0]) / kRad + 360.0, 360.0);
  const double de = std::asin(d[2] / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2])) / kRad;
  auto on_zero = Observation::create(Sensor(0.002), t, TopocentricElements(ra, de), CartesianVector::from_array(site));
  ASSERT_TRUE(on_zero) << on_zero.error();
  bls.observations.push_back(*on_zero);

  // The estimate is moved to the fit epoch before the single step, as a solve would do.
  bls.current_estimate = *start;
  const double before = worst_separation(truth, *bls.current_estimate.propagator()->tle(), t0(), t0() + 0.5);
  auto st = bls.iterate();
  ASSERT_TRUE(st) << st.error();
  const double after = worst_separation(truth, *bls.current_estimate.propagator()->tle(), t0(), t0() + 0.5);
  // One step must shrink the worst separation from the truth over the half day to below 5 % of
  // what it was.
  EXPECT_LT(after, 0.05 * before) << before;
}

// The Python classes CrossTagEvidence, CandidateAnalysis and CrossTagReport. Each
// constructor takes every field, positional or keyword, and keeps copies (lists element by
// element, the observation, association and candidate objects as their records). All
// attributes are read-only; getters return new objects holding copies.
#include "src/bindings/elements/element_types.h"
#include "src/bindings/estimation/estimation_types.h"
#include "src/bindings/events/cross_tag_types.h"
#include "src/bindings/time/time_types.h"

namespace orv {

namespace py = pybind11;

// Registers CrossTagEvidence in the given module; every attribute has a getter only.
void bind_cross_tag_evidence(pybind11::module_& m) {
  using W = PyCrossTagEvidence;
  kit::Class<W> c(m, "CrossTagEvidence",
                  "CrossTagEvidence(epoch, sensor_id, orphan_count, approved_satellite_matched, "
                  "uct_was_visible, conclusion, approved_associations, orphan_observations)");
  // Every one of the eight parameters is required, because the count equals the number of names,
  // so Args raises TypeError for any that is missing; the indices read below must follow this name
  // order, because Args::get names the parameter at that index in its conversion errors.
  c.constructor({"epoch", "sensor_id", "orphan_count", "approved_satellite_matched", "uct_was_visible",
                 "conclusion", "approved_associations", "orphan_observations"},
                8, [](kit::Args& a) {
                  // The record is filled field by field; if any conversion throws, the partly
                  // filled record is dropped and no Python object is made.
                  CrossTagEvidence e;
                  e.epoch = copy_arg<PyEpoch>(a, 0);
                  e.sensor_id = a.get<std::string>(1);
                  // The count is stored as given; nothing here checks it against the length of
                  // orphan_observations.
                  e.orphan_count = a.get<unsigned long long>(2);
                  e.approved_satellite_matched = a.get<bool>(3);
                  e.uct_was_visible = a.get<bool>(4);
                  e.conclusion = a.get<std::string>(5);
                  e.approved_associations = association_list_arg(a, 6);
                  e.orphan_observations = observation_list_arg(a, 7);
                  // This wrap overload takes a const reference, so the record and its two lists
                  // are copied into the new object.
                  return wrap(e);
                });
  c.getter("epoch", [](const W& w) { return wrap(w.inner.epoch); });
  c.getter("sensor_id", [](const W& w) { return w.inner.sensor_id; });
  c.getter("orphan_count", [](const W& w) { return w.inner.orphan_count; });
  c.getter("approved_satellite_matched", [](const W& w) { return w.inner.approved_satellite_matched; });
  c.getter("uct_was_visible", [](const W& w) { return w.inner.uct_was_visible; });
  c.getter("conclusion", [](const W& w) { return w.inner.conclusion; });
  c.getter("approved_associations", [](const W& w) { return associations_to_py(w.inner.approved_associations); });
  c.getter("orphan_observations", [](const W& w) { return observations_to_py(w.inner.orphan_observations); });
}

void bind_candidate_analysis(pybind11::module_& m) {
  using W = PyCandidateAnalysis;
  kit::Class<W> c(m, "CandidateAnalysis",
                  "CandidateAnalysis(candidate_id, result, confidence, real_uct_votes, cross_tag_votes, "
                  "inconclusive_votes, total_collections_analyzed, evidence)");
  c.constructor({"candidate_id", "result", "confidence", "real_uct_votes", "cross_tag_votes", "inconclusive_votes",
                 "total_collections_analyzed", "evidence"},
                8, [](kit::Args& a) {
                  // Same pattern as CrossTagEvidence: eight required parameters, read in name
                  // order into a fresh record.
                  CandidateAnalysis analysis;
                  analysis.candidate_id = a.get<std::string>(0);
                  // Args::obj takes no borrow, so the verdict is read straight from the given
                  // CrossTagResult, whether it is a class attribute or one read from another
                  // record.
                  analysis.result = a.obj<PyCrossTagResult>(1).inner;
                  analysis.confidence = a.get<double>(2);
                  // The vote counts and the total are stored as given: votes of 3, 1 and 0 with a
                  // total of 10 are accepted unchanged.
                  analysis.real_uct_votes = a.get<unsigned long long>(3);
                  analysis.cross_tag_votes = a.get<unsigned long long>(4);
                  analysis.inconclusive_votes = a.get<unsigned long long>(5);
                  analysis.total_collections_analyzed = a.get<unsigned long long>(6);
                  // records_from holds a shared borrow of each evidence object only while copying
                  // it; an element exclusively borrowed at that moment makes the constructor fail
                  // with RuntimeError.
                  analysis.evidence = records_from(a.get<std::vector<PyCrossTagEvidence*>>(7));
                  return wrap(analysis);
                });
  c.getter("candidate_id", [](const W& w) { return w.inner.candidate_id; });
  // Each read builds a new CrossTagResult object from the stored verdict.
  c.getter("result", [](const W& w) { return wrap(w.inner.result); });
  c.getter("confidence", [](const W& w) { return w.inner.confidence; });
  c.getter("real_uct_votes", [](const W& w) { return w.inner.real_uct_votes; });
  c.getter("cross_tag_votes", [](const W& w) { return w.inner.cross_tag_votes; });
  c.getter("inconclusive_votes", [](const W& w) { return w.inner.inconclusive_votes; });
  c.getter("total_collections_analyzed", [](const W& w) { return w.inner.total_collections_analyzed; });
  // A new list is built on every read, so changing the returned list leaves the record untouched.
  c.getter("evidence", [](const W& w) { return records_to_list(w.inner.evidence); });
}

void bind_cross_tag_report(pybind11::module_& m) {
  using W = PyCrossTagReport;
  kit::Class<W> c(m, "CrossTagReport",
                  "CrossTagReport(uct_id, result, approved_candidate_id, confidence, evidence, reason, "
                  "total_collections_analyzed, real_uct_votes, cross_tag_votes, inconclusive_votes, "
                  "all_candidates)");
  // All eleven parameters are required, approved_candidate_id included, even though it holds an
  // optional value.
  c.constructor({"uct_id", "result", "approved_candidate_id", "confidence", "evidence", "reason",
                 "total_collections_analyzed", "real_uct_votes", "cross_tag_votes", "inconclusive_votes",
                 "all_candidates"},
                11, [](kit::Args& a) {
                  CrossTagReport report;
                  report.uct_id = a.get<std::string>(0);
                  report.result = a.obj<PyCrossTagResult>(1).inner;
                  report.approved_candidate_id = a.get<std::optional<std::string>>(2);
                  report.confidence = a.get<double>(3);
                  report.evidence = records_from(a.get<std::vector<PyCrossTagEvidence*>>(4));
                  report.reason = a.get<std::string>(5);
                  report.total_collections_analyzed = a.get<unsigned long long>(6);
                  report.real_uct_votes = a.get<unsigned long long>(7);
                  report.cross_tag_votes = a.get<unsigned long long>(8);
                  report.inconclusive_votes = a.get<unsigned long long>(9);
                  // Each candidate is copied whole, its own evidence list included.
                  report.all_candidates = records_from(a.get<std::vector<PyCandidateAnalysis*>>(10));
                  // The report is passed by value into wrap, so moving it hands over the evidence
                  // and candidate vectors instead of copying them.
                  return wrap(std::move(report));
                });
  c.getter("uct_id", [](const W& w) { return w.inner.uct_id; });
  c.getter("result", [](const W& w) { return wrap(w.inner.result); });
  c.getter("approved_candidate_id", [](const W& w) { return w.inner.approved_candidate_id; });
  c.getter("confidence", [](const W& w) { return w.inner.confidence; });
  // Like all_candidates below, evidence is rebuilt as a new list of copies on each read.
  c.getter("evidence", [](const W& w) { return records_to_list(w.inner.evidence); });
  c.getter("reason", [](const W& w) { return w.inner.reason; });
  c.getter("total_collections_analyzed", [](const W& w) { return w.inner.total_collections_analyzed; });
  c.getter("real_uct_votes", [](const W& w) { return w.inner.real_uct_votes; });
  c.getter("cross_tag_votes", [](const W& w) { return w.inner.cross_tag_votes; });
  c.getter("inconclusive_votes", [](const W& w) { return w.inner.inconclusive_votes; });
  c.getter("all_candidates", [](const W& w) { return records_to_list(w.inner.all_candidates); });
}

}  // namespace orv

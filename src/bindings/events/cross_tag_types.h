// Wrapper types of the cross-tag classes of `events` (CrossTagResult, CrossTagEvidence,
// CandidateAnalysis, CrossTagReport), shared with the Constellation class that returns
// reports.
#pragma once

#include <pybind11/pybind11.h>

#include "src/bindings/events/event_types.h"
#include "src/events/cross_tag.h"

namespace orv {

using PyCrossTagResult = PyRecord<CrossTagResult>;
using PyCrossTagEvidence = PyRecord<CrossTagEvidence>;
using PyCandidateAnalysis = PyRecord<CandidateAnalysis>;
using PyCrossTagReport = PyRecord<CrossTagReport>;

// A new CrossTagResult object (not one of the class attributes).
inline PyCrossTagResult wrap(CrossTagResult v) { return {{}, v}; }
inline PyCrossTagEvidence wrap(const CrossTagEvidence& v) { return {{}, v}; }
inline PyCandidateAnalysis wrap(const CandidateAnalysis& v) { return {{}, v}; }
// The report passes its value (evidence and candidates) into the new Python object.
inline PyCrossTagReport wrap(CrossTagReport v) { return {{}, std::move(v)}; }

void bind_cross_tag_result(pybind11::module_& m);
void bind_cross_tag_evidence(pybind11::module_& m);
void bind_candidate_analysis(pybind11::module_& m);
void bind_cross_tag_report(pybind11::module_& m);

}  // namespace orv

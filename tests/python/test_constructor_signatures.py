"""Classes with a constructor show its signature: inspect.signature(cls) and help(cls) give
the constructor's parameter names, each positional or keyword."""

import inspect
import pydoc

import pytest

from orvantis._orvantis import bodies, catalogs, elements, estimation, events, propagation, time

CONSTRUCTORS = [
    (time.TimeComponents, "year, month, day, hour, minute, second"),
    (elements.CartesianVector, "x, y, z"),
    (elements.SphericalVector, "range, right_ascension, declination"),
    (elements.CartesianState, "epoch, position, velocity, frame"),
    (elements.KeplerianElements,
     "semi_major_axis, eccentricity, inclination, raan, argument_of_perigee, mean_anomaly"),
    (elements.KeplerianState, "epoch, elements, frame, keplerian_type"),
    (elements.EquinoctialElements, "a_f, a_g, chi, psi, mean_longitude, mean_motion"),
    (elements.TopocentricElements, "right_ascension, declination"),
    (elements.TopocentricState, "epoch, elements"),
    (elements.HorizonElements, "azimuth, elevation"),
    (elements.HorizonState, "epoch, elements"),
    (elements.GeodeticPosition, "latitude, longitude, altitude"),
    (elements.RelativeState, "epoch, position, velocity, origin_id, secondary_id"),
    (elements.BoreToBodyAngles, "earth_angle, sun_angle, moon_angle"),
    (elements.Ephemeris, "satellite_id, norad_id, state"),
    (propagation.ForceProperties,
     "srp_coefficient, srp_area, drag_coefficient, drag_area, mass, mean_motion_dot, mean_motion_dot_dot"),
    (propagation.BatchPropagator, ""),
    (bodies.Satellite, ""),
    (bodies.Constellation, ""),
    (bodies.Observatory, "latitude, longitude, altitude"),
    (bodies.Sensor, "angular_noise"),
    (catalogs.TLECatalog, ""),
    (estimation.Observation, "sensor, epoch, observed_teme_topocentric, observer_teme_position"),
    (estimation.ObservationCollection, "obs"),
    (estimation.BatchLeastSquares, "obs, a_priori"),
    (events.CloseApproachReport, "start, end, distance_threshold"),
    (events.ProximityReport, "start, end, distance_threshold"),
    (events.ManeuverReport, "start, end, distance_threshold, velocity_threshold"),
    (events.FieldOfViewReport, "epoch, sensor_position, sensor_direction, fov_angle, reference_frame"),
    (events.CrossTagEvidence, "epoch, sensor_id, orphan_count, approved_satellite_matched, uct_was_visible, "
                              "conclusion, approved_associations, orphan_observations"),
    (events.CandidateAnalysis, "candidate_id, result, confidence, real_uct_votes, cross_tag_votes, "
                               "inconclusive_votes, total_collections_analyzed, evidence"),
    (events.CrossTagReport, "uct_id, result, approved_candidate_id, confidence, evidence, reason, "
                            "total_collections_analyzed, real_uct_votes, cross_tag_votes, inconclusive_votes, "
                            "all_candidates"),
]


@pytest.mark.parametrize("cls, params", CONSTRUCTORS, ids=[c.__name__ for c, _ in CONSTRUCTORS])
def test_signature_of_the_class_is_its_constructors(cls, params):
    signature = inspect.signature(cls)
    assert list(signature.parameters) == [p for p in params.split(", ") if p]
    assert all(p.kind is inspect.Parameter.POSITIONAL_OR_KEYWORD for p in signature.parameters.values())
    # help() writes the signature under the class line (pydoc leaves out an empty one).
    if params:
        assert pydoc.plain(pydoc.render_doc(cls)).splitlines()[3] == f" |  {cls.__name__}({params})"

"""OrbitPlotState and OrbitPlotData: record classes that only the system creates.

Their contents (columns growing together, the date-time texts with the second carried into
the minute, the time system not consulted) are checked on the core records by the C++
tests in tests/cpp/topo; instances reach Python only from the satellite's and the catalog's
plot-data queries, whose tests check the copies handed out by the attributes.
"""

import pytest

from orvantis._orvantis import elements

COLUMNS = [
    "epochs",
    "latitudes",
    "longitudes",
    "altitudes",
    "semi_major_axes",
    "eccentricities",
    "inclinations",
    "raans",
    "radii",
    "apogee_radii",
    "perigee_radii",
]
SAMPLE_FIELDS = [
    "epoch",
    "latitude",
    "longitude",
    "altitude",
    "semi_major_axis",
    "eccentricity",
    "inclination",
    "raan",
    "radius",
    "apogee_radius",
    "perigee_radius",
]


@pytest.mark.parametrize(
    "cls, attributes",
    [
        (elements.OrbitPlotData, ["satellite_id", *COLUMNS]),
        (elements.OrbitPlotState, SAMPLE_FIELDS),
    ],
)
def test_no_constructor_and_the_attributes(cls, attributes):
    with pytest.raises(TypeError, match=f"cannot create 'orvantis._orvantis.elements.{cls.__name__}' instances"):
        cls()
    with pytest.raises(TypeError):
        cls.__new__(cls)
    for name in attributes:
        descriptor = cls.__dict__[name]
        assert type(descriptor).__name__ == "getset_descriptor", name

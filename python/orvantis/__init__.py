"""Orvantis: astrodynamics for space-surveillance work.

The native module ``orvantis._orvantis`` holds everything; its submodules are re-exported
here, so both ``from orvantis.time import Epoch`` and
``from orvantis._orvantis.time import Epoch`` work.
"""

import sys as _sys

from orvantis import _orvantis
from orvantis._orvantis import (  # noqa: F401
    bodies,
    catalogs,
    elements,
    enums,
    estimation,
    events,
    get_thread_count,
    propagation,
    set_thread_count,
    time,
)

for _name in ("enums", "time", "elements", "bodies", "catalogs", "events", "propagation", "estimation"):
    _sys.modules[f"{__name__}.{_name}"] = getattr(_orvantis, _name)

__all__ = list(_orvantis.__all__)

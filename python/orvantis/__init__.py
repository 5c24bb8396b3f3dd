"""Orvantis: astrodynamics for space-surveillance work.

The native module ``orvantis._orvantis`` holds everything; its submodules are
re-exported here.
"""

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

__all__ = list(_orvantis.__all__)

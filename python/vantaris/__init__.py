"""The canon of solar and lunar eclipses of the years -2000 to 4000.

The eclipses the vantaris program writes to eclsolar.txt and ecllunar.txt,
computed by its own library, as entries (solar_canon, lunar_canon, canon),
as NumPy structured arrays (solar_canon_table, lunar_canon_table,
canon_table), or handed one by one to two callables (visit_canon); the
eclipse nearest an instant (next_solar_eclipse, previous_solar_eclipse,
next_lunar_eclipse, previous_lunar_eclipse) and the instant of a date
(julian_day). Each entry's line is its line of the file, byte for byte.

>>> import vantaris
>>> [e.line for e in vantaris.solar_canon(1999, 1999)][1]
' 1999/08/11 We 11:03.4 2451401.961   1.1   1232.0  0.507 -0.004 T'
>>> vantaris.next_solar_eclipse(vantaris.julian_day(2024, 4, 1)).saros
139
"""

from __future__ import annotations

from typing import TYPE_CHECKING, List, NamedTuple

from ._vantaris import (
    CanonEntry,
    LunarCanonEntry,
    SolarCanonEntry,
    __version__,
    canon_first_year,
    canon_last_year,
    julian_day,
    lunar_canon,
    lunar_canon_table,
    lunar_header_line,
    next_lunar_eclipse,
    next_solar_eclipse,
    previous_lunar_eclipse,
    previous_solar_eclipse,
    solar_canon,
    solar_canon_table,
    solar_header_line,
    visit_canon,
)
from ._vantaris import _canon, _canon_table

if TYPE_CHECKING:
    import numpy

__all__ = [
    "__version__",
    "CanonEntry",
    "EclipseCanon",
    "EclipseCanonTable",
    "LunarCanonEntry",
    "SolarCanonEntry",
    "canon",
    "canon_entry",
    "canon_first_year",
    "canon_last_year",
    "canon_table",
    "eclipse_canon",
    "eclipse_canon_table",
    "julian_day",
    "lunar_canon",
    "lunar_canon_entry",
    "lunar_canon_table",
    "lunar_header_line",
    "next_lunar_eclipse",
    "next_solar_eclipse",
    "previous_lunar_eclipse",
    "previous_solar_eclipse",
    "solar_canon",
    "solar_canon_entry",
    "solar_canon_table",
    "solar_header_line",
    "visit_canon",
]


class EclipseCanon(NamedTuple):
    """Both canons of one span: solar and lunar entries, each in order of time."""

    solar: List[SolarCanonEntry]
    lunar: List[LunarCanonEntry]


class EclipseCanonTable(NamedTuple):
    """Both canons of one span as NumPy structured arrays."""

    solar: numpy.ndarray
    lunar: numpy.ndarray


# The names of version 1.
canon_entry = CanonEntry
solar_canon_entry = SolarCanonEntry
lunar_canon_entry = LunarCanonEntry
eclipse_canon = EclipseCanon
eclipse_canon_table = EclipseCanonTable


def canon(first_year: int, last_year: int) -> EclipseCanon:
    """Both canons of a span from one pass.

    Returns EclipseCanon(solar, lunar): the lists solar_canon and
    lunar_canon return for the same years. The years and the errors are
    those of solar_canon; the GIL is released while it computes.
    """
    return EclipseCanon(*_canon(first_year, last_year))


def canon_table(first_year: int, last_year: int) -> EclipseCanonTable:
    """Both canons of a span as tables, from one pass.

    Returns EclipseCanonTable(solar, lunar): the arrays solar_canon_table
    and lunar_canon_table return for the same years. The years and the
    errors are those of solar_canon; the GIL is released while it computes.
    """
    return EclipseCanonTable(*_canon_table(first_year, last_year))

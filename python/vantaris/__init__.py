"""The canon of solar and lunar eclipses of the years -2000 to 4000.

The eclipses the vantaris program writes to eclsolar.txt and ecllunar.txt,
computed by its own library, as entries (solar_canon, lunar_canon, canon),
as NumPy structured arrays (solar_canon_table, lunar_canon_table,
canon_table), or handed one by one to two callables (visit_canon). Each
entry's line is its line of the file, byte for byte.

>>> import vantaris
>>> [e.line for e in vantaris.solar_canon(1999, 1999)][1]
' 1999/08/11 We 11:03.4 2451401.961   1.1   1232.0  0.507 -0.004 T'
"""

from __future__ import annotations

from typing import TYPE_CHECKING, List, NamedTuple

from ._vantaris import (
    __version__,
    canon_entry,
    canon_first_year,
    canon_last_year,
    lunar_canon,
    lunar_canon_entry,
    lunar_canon_table,
    lunar_header_line,
    solar_canon,
    solar_canon_entry,
    solar_canon_table,
    solar_header_line,
    visit_canon,
)
from ._vantaris import _canon, _canon_table

if TYPE_CHECKING:
    import numpy

__all__ = [
    "__version__",
    "canon",
    "canon_entry",
    "canon_first_year",
    "canon_last_year",
    "canon_table",
    "eclipse_canon",
    "eclipse_canon_table",
    "lunar_canon",
    "lunar_canon_entry",
    "lunar_canon_table",
    "lunar_header_line",
    "solar_canon",
    "solar_canon_entry",
    "solar_canon_table",
    "solar_header_line",
    "visit_canon",
]


class eclipse_canon(NamedTuple):
    """Both canons of one span: solar and lunar entries, each in order of time."""

    solar: List[solar_canon_entry]
    lunar: List[lunar_canon_entry]


class eclipse_canon_table(NamedTuple):
    """Both canons of one span as NumPy structured arrays."""

    solar: numpy.ndarray
    lunar: numpy.ndarray


def canon(first_year: int, last_year: int) -> eclipse_canon:
    """Both canons of a span from one pass, in about the time of one of them.

    Returns eclipse_canon(solar, lunar): the lists solar_canon and
    lunar_canon return for the same years. The years and the errors are
    those of solar_canon; the GIL is released while it computes.
    """
    return eclipse_canon(*_canon(first_year, last_year))


def canon_table(first_year: int, last_year: int) -> eclipse_canon_table:
    """Both canons of a span as tables, from one pass.

    Returns eclipse_canon_table(solar, lunar): the arrays solar_canon_table
    and lunar_canon_table return for the same years. The years and the
    errors are those of solar_canon; the GIL is released while it computes.
    """
    return eclipse_canon_table(*_canon_table(first_year, last_year))

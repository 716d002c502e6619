"""The compiled part of vantaris: the library's canon, entries and tables."""

from typing import Callable, List, Literal, Optional, Tuple, TypeAlias

import numpy
from numpy.typing import NDArray

__version__: str
canon_first_year: int
canon_last_year: int
solar_header_line: str
lunar_header_line: str

class CanonEntry:
    """What both kinds of entry hold: the moment of greatest eclipse, gamma, the saros,
    the point on the Earth (latitude, longitude in degrees)."""

    @property
    def year(self) -> int: ...
    @property
    def month(self) -> int: ...
    @property
    def day(self) -> int: ...
    @property
    def weekday(self) -> int: ...
    @property
    def hour(self) -> int: ...
    @property
    def minute(self) -> int: ...
    @property
    def tenth(self) -> int: ...
    @property
    def jde(self) -> float: ...
    @property
    def delta_t(self) -> float: ...
    @property
    def lunation(self) -> float: ...
    @property
    def gamma(self) -> float: ...
    @property
    def saros(self) -> int: ...
    @property
    def latitude(self) -> float: ...
    @property
    def longitude(self) -> float: ...
    @property
    def jd_ut(self) -> float: ...

class SolarCanonEntry(CanonEntry):
    """A solar eclipse: a line of eclsolar.txt as numbers, and the line."""

    @property
    def type(self) -> Literal["T", "A", "H", "t", "a", "p"]: ...
    @property
    def u(self) -> float: ...
    @property
    def magnitude(self) -> float: ...
    @property
    def line(self) -> str: ...
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...
    def __reduce_ex__(self, protocol: int) -> Tuple[object, ...]: ...

class LunarCanonEntry(CanonEntry):
    """A lunar eclipse: a line of ecllunar.txt as numbers, and the line."""

    @property
    def type(self) -> Literal["N", "P", "T"]: ...
    @property
    def penumbral_magnitude(self) -> float: ...
    @property
    def umbral_magnitude(self) -> float: ...
    @property
    def penumbral_semiduration(self) -> float: ...
    @property
    def partial_semiduration(self) -> float: ...
    @property
    def total_semiduration(self) -> float: ...
    @property
    def has_partial_phase(self) -> bool: ...
    @property
    def has_total_phase(self) -> bool: ...
    @property
    def line(self) -> str: ...
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...
    def __reduce_ex__(self, protocol: int) -> Tuple[object, ...]: ...

# The names of version 1.
canon_entry: TypeAlias = CanonEntry
solar_canon_entry: TypeAlias = SolarCanonEntry
lunar_canon_entry: TypeAlias = LunarCanonEntry

def solar_canon(first_year: int, last_year: int) -> List[SolarCanonEntry]:
    """The solar eclipses of a span in order of time: the lines of eclsolar.txt."""

def lunar_canon(first_year: int, last_year: int) -> List[LunarCanonEntry]:
    """The lunar eclipses of a span in order of time: the lines of ecllunar.txt."""

def solar_canon_table(first_year: int, last_year: int) -> NDArray[numpy.void]:
    """The solar eclipses of a span as a NumPy structured array, a row each.

    Fields: year, month, day, weekday, hour, minute, tenth (int32), jde,
    delta_t, lunation, gamma (float64), saros (int32), latitude, longitude,
    jd_ut (float64), type ('U1', one of T A H t a p), u, magnitude (float64),
    ut (datetime64[ms]).
    """

def lunar_canon_table(first_year: int, last_year: int) -> NDArray[numpy.void]:
    """The lunar eclipses of a span as a NumPy structured array, a row each.

    Fields: year, month, day, weekday, hour, minute, tenth (int32), jde,
    delta_t, lunation, gamma (float64), saros (int32), latitude, longitude,
    jd_ut (float64), type ('U1', one of N P T), penumbral_magnitude, umbral_magnitude,
    penumbral_semiduration, partial_semiduration, total_semiduration
    (float64), has_partial_phase, has_total_phase (bool), ut (datetime64[ms]).
    """

def visit_canon(
    first_year: int,
    last_year: int,
    on_solar: Callable[[SolarCanonEntry], object],
    on_lunar: Callable[[LunarCanonEntry], object],
) -> None:
    """Every eclipse of a span, in order of time, handed to on_solar or on_lunar;
    a callable that returns False ends the visit."""

def next_solar_eclipse(jd_ut: float) -> Optional[SolarCanonEntry]:
    """The first solar eclipse of the canon after a Julian day of UT, or None."""

def previous_solar_eclipse(jd_ut: float) -> Optional[SolarCanonEntry]:
    """The last solar eclipse of the canon before a Julian day of UT, or None."""

def next_lunar_eclipse(jd_ut: float) -> Optional[LunarCanonEntry]:
    """The first lunar eclipse of the canon after a Julian day of UT, or None."""

def previous_lunar_eclipse(jd_ut: float) -> Optional[LunarCanonEntry]:
    """The last lunar eclipse of the canon before a Julian day of UT, or None."""

def julian_day(year: int, month: int, day: int, hour: float = 0.0) -> float:
    """The Julian day of a date of the canon's calendar (Julian before 1582 October 15)."""

_layouts: object  # the tables' layouts, released with the module

def _canon(
    first_year: int, last_year: int
) -> Tuple[List[SolarCanonEntry], List[LunarCanonEntry]]: ...
def _canon_table(
    first_year: int, last_year: int
) -> Tuple[NDArray[numpy.void], NDArray[numpy.void]]: ...

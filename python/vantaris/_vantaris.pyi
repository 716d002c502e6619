"""The compiled part of vantaris: the library's canon, entries and tables."""

from typing import Callable, List, Tuple

import numpy

__version__: str
canon_first_year: int
canon_last_year: int
solar_header_line: str
lunar_header_line: str

class canon_entry:
    """What both kinds of entry hold: the moment of greatest eclipse and gamma."""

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

class solar_canon_entry(canon_entry):
    """A solar eclipse: a line of eclsolar.txt as numbers, and the line."""

    @property
    def type(self) -> str: ...
    @property
    def u(self) -> float: ...
    @property
    def magnitude(self) -> float: ...
    @property
    def line(self) -> str: ...
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...

class lunar_canon_entry(canon_entry):
    """A lunar eclipse: a line of ecllunar.txt as numbers, and the line."""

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

def solar_canon(first_year: int, last_year: int) -> List[solar_canon_entry]:
    """The solar eclipses of a span in order of time: the lines of eclsolar.txt."""

def lunar_canon(first_year: int, last_year: int) -> List[lunar_canon_entry]:
    """The lunar eclipses of a span in order of time: the lines of ecllunar.txt."""

def solar_canon_table(first_year: int, last_year: int) -> numpy.ndarray:
    """The solar eclipses of a span as a NumPy structured array."""

def lunar_canon_table(first_year: int, last_year: int) -> numpy.ndarray:
    """The lunar eclipses of a span as a NumPy structured array."""

def visit_canon(
    first_year: int,
    last_year: int,
    on_solar: Callable[[solar_canon_entry], object],
    on_lunar: Callable[[lunar_canon_entry], object],
) -> None:
    """Every eclipse of a span, in order of time, handed to on_solar or on_lunar."""

_layouts: object  # the tables' layouts, released with the module

def _canon(
    first_year: int, last_year: int
) -> Tuple[List[solar_canon_entry], List[lunar_canon_entry]]: ...
def _canon_table(first_year: int, last_year: int) -> Tuple[numpy.ndarray, numpy.ndarray]: ...

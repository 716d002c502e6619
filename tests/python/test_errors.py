"""Years that are refused: a bad span is ValueError with the library's
message, a year that is not an integer TypeError. Every function refuses alike."""

import numpy
import pytest

import vantaris

FUNCTIONS = {
    "solar_canon": vantaris.solar_canon,
    "lunar_canon": vantaris.lunar_canon,
    "canon": vantaris.canon,
    "solar_canon_table": vantaris.solar_canon_table,
    "lunar_canon_table": vantaris.lunar_canon_table,
    "canon_table": vantaris.canon_table,
    "visit_canon": lambda first, last: vantaris.visit_canon(first, last, print, print),
}

REFUSED_SPANS = [
    (-2001, 0, "vantaris: first year -2001 is outside the years -2000 to 4000"),
    (4001, 4001, "vantaris: first year 4001 is outside the years -2000 to 4000"),
    (0, 4001, "vantaris: last year 4001 is outside the years -2000 to 4000"),
    (-2000, -2001, "vantaris: last year -2001 is outside the years -2000 to 4000"),
    (2000, 1999, "vantaris: first year 2000 is after last year 1999 (both within -2000 to 4000)"),
    # Not taken modulo 65536 or 2**32, nor clipped.
    (67536, 2000, "vantaris: first year 67536 is outside the years -2000 to 4000"),
    (2000, 2**32 + 2000, "vantaris: last year 4294969296 is outside the years -2000 to 4000"),
    (-(2**70), 2000,
     "vantaris: first year -1180591620717411303424 is outside the years -2000 to 4000"),
    (2**31 - 1, 2**31, "vantaris: first year 2147483647 is outside the years -2000 to 4000"),
    (5000, 2**40, "vantaris: first year 5000 is outside the years -2000 to 4000"),
    (2000, -(2**63), "vantaris: last year -9223372036854775808 is outside the years -2000 to 4000"),
]


@pytest.mark.parametrize("function", FUNCTIONS.values(), ids=FUNCTIONS.keys())
@pytest.mark.parametrize("first, last, message", REFUSED_SPANS)
def test_a_refused_span_is_value_error_with_the_librarys_message(function, first, last, message):
    with pytest.raises(ValueError) as refused:
        function(first, last)
    assert str(refused.value) == message


NOT_INTEGERS = [
    ("2000", "str"), (2000.5, "float"), (2000.0, "float"), (None, "NoneType"),
    (True, "bool"), (numpy.True_, "numpy.bool_"), (numpy.float64(2000), "numpy.float64"),
    (b"2000", "bytes"), (2000 + 0j, "complex"),
]


@pytest.mark.parametrize("function", FUNCTIONS.values(), ids=FUNCTIONS.keys())
@pytest.mark.parametrize("year, type_name", NOT_INTEGERS)
def test_a_year_that_is_not_an_integer_is_type_error(function, year, type_name):
    with pytest.raises(TypeError) as refused:
        function(year, 2000)
    assert str(refused.value) == f"vantaris: first_year must be an integer, not {type_name}"
    with pytest.raises(TypeError) as refused:
        function(1999, year)
    assert str(refused.value) == f"vantaris: last_year must be an integer, not {type_name}"


def test_integer_types_and_keywords_are_taken():
    wanted = vantaris.solar_canon(2024, 2025)
    assert vantaris.solar_canon(numpy.int64(2024), numpy.int16(2025)) == wanted
    assert vantaris.solar_canon(last_year=2025, first_year=2024) == wanted

    class year(int):
        pass

    assert vantaris.solar_canon(year(2024), 2025) == wanted


def test_visit_needs_two_callables():
    with pytest.raises(TypeError):
        vantaris.visit_canon(2000, 2000, print, None)

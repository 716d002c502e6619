"""Tables: NumPy structured arrays that hold what the entries hold."""

import numpy
import pytest

import vantaris
from conftest import FIRST, LAST

ENTRY_OF = {"solar": vantaris.solar_canon_entry, "lunar": vantaris.lunar_canon_entry}


def attributes(kind):
    """The attributes of an entry class but line."""
    names = dir(ENTRY_OF[kind])
    return {n for n in names if not n.startswith("_") and n != "line"}


@pytest.fixture(scope="module")
def full_span_tables():
    return vantaris.canon_table(FIRST, LAST)


@pytest.mark.parametrize("kind", ["solar", "lunar"])
def test_tables_agree_with_the_lists_field_by_field(kind, full_span, full_span_tables):
    table = getattr(full_span_tables, kind)
    entries = getattr(full_span, kind)
    assert table.shape == (len(entries),)
    assert set(table.dtype.names) == attributes(kind)
    for name in table.dtype.names:
        column = table[name].tolist()
        assert column == [getattr(e, name) for e in entries], name


@pytest.mark.parametrize("kind, table_of", [
    ("solar", vantaris.solar_canon_table), ("lunar", vantaris.lunar_canon_table)])
def test_one_canon_table_is_the_same_as_both(kind, table_of, full_span_tables):
    table = table_of(FIRST, LAST)
    assert table.dtype == getattr(full_span_tables, kind).dtype
    assert numpy.array_equal(table, getattr(full_span_tables, kind))


def test_field_names_and_types_follow_the_entries(full_span_tables):
    solar, lunar = full_span_tables
    moment = ["year", "month", "day", "weekday", "hour", "minute", "tenth",
              "jde", "delta_t", "lunation", "gamma"]
    assert list(solar.dtype.names) == moment + ["type", "u", "magnitude"]
    assert list(lunar.dtype.names) == moment + [
        "penumbral_magnitude", "umbral_magnitude", "penumbral_semiduration",
        "partial_semiduration", "total_semiduration", "has_partial_phase", "has_total_phase"]
    assert solar.dtype["year"] == numpy.int32 and solar.dtype["jde"] == numpy.float64
    assert solar.dtype["type"] == numpy.dtype("U1")
    assert lunar.dtype["has_total_phase"] == numpy.bool_
    assert solar.dtype.isalignedstruct and lunar.dtype.isalignedstruct


def test_tables_select_as_numpy_users_expect(full_span_tables):
    solar, lunar = full_span_tables
    totals = solar[solar["type"] == "T"]
    assert len(totals) == sum(1 for t in solar["type"] if t == "T") > 0
    assert (totals["u"] < 0).all()
    assert (lunar["umbral_magnitude"][~lunar["has_partial_phase"]] < 0).all()
    assert solar.flags.owndata is False and solar.base is not None  # owned by the module's buffer
    assert solar.flags.writeable and solar.flags.c_contiguous

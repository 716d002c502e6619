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
    assert set(table.dtype.names) == attributes(kind) | {"ut"}
    for name in attributes(kind):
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
              "jde", "delta_t", "lunation", "gamma", "latitude", "longitude", "saros", "jd_ut"]
    assert list(solar.dtype.names) == moment + ["type", "u", "magnitude", "ut"]
    assert list(lunar.dtype.names) == moment + [
        "type", "penumbral_magnitude", "umbral_magnitude", "penumbral_semiduration",
        "partial_semiduration", "total_semiduration", "has_partial_phase", "has_total_phase",
        "ut"]
    assert solar.dtype["ut"] == numpy.dtype("datetime64[ms]")
    assert lunar.dtype["type"] == numpy.dtype("U1")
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


def test_the_ut_column_is_the_instant_of_jd_ut(full_span_tables):
    for table in full_span_tables:
        unix_days = (table["ut"] - numpy.datetime64("1970-01-01T00:00", "ms")) / numpy.timedelta64(
            86400000, "ms")
        assert numpy.abs(unix_days + 2440587.5 - table["jd_ut"]).max() < 1e-6
    # From 1582 October 15 on NumPy's calendar is the canon's: the same day.
    solar = full_span_tables.solar
    gregorian = solar[(solar["year"] > 1583)]
    days = gregorian["ut"].astype("datetime64[D]").astype(str)
    canon_days = [f"{y:04d}-{m:02d}-{d:02d}" for y, m, d in
                  zip(gregorian["year"], gregorian["month"], gregorian["day"])]
    # The line's date is the instant rounded to a tenth of a minute: a day
    # apart only within three seconds of midnight.
    apart = [i for i, (a, b) in enumerate(zip(days, canon_days)) if a != b]
    assert all(abs(gregorian["hour"][i] * 60 + gregorian["minute"][i]) < 1 for i in apart)
    # Before it NumPy counts Gregorian days: -2001 December 28 (Julian) is
    # -2001 December 11 there.
    assert str(solar["ut"][0].astype("datetime64[D]")) == "-2001-12-11"

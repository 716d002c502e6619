"""The eclipse nearest an instant, and the instant of a date."""

import bisect
import math
import random

import pytest

import vantaris


def test_julian_day_in_the_canons_calendar():
    assert vantaris.julian_day(2000, 1, 1, 12) == 2451545.0
    assert vantaris.julian_day(1582, 10, 4) == 2299159.5
    assert vantaris.julian_day(1582, 10, 15) == 2299160.5
    assert vantaris.julian_day(-4712, 1, 1, 12.0) == 0.0


@pytest.mark.parametrize("date, message", [
    ((2000, 13, 1), "vantaris: month 13 is outside 1 to 12"),
    ((2023, 2, 29), "vantaris: day 29 is outside 2023/2 (1 to 28)"),
    ((1582, 10, 10), "vantaris: 1582/10/10 is not a date: 1582 October 4 (Julian) is followed "
                     "by October 15 (Gregorian)"),
    ((2000, 1, 1, 24.0), "vantaris: hour 24.000000 is outside [0, 24)"),
])
def test_julian_day_refuses_what_is_not_a_date(date, message):
    with pytest.raises(ValueError) as refused:
        vantaris.julian_day(*date)
    assert str(refused.value) == message


@pytest.mark.parametrize("kind", ["solar", "lunar"])
def test_next_and_previous_against_the_full_lists(kind, full_span):
    entries = getattr(full_span, kind)
    next_of = getattr(vantaris, f"next_{kind}_eclipse")
    previous_of = getattr(vantaris, f"previous_{kind}_eclipse")
    instants = [e.jd_ut for e in entries]
    rng = random.Random(2024)
    tries = [rng.uniform(instants[0] - 300, instants[-1] + 300) for _ in range(500)]
    tries += [instants[0], instants[-1], instants[0] - 1, instants[-1] + 1, -1e300, 1e300, 0]
    tries += [math.nextafter(instants[-1], 0), math.nextafter(instants[0], math.inf)]
    for t in tries:
        after = bisect.bisect_right(instants, t)
        before = bisect.bisect_left(instants, t) - 1
        assert next_of(t) == (entries[after] if after < len(entries) else None), t
        assert previous_of(t) == (entries[before] if before >= 0 else None), t


def test_a_search_takes_an_int_and_refuses_what_is_not_an_instant():
    assert vantaris.next_solar_eclipse(2460400).saros == 139
    for t in [math.nan, math.inf, -math.inf]:
        with pytest.raises(ValueError):
            vantaris.next_lunar_eclipse(t)
    with pytest.raises(TypeError):
        vantaris.next_solar_eclipse("2460400")


def test_the_visit_ends_where_a_callable_returns_false():
    seen = []
    vantaris.visit_canon(2000, 2010, lambda e: seen.append(e) or e.type != "T", lambda e: None)
    solar = vantaris.solar_canon(2000, 2010)
    first_total = next(i for i, e in enumerate(solar) if e.type == "T")
    assert seen == solar[:first_total + 1]

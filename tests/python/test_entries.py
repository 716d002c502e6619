"""Entries: known eclipses with their fields, the lines, reprs and the rules
of the objects."""

import copy
import math
import pickle

import pytest

import vantaris


def entry_at(entries, lunation):
    (entry,) = [e for e in entries if e.lunation == lunation]
    return entry


# year asked for, lunation, line, then fields: exact for the integers and the
# type, to half the last digit given for the doubles.
KNOWN_SOLAR = [
    # The first line of the full span, in the year before the first asked for.
    (-2000, -48237.0, "-2001/12/28 Sa 09:12.4  990554.416 767.2 -48237.0  1.149  0.021 p 0.707",
     dict(year=-2001, month=12, day=28, weekday=6, hour=9, minute=12, tenth=4, type="p",
          jde=(990554.416, 5e-4), delta_t=(46032, 3), gamma=(1.149, 5e-4), u=(0.021, 5e-4),
          magnitude=(0.707, 5e-4))),
    # From JDE 2451401.96145, Delta T 65.343 s, gamma 0.5070 and u -0.0037.
    (1999, 1232.0, " 1999/08/11 We 11:03.4 2451401.961   1.1   1232.0  0.507 -0.004 T",
     dict(year=1999, month=8, day=11, weekday=3, hour=11, minute=3, tenth=4, type="T",
          jde=(2451401.96145, 5e-6), delta_t=(65.343, 5e-4), gamma=(0.5070, 5e-5),
          u=(-0.0037, 5e-5), magnitude=(0.0, 0.0))),
    (2023, 1525.0, " 2023/04/20 Th 04:22.1 2460054.683   1.5   1525.0 -0.393  0.001 H",
     dict(year=2023, month=4, day=20, weekday=4, hour=4, minute=22, tenth=1, type="H",
          gamma=(-0.393, 5e-4), u=(0.001, 5e-4), magnitude=(0.0, 0.0))),
    (2024, 1537.0, " 2024/04/08 Mo 18:19.9 2460409.265   1.5   1537.0  0.345 -0.010 T",
     dict(year=2024, month=4, day=8, weekday=1, hour=18, minute=19, tenth=9, type="T")),
    (3972, 25634.0, " 3972/07/23 Su 23:14.6 3172007.615 210.4  25634.0 -1.003 -0.007 t",
     dict(year=3972, month=7, day=23, weekday=0, type="t", delta_t=(12624, 3))),
]

KNOWN_LUNAR = [
    (-2000, -48236.5, "-2000/01/11 Sa 11:32.8  990568.514 767.2 -48236.5  0.24 2.417  1.418 164 105 43",
     dict(year=-2000, month=1, day=11, weekday=6, hour=11, minute=32, tenth=8,
          has_partial_phase=True, has_total_phase=True, penumbral_magnitude=(2.417, 5e-4),
          umbral_magnitude=(1.418, 5e-4), penumbral_semiduration=(164, 0.5),
          partial_semiduration=(105, 0.5), total_semiduration=(43, 0.5))),
    # Penumbral: no partial and no total phase, both semidurations 0.
    (1999, 1225.5, " 1999/01/31 Su 16:20.7 2451210.182   1.1   1225.5 -1.02 1.002 -0.027 130",
     dict(weekday=0, has_partial_phase=False, has_total_phase=False, gamma=(-1.02, 5e-3),
          umbral_magnitude=(-0.027, 5e-4), penumbral_semiduration=(130, 0.5),
          partial_semiduration=(0.0, 0.0), total_semiduration=(0.0, 0.0))),
    # Partial: no total phase.
    (1999, 1231.5, " 1999/07/28 We 11:32.4 2451387.982   1.1   1231.5  0.79 1.436  0.399 155  71",
     dict(has_partial_phase=True, has_total_phase=False, partial_semiduration=(71, 0.5),
          total_semiduration=(0.0, 0.0))),
    (2000, 1237.5, " 2000/01/21 Fr 04:45.6 2451564.699   1.1   1237.5 -0.29 2.309  1.328 158 101 38",
     dict(year=2000, month=1, day=21, weekday=5, hour=4, minute=45, tenth=6,
          jde=(2451564.699, 5e-4), delta_t=(66, 3), gamma=(-0.29, 5e-3),
          has_total_phase=True, total_semiduration=(38, 0.5))),
]


def check_fields(entry, fields):
    for name, wanted in fields.items():
        got = getattr(entry, name)
        if isinstance(wanted, tuple):
            value, within = wanted
            assert got == pytest.approx(value, abs=within), name
            assert type(got) is float, name
        else:
            assert got == wanted and type(got) is type(wanted), name


@pytest.mark.parametrize("asked, lunation, line, fields", KNOWN_SOLAR)
def test_known_solar_eclipses(asked, lunation, line, fields):
    entry = entry_at(vantaris.solar_canon(asked, asked), lunation)
    assert entry.line == line
    check_fields(entry, fields)


@pytest.mark.parametrize("asked, lunation, line, fields", KNOWN_LUNAR)
def test_known_lunar_eclipses(asked, lunation, line, fields):
    entry = entry_at(vantaris.lunar_canon(asked, asked), lunation)
    assert entry.line == line
    check_fields(entry, fields)


def test_the_solar_eclipses_of_2024_to_2030():
    assert "".join(e.type for e in vantaris.solar_canon(2024, 2030)) == "TAppATATATppppAT"


@pytest.mark.parametrize("entry, text", [
    (entry_at(vantaris.solar_canon(1999, 1999), 1232.0),
     "<SolarCanonEntry 1999/08/11 11:03.4 UT T gamma=0.507 u=-0.004>"),
    (vantaris.solar_canon(-2000, -2000)[0],
     "<SolarCanonEntry -2001/12/28 09:12.4 UT p gamma=1.149 u=0.021 magnitude=0.707>"),
    (entry_at(vantaris.lunar_canon(1999, 1999), 1225.5),
     "<LunarCanonEntry 1999/01/31 16:20.7 UT penumbral gamma=-1.02 penumbral_magnitude=1.002 "
     "umbral_magnitude=-0.027>"),
    (entry_at(vantaris.lunar_canon(2000, 2000), 1237.5),
     "<LunarCanonEntry 2000/01/21 04:45.6 UT total gamma=-0.29 penumbral_magnitude=2.309 "
     "umbral_magnitude=1.328>"),
])
def test_repr_shows_the_moment_the_type_and_the_lines_figures(entry, text):
    assert repr(entry) == text


def test_entries_are_read_only_records_of_the_canon():
    entry = vantaris.solar_canon(1999, 1999)[1]
    with pytest.raises(AttributeError):
        entry.weekday = 9
    with pytest.raises(TypeError):
        vantaris.SolarCanonEntry()
    assert isinstance(entry, vantaris.CanonEntry)
    again = vantaris.solar_canon(1999, 1999)[1]
    assert entry == again and entry is not again and hash(entry) == hash(again)
    assert entry != vantaris.solar_canon(1999, 1999)[0]
    assert entry != entry.line
    assert {*vantaris.lunar_canon(1999, 2001), *vantaris.lunar_canon(2001, 2002)} == set(
        vantaris.lunar_canon(1999, 2002))


def test_line_lengths_follow_the_type(full_span):
    assert {len(e.line) for e in full_span.solar if e.type == "p"} == {71}
    assert {len(e.line) for e in full_span.solar if e.type != "p"} == {65}
    lengths = {(e.has_partial_phase, e.has_total_phase): len(e.line) for e in full_span.lunar}
    assert lengths == {(False, False): 72, (True, False): 76, (True, True): 79}


def test_the_names_of_version_1_stay_as_aliases():
    assert vantaris.solar_canon_entry is vantaris.SolarCanonEntry
    assert vantaris.lunar_canon_entry is vantaris.LunarCanonEntry
    assert vantaris.canon_entry is vantaris.CanonEntry
    assert vantaris.eclipse_canon is vantaris.EclipseCanon
    assert vantaris.eclipse_canon_table is vantaris.EclipseCanonTable
    assert type(vantaris.solar_canon(2000, 2000)[0]).__name__ == "SolarCanonEntry"


def test_types_saros_and_jd_ut(full_span):
    # The solar letter is the line's E column; the lunar letter the phases.
    assert all(e.type == e.line[64] for e in full_span.solar)
    lunar_letter = {(False, False): "N", (True, False): "P", (True, True): "T"}
    assert all(e.type == lunar_letter[e.has_partial_phase, e.has_total_phase]
               for e in full_span.lunar)
    assert all(e.jd_ut == e.jde - e.delta_t / 86400 for e in full_span.solar + full_span.lunar)
    e = entry_at(vantaris.solar_canon(1999, 1999), 1232.0)
    assert (e.saros, e.type) == (145, "T")
    assert entry_at(vantaris.lunar_canon(2000, 2000), 1237.5).saros == 124


@pytest.mark.parametrize("entry", [
    entry_at(vantaris.solar_canon(1999, 1999), 1232.0),
    vantaris.solar_canon(-2000, -2000)[0],
    entry_at(vantaris.lunar_canon(1999, 1999), 1225.5),
    entry_at(vantaris.lunar_canon(2000, 2000), 1237.5),
])
def test_entries_survive_pickle_and_copies(entry):
    for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
        again = pickle.loads(pickle.dumps(entry, protocol))
        assert again == entry and type(again) is type(entry) and again.line == entry.line
    assert copy.deepcopy(entry) == entry and copy.copy(entry) == entry
    assert copy.deepcopy([entry]) == [entry]


def test_a_state_that_is_not_an_entrys_is_refused():
    entry = vantaris.solar_canon(1999, 1999)[1]
    reduced = entry.__reduce_ex__(2)
    state = entry.__getstate__()
    type_at = len(state) - 3  # type, u, magnitude end the state
    for wrong in [state[:-1], state + (0,), state[:type_at] + ("X",) + state[type_at + 1:]]:
        fresh = reduced[0](*reduced[1])
        with pytest.raises((ValueError, TypeError)):
            fresh.__setstate__(wrong)


def distance(latitude1, longitude1, latitude2, longitude2):
    """Great-circle distance, degrees."""
    p1, p2 = math.radians(latitude1), math.radians(latitude2)
    h = (math.sin((p2 - p1) / 2) ** 2
         + math.cos(p1) * math.cos(p2) * math.sin(math.radians(longitude2 - longitude1) / 2) ** 2)
    return math.degrees(2 * math.asin(math.sqrt(h)))


# The library's points (the geography room's, for the canon's instant), and
# NASA's published points of greatest eclipse with the distance they lie
# within: the canon's UT of 2006-03-29 and 2024-04-08 is 2.7 minutes late.
@pytest.mark.parametrize("year, lunation, point, published, within", [
    (2024, 1537.0, (25.43, -104.848), (25.3, -104.1), 0.8),
    (2017, 1455.0, (36.975, -87.62), (36.95, -87.6), 0.1),
    (2006, 1314.0, (23.269, 16.03), (23.17, 16.78), 0.8),
])
def test_points_of_greatest_eclipse(year, lunation, point, published, within):
    entry = entry_at(vantaris.solar_canon(year, year), lunation)
    assert (entry.latitude, entry.longitude) == point
    assert distance(*point, *published) < within
    found = vantaris.next_solar_eclipse(entry.jd_ut - 1)
    assert (found.latitude, found.longitude) == point

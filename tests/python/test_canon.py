"""The canon through Python is the program's, byte for byte."""

import hashlib

import vantaris
from conftest import FIRST, LAST, ROOT, canon_file


def test_full_span_lines_are_the_frozen_canon(full_span, frozen_digests):
    solar = canon_file(vantaris.solar_header_line, full_span.solar)
    lunar = canon_file(vantaris.lunar_header_line, full_span.lunar)
    assert (len(full_span.solar), len(full_span.lunar)) == (14274, 14427)
    assert hashlib.sha256(solar).hexdigest() == frozen_digests["eclsolar.txt"]
    assert hashlib.sha256(lunar).hexdigest() == frozen_digests["ecllunar.txt"]


def test_full_span_lines_are_the_console_files(full_span, console_files):
    assert canon_file(vantaris.solar_header_line, full_span.solar) == console_files["eclsolar.txt"]
    assert canon_file(vantaris.lunar_header_line, full_span.lunar) == console_files["ecllunar.txt"]


def test_short_span_is_the_programs_files():
    data = ROOT / "tests/data/span_1999_2001"
    solar = canon_file(vantaris.solar_header_line, vantaris.solar_canon(1999, 2001))
    lunar = canon_file(vantaris.lunar_header_line, vantaris.lunar_canon(1999, 2001))
    assert solar == (data / "eclsolar.txt").read_bytes()
    assert lunar == (data / "ecllunar.txt").read_bytes()


def test_each_canon_alone_is_the_same_as_both(full_span):
    assert vantaris.solar_canon(FIRST, LAST) == full_span.solar
    assert vantaris.lunar_canon(FIRST, LAST) == full_span.lunar
    solar, lunar = vantaris.canon(1999, 2001)  # a named tuple
    assert (solar, lunar) == (vantaris.solar_canon(1999, 2001), vantaris.lunar_canon(1999, 2001))


def test_visit_hands_over_every_eclipse_in_order_of_time(full_span):
    seen = []
    vantaris.visit_canon(FIRST, LAST, seen.append, seen.append)
    assert sorted(seen, key=lambda e: e.lunation) == seen
    assert [e for e in seen if isinstance(e, vantaris.solar_canon_entry)] == full_span.solar
    assert [e for e in seen if isinstance(e, vantaris.lunar_canon_entry)] == full_span.lunar


def test_an_exception_from_the_visitor_ends_the_visit():
    seen = []

    def stop_at_third(entry):
        seen.append(entry)
        if len(seen) == 3:
            raise KeyError("enough")

    try:
        vantaris.visit_canon(2000, 2010, stop_at_third, stop_at_third)
    except KeyError as error:
        assert error.args == ("enough",)
    else:
        raise AssertionError("the visitor's exception did not come out")
    assert len(seen) == 3


def test_a_visitor_may_ask_for_canons_of_its_own():
    inner = {"solar": [], "lunar": []}
    vantaris.visit_canon(1999, 2001,
                         lambda e: inner["solar"].append(vantaris.solar_canon(2024, 2024)),
                         lambda e: inner["lunar"].append(vantaris.lunar_canon(-2000, -2000)))
    assert inner["solar"] == [vantaris.solar_canon(2024, 2024)] * 7
    assert inner["lunar"] == [vantaris.lunar_canon(-2000, -2000)] * 6

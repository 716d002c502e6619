"""Parsing, matching and statistics of the accuracy tool, on the hand-made fixture."""

import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "fixture")
sys.path.insert(0, os.path.dirname(HERE))

import canon_accuracy as ca  # noqa: E402

SOLAR_CANON = os.path.join(FIXTURE, "eclsolar.txt")
LUNAR_CANON = os.path.join(FIXTURE, "ecllunar.txt")
SOLAR_CAT = os.path.join(FIXTURE, "solar.csv")
LUNAR_CAT = os.path.join(FIXTURE, "lunar.csv")


def fixture_match(body, first=-1999, last=3000, window=0.5):
    canon = ca.read_canon(SOLAR_CANON if body == "solar" else LUNAR_CANON, body)
    _, cat = ca.read_catalogue(SOLAR_CAT if body == "solar" else LUNAR_CAT)
    return ca.match_eclipses(canon, cat, ca.run_span(first, last, cat), window)


def read_bytes(path):
    with open(path, "rb") as fh:
        return fh.read()


def write_temp(test, data: bytes, name="eclsolar.txt"):
    d = tempfile.TemporaryDirectory()
    test.addCleanup(d.cleanup)
    path = os.path.join(d.name, name)
    with open(path, "wb") as fh:
        fh.write(data)
    return path


class CalendarTest(unittest.TestCase):
    def test_julian_day_numbers(self):
        cases = [
            ((2000, 1, 1), 2451545),
            ((1582, 10, 15), 2299161),     # first Gregorian day
            ((1582, 10, 4), 2299160),      # last Julian day
            ((-4712, 1, 1), 0),
            ((0, 1, 1), 1721058),          # Julian, astronomical year 0
            ((-1999, 6, 12), 991086),
            ((3000, 10, 19), 2817079),
            ((1900, 1, 1), 2415021),
        ]
        for date, jdn in cases:
            with self.subTest(date=date):
                self.assertEqual(ca.jdn_from_date(*date), jdn)

    def test_eras_follow_the_delta_t_regimes(self):
        def jde(y):
            return 2451545.0 + (y - 2000.0) * 365.25
        cases = [(-1999.0, "before 948"), (947.999, "before 948"), (948.0, "948–1620"),
                 (1619.999, "948–1620"), (1620.0, "1620–2004"), (2004.0, "1620–2004"),
                 (2004.001, "after 2004"), (3000.0, "after 2004")]
        for y, era in cases:
            with self.subTest(y=y):
                self.assertEqual(ca.era_of(jde(y)), era)

    def test_lunation_span_of_a_run(self):
        cases = [(2000, 1236), (2001, 1249), (1900, 0), (1899, -12), (-1999, -48224),
                 (3001, 13617), (0, -23500)]
        for year, k in cases:
            with self.subTest(year=year):
                self.assertEqual(ca.year_to_lunation(year), k)


class CanonFileTest(unittest.TestCase):
    def test_lines_are_read_column_by_column(self):
        # (body, line, kind, UT JD, JDE, ET-UT, lunation, gamma, magnitude, semidurations)
        cases = [
            ("solar", " 1999/08/11 We 11:03.4 2451401.961   1.1   1232.0  0.507 -0.004 T",
             "T", 2451401.5 + 663.4 / 1440, 2451401.961, 1.1, 1232.0, 0.507, None, None),
            ("solar", " -999/03/29 Fr 10:36.3 1356261.221 402.2 -35853.0 -1.149  0.005 p 0.718",
             "p", 1356260.5 + 636.3 / 1440, 1356261.221, 402.2, -35853.0, -1.149, 0.718,
             None),
            ("lunar", "  302/04/28 Tu 17:06.0 1831481.284 102.7 -19760.5  1.56 0.007 -1.003  12",
             "N", 1831480.5 + 1026.0 / 1440, 1831481.284, 102.7, -19760.5, 1.56, 0.007,
             (12.0, None, None)),
            ("lunar", " 1301/01/25 We 06:07.3 2196272.761   9.2  -7407.5  0.80 1.382  0.394 140  65",
             "P", 2196272.5 + 367.3 / 1440, 2196272.761, 9.2, -7407.5, 0.80, 1.382,
             (140.0, 65.0, None)),
            ("lunar", " 2000/01/21 Fr 04:45.6 2451564.699   1.1   1237.5 -0.29 2.309  1.328 158 101 38",
             "T", 2451564.5 + 285.6 / 1440, 2451564.699, 1.1, 1237.5, -0.29, 2.309,
             (158.0, 101.0, 38.0)),
        ]
        for body, line, kind, ut, jde, dt, k, gamma, mag, sds in cases:
            with self.subTest(line=line):
                c = ca.parse_canon_line(line, body)
                self.assertEqual(c.kind, kind)
                self.assertAlmostEqual(c.ut_jd, ut, places=9)
                self.assertEqual((c.jde, c.delta_t_min, c.lunation, c.gamma),
                                 (jde, dt, k, gamma))
                self.assertEqual(c.magnitude, mag)
                if sds is not None:
                    self.assertEqual((c.sd_pen, c.sd_par, c.sd_tot), sds)

    def test_fixture_files_are_read_whole(self):
        solar = ca.read_canon(SOLAR_CANON, "solar")
        lunar = ca.read_canon(LUNAR_CANON, "lunar")
        self.assertEqual([c.line_no for c in solar], list(range(2, 10)))
        self.assertEqual([c.kind for c in solar], ["p", "H", "T", "p", "T", "p", "T", "H"])
        self.assertEqual([c.kind for c in lunar], ["N", "N", "P", "P", "T", "N", "P"])

    def test_empty_and_header_only_files_hold_no_eclipse(self):
        for data in (b"", (ca.SOLAR_HEADER + "\r\n").encode()):
            with self.subTest(data=data[:10]):
                self.assertEqual(ca.read_canon(write_temp(self, data), "solar"), [])

    def test_files_not_in_the_canon_format_are_refused(self):
        good = read_bytes(SOLAR_CANON)
        first = good.split(b"\r\n")[1]
        lunar_line = read_bytes(LUNAR_CANON).split(b"\r\n")[1]
        end = b"\r\n"
        cases = [
            ("LF line ends", good.replace(b"\r\n", b"\n"), ":1", "CR LF"),
            ("no CR LF after the last line", good[:-2], ":9", "end of the file"),
            ("CR alone inside a line", first.replace(b" p ", b"\rp ") + end, ":1", "CR LF"),
            ("lunar header in the solar file", (ca.LUNAR_HEADER).encode() + end + first + end,
             ":1", "bad year"),
            ("lunar line in the solar file", lunar_line + end, ":1", "whole lunation"),
            ("a blank at the end", first + b" " + end, ":1", "unexpected text"),
            ("gamma one column to the right", first.replace(b"-1.149", b" -1.14") + end, ":1",
             "bad gamma"),
            ("wrong weekday", first.replace(b" Fr ", b" Sa ") + end, ":1", "weekday"),
            ("unknown type letter", first.replace(b" p 0.718", b" P 0.718") + end, ":1",
             "type letter"),
            ("month 13", first.replace(b"/03/", b"/13/") + end, ":1", "out of range"),
            ("a blank line", good + end, ":10", "bad year"),
            ("header not first", first + end + ca.SOLAR_HEADER.encode() + end, ":2",
             "bad year"),
            ("not ASCII", first.replace(b"-1.149", b"\xe2\x88\x921.14") + end, "", "ASCII"),
            ("a CSV file", read_bytes(SOLAR_CAT), ":1", "CR LF"),
        ]
        for name, data, where, what in cases:
            with self.subTest(name):
                with self.assertRaises(ca.CanonFormatError) as cm:
                    ca.read_canon(write_temp(self, data), "solar")
                message = str(cm.exception)
                self.assertIn("eclsolar.txt" + where + ": not a solar canon", message)
                self.assertIn(what, message)


class CatalogueTest(unittest.TestCase):
    def test_the_two_extract_layouts_are_recognised(self):
        for path, body, n, kinds in ((SOLAR_CAT, "solar", 7, "PHPTHPT"),
                                     (LUNAR_CAT, "lunar", 7, "NNPPTPP")):
            with self.subTest(body=body):
                got_body, rows = ca.read_catalogue(path)
                self.assertEqual((got_body, len(rows)), (body, n))
                self.assertEqual("".join(e.kind for e in rows), kinds)

    def test_lunar_semidurations_may_be_empty(self):
        _, rows = ca.read_catalogue(LUNAR_CAT)
        self.assertEqual([(e.sd_pen, e.sd_par, e.sd_tot) for e in rows[:1] + rows[4:5]],
                         [(87.5, None, None), (157.6, 101.4, 38.5)])

    def test_non_central_solar_types_are_told_apart(self):
        cases = [("T", "T"), ("Tm", "T"), ("Tn", "T"), ("T+", "T+/-"), ("T-", "T+/-"),
                 ("A", "A"), ("As", "A"), ("A-", "A+/-"), ("H3", "H"), ("Pb", "P")]
        for code, kind in cases:
            with self.subTest(code=code):
                e = ca.CatalogueEclipse("solar", "1", 2, 2000, 0.0, 0.0, 0.0, 0.0, code, 0.0,
                                        0.0)
                self.assertEqual(e.kind, kind)

    def test_unknown_columns_and_bad_rows_are_refused(self):
        solar = read_bytes(SOLAR_CAT)
        header, row = solar.split(b"\n")[:2]
        lecat = (b"ut_date,ut,jd_ut,type,saros,gamma,pen_mag,umb_mag,sd_par,sd_tot\n"
                 b"1701-02-22,23:30,2342390.4792,P,128,0.769,1.454,0.469,70,\n")
        swapped = header.replace(b"jd_td,delta_t", b"delta_t,jd_td")
        cases = [
            ("the LEcat layout", lecat, "unknown catalogue columns"),
            ("two columns swapped", swapped + b"\n" + row + b"\n", "unknown catalogue columns"),
            ("an empty file", b"", "unknown catalogue columns (none)"),
            ("a canon file", read_bytes(SOLAR_CANON), "unknown catalogue columns"),
            ("a field missing", header + b"\n" + row.rsplit(b",", 1)[0] + b"\n", "15 fields"),
            ("a bad number", header + b"\n" + row.replace(b"1356261.201736", b"x") + b"\n",
             "bad value"),
            ("an unknown type", header + b"\n" + row.replace(b",P,", b",N,") + b"\n",
             "unknown solar eclipse type"),
            ("not a number", header + b"\n" + row.replace(b"-1.1500", b"nan") + b"\n",
             "not a finite number"),
        ]
        for name, data, fragment in cases:
            with self.subTest(name):
                with self.assertRaises(ca.CatalogueFormatError) as cm:
                    ca.read_catalogue(write_temp(self, data, "cat.csv"))
                self.assertIn(fragment, str(cm.exception))


class MatchTest(unittest.TestCase):
    def test_fixture_counts(self):
        # body: (matched, missed, canon only, outside the span)
        expected = {"solar": (6, 1, 1, 1), "lunar": (6, 1, 1, 0)}
        for body, counts in expected.items():
            with self.subTest(body=body):
                m = fixture_match(body)
                self.assertEqual((len(m.pairs), len(m.missed), len(m.spurious), m.outside),
                                 counts)
                self.assertEqual(m.catalogue_count, 7)
                self.assertEqual(m.lunation_disagreements, [])
                for c, e in m.pairs:
                    self.assertEqual(c.lunation, e.k)

    def test_the_unmatched_are_the_grazing_ones(self):
        solar, lunar = fixture_match("solar"), fixture_match("lunar")
        self.assertEqual([(e.cat, e.magnitude) for e in solar.missed], [("00003", 0.004)])
        self.assertEqual([(c.year, c.magnitude) for c in solar.spurious], [(1787, 0.003)])
        self.assertEqual([(e.cat, e.magnitude) for e in lunar.missed], [("00002", 0.005)])
        self.assertEqual([(c.year, c.magnitude) for c in lunar.spurious], [(302, 0.007)])

    def test_a_shorter_span_leaves_the_rest_outside(self):
        m = fixture_match("solar", first=1700, last=2000)
        self.assertEqual([e.cat for _, e in m.pairs], ["00004", "00005", "00006"])
        self.assertEqual([c.year for c in m.spurious], [1787])
        self.assertEqual((len(m.missed), m.outside), (0, 5))

    def test_window_nearest_claim_and_lunation_check(self):
        def canon(jde, k):
            return ca.CanonLine("solar", 0, "", 2000, 1, 1, jde, jde, 1.0, k, 0.0, "T")

        def cat(jd, k):
            return ca.CatalogueEclipse("solar", str(jd), 0, 2000, jd, jd, 60.0, k, "T", 0.0,
                                       1.0)
        span = ca.Span(1999, 2001, 1230, 1240)
        base = 2451560.0
        cases = [
            # canon (jde, k), catalogue (jd, k), window -> matched, missed, spurious, k bad
            ("within the window", [(base + 0.4, 1237)], [(base, 1237)], 0.5, (1, 0, 0, 0)),
            ("beyond the window", [(base + 0.6, 1237)], [(base, 1237)], 0.5, (0, 1, 1, 0)),
            ("wider window", [(base + 0.6, 1237)], [(base, 1237)], 0.7, (1, 0, 0, 0)),
            ("earlier side", [(base - 0.3, 1237)], [(base, 1237)], 0.5, (1, 0, 0, 0)),
            ("two claim one", [(base + 0.3, 1237), (base - 0.1, 1237)], [(base, 1237)], 0.5,
             (1, 0, 1, 0)),
            ("nearest of two", [(base + 10.0, 1237)], [(base, 1237), (base + 10.2, 1238)],
             0.5, (1, 1, 0, 1)),
        ]
        for name, canon_rows, cat_rows, window, counts in cases:
            with self.subTest(name):
                m = ca.match_eclipses([canon(*r) for r in canon_rows],
                                      [cat(*r) for r in cat_rows], span, window)
                self.assertEqual((len(m.pairs), len(m.missed), len(m.spurious),
                                  len(m.lunation_disagreements)), counts)
                if name == "two claim one":
                    self.assertEqual(m.pairs[0][0].jde, base - 0.1)


class StatisticsTest(unittest.TestCase):
    def test_median_and_percentile(self):
        cases = [([3.0, 1.0, 2.0], 2.0, 3.0), ([4.0, 1.0, 3.0, 2.0], 2.5, 4.0),
                 ([5.0], 5.0, 5.0), (list(range(1, 21)), 10.5, 19),
                 (list(range(1, 101)), 50.5, 95)]
        for values, med, p95 in cases:
            with self.subTest(values=values[:5]):
                self.assertEqual(ca.median(values), med)
                self.assertEqual(ca.percentile(values, 95.0), p95)

    def test_summary_keeps_the_sign_of_the_extreme(self):
        s = ca.summarize([1.0, -7.0, 2.0, 6.5])
        self.assertEqual((s.n, s.median, s.p95_abs, s.extreme), (4, 1.5, 7.0, -7.0))
        empty = ca.summarize([])
        self.assertEqual(empty.n, 0)
        self.assertNotEqual(empty.median, empty.median)   # NaN

    def test_time_differences_per_pair(self):
        # canon − catalogue, minutes: UT by design, TD from the JDE and jd_td columns,
        # Delta T from the ET-UT column and delta_t
        expected = {
            "solar": [("before 948", 30.0, 27.740, -2.0), ("948–1620", -4.0, -4.239, 0.1),
                      ("1620–2004", 1.0, 0.940, -0.1), ("1620–2004", -0.5, -1.143, 0.0217),
                      ("1620–2004", 2.0, 2.654, 0.0367), ("after 2004", 3.0, 2.426, -0.2333)],
            "lunar": [("before 948", -20.0, -20.500, -1.0), ("948–1620", -3.0, -3.460, 0.2),
                      ("1620–2004", 0.5, 1.240, 0.0), ("1620–2004", 1.0, 0.893, 0.0333),
                      ("1620–2004", -1.5, -1.087, 0.0333), ("after 2004", 5.0, 5.227, -0.2333)],
        }
        for body, rows in expected.items():
            d = ca.time_differences(fixture_match(body).pairs)
            for i, (era, ut, td, dt) in enumerate(rows):
                with self.subTest(body=body, pair=i):
                    self.assertEqual(d["era"][i], era)
                    self.assertAlmostEqual(d["ut"][i], ut, delta=0.01)
                    self.assertAlmostEqual(d["td"][i], td, delta=0.001)
                    self.assertAlmostEqual(d["delta_t"][i], dt, delta=0.0001)

    def test_era_table(self):
        # era: (eclipses, UT median, UT 95 %, UT extreme)
        expected = {
            "solar": {"before 948": (1, 30.0, 30.0, 30.0), "948–1620": (1, -4.0, 4.0, -4.0),
                      "1620–2004": (3, 1.0, 2.0, 2.0), "after 2004": (1, 3.0, 3.0, 3.0),
                      "all": (6, 1.5, 30.0, 30.0)},
            "lunar": {"before 948": (1, -20.0, 20.0, -20.0), "948–1620": (1, -3.0, 3.0, -3.0),
                      "1620–2004": (3, 0.5, 1.5, -1.5), "after 2004": (1, 5.0, 5.0, 5.0),
                      "all": (6, -0.5, 20.0, -20.0)},
        }
        for body, eras in expected.items():
            rows = ca.era_table(fixture_match(body).pairs)
            self.assertEqual([other for _, _, other in rows], [0] * 5)
            table = {era: s for era, s, _ in rows}
            self.assertEqual(list(table), list(eras))
            for era, (n, med, p95, ext) in eras.items():
                with self.subTest(body=body, era=era):
                    ut = table[era]["ut"]
                    self.assertEqual(ut.n, n)
                    self.assertAlmostEqual(ut.median, med, delta=0.01)
                    self.assertAlmostEqual(ut.p95_abs, p95, delta=0.01)
                    self.assertAlmostEqual(ut.extreme, ext, delta=0.01)
        lunar_td = ca.era_table(fixture_match("lunar").pairs)[-1][1]["td"]
        self.assertAlmostEqual(lunar_td.median, (-1.087 + 0.893) / 2, delta=0.001)

    def test_ut_day_near_midnight(self):
        # canon UT 2000/01/01 23:59.9 (JD 2451545.49993) against catalogue UT instants
        line = ca.parse_canon_line(
            " 2000/01/01 Sa 23:59.9 2451545.500   1.1   1236.0  0.100 -0.004 T", "solar")
        cases = [(2451545.4999, False), (2451545.0, False), (2451544.5, False),
                 (2451545.5001, True), (2451544.4999, True)]
        for jd_ut, other in cases:
            with self.subTest(jd_ut=jd_ut):
                e = ca.CatalogueEclipse("solar", "1", 2, 2000, jd_ut, jd_ut, 60.0, 1236.0, "T",
                                        0.1, 1.0)
                self.assertEqual(ca.other_ut_day(line, e), other)

    def test_quantity_differences(self):
        # label: (pairs, median, 95 %, extreme)
        expected = {
            "solar": {"γ": (6, 0.001, 0.001, 0.001),
                      "magnitude (partial eclipses)": (2, 0.0005, 0.003, 0.003)},
            "lunar": {"γ": (6, 0.0005, 0.0055, 0.0055),
                      "penumbral magnitude": (6, -0.0005, 0.010, -0.010),
                      "umbral magnitude": (6, -0.0015, 0.133, -0.133),
                      "penumbral semiduration, min": (6, 0.55, 1.5, -1.5),
                      "partial semiduration, min": (4, 0.075, 0.9, 0.9),
                      "total semiduration, min": (1, -0.5, 0.5, -0.5)},
        }
        for body, rows in expected.items():
            got = dict(ca.quantity_differences(fixture_match(body).pairs))
            self.assertEqual(list(got), list(rows))
            for label, (n, med, p95, ext) in rows.items():
                with self.subTest(body=body, quantity=label):
                    s = got[label]
                    self.assertEqual(s.n, n)
                    for value, want in ((s.median, med), (s.p95_abs, p95), (s.extreme, ext)):
                        self.assertAlmostEqual(value, want, places=9)

    def test_type_tables(self):
        solar_rows, solar_cols, solar = ca.type_table(fixture_match("solar"))
        self.assertEqual(solar_rows, ("T", "A", "H", "t", "a", "p", "none"))
        self.assertEqual(solar_cols, ("T", "T+/-", "A", "A+/-", "H", "P", "none"))
        self.assertEqual(solar, {("p", "P"): 2, ("H", "H"): 1, ("T", "T"): 2, ("T", "H"): 1,
                                 ("none", "P"): 1, ("p", "none"): 1})
        _, lunar_cols, lunar = ca.type_table(fixture_match("lunar"))
        self.assertEqual(lunar_cols, ("N", "P", "T", "none"))
        self.assertEqual(lunar, {("N", "N"): 1, ("P", "P"): 3, ("T", "T"): 1, ("N", "P"): 1,
                                 ("none", "N"): 1, ("N", "none"): 1})
        agreeing = [("T", "T", "solar"), ("t", "T+/-", "solar"), ("a", "A+/-", "solar"),
                    ("p", "P", "solar"), ("N", "N", "lunar"), ("T", "T", "lunar")]
        disagreeing = [("T", "H", "solar"), ("t", "T", "solar"), ("p", "none", "solar"),
                       ("N", "P", "lunar"), ("none", "N", "lunar")]
        for case in agreeing:
            self.assertTrue(ca.kinds_agree(*case), case)
        for case in disagreeing:
            self.assertFalse(ca.kinds_agree(*case), case)


if __name__ == "__main__":
    unittest.main()

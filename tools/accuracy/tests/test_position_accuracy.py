"""The position accuracy tool: distances, statistics, pairing, on data made up here."""

import contextlib
import io
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

import position_accuracy as pa  # noqa: E402

ECLIPSES = """body,kind,jd_tt,jd_ut,delta_t,ut_date,ut,gamma,distance_km,obscuration,lat,lon,sd_penum,sd_partial,sd_total
solar,total,2460409.262888,2460409.262031,74.0,2024-04-08,18:17:19,0.3431,2188.7,1.0000,25.29,-104.14,,,
solar,partial,2460763.950469,2460763.949605,74.6,2025-03-29,10:47:26,1.0406,6637.0,,,,,,
lunar,total,2460748.791631,2460748.790768,74.6,2025-03-14,06:58:42,0.3485,,1.0000,,,,,
solar,total,990730.836077,990730.295957,46666.3,-2000-06-21,19:06:11,-0.9575,6107.3,1.0000,-49.07,-89.35,,,
"""
GROUND_POINTS = """body,kind,jd_ut,latitude,longitude
solar,partial,2460763.949605,61.260,-77.208
lunar,total,2460748.790768,2.682,-102.234
"""
# 2024: 1 degree of longitude east at 25.29 N, 2.6 min late; 2025 partial: 2
# degrees north, 2.1 min early; lunar: on the point, 2.2 min late; -2000: 10
# degrees of latitude; one canon eclipse with no partner within half a day.
POSITIONS = """body,lunation,jde,delta_t,gamma,arg_latitude,type,latitude,longitude
solar,1537.0,2460409.264889,90.2,0.3455,10.0,T,25.29,-103.14
solar,1549.0,2460763.949216,91.3,1.0427,20.0,p,63.26,-77.208
lunar,1548.5,2460748.793319,91.2,0.3487,190.0,T,2.682,-102.234
solar,-30000.0,990730.9,46000.0,-0.95,200.0,T,-59.07,-89.35
solar,1600.0,2461000.0,92.0,0.1,0.0,T,0.0,0.0
"""


class Distance(unittest.TestCase):
    def test_known_distances(self):
        for a, b, want in (((0, 0), (0, 90), 90.0), ((90, 10), (90, -170), 0.0),
                           ((10, 20), (-10, -160), 180.0), ((0, 179.5), (0, -179.5), 1.0),
                           ((45, 0), (46, 0), 1.0)):
            with self.subTest(a=a, b=b):
                self.assertAlmostEqual(pa.distance(*a, *b), want, places=9)

    def test_summary(self):
        self.assertEqual(pa.summary([float(i) for i in range(1, 101)]), (50.5, 95.0, 100.0))
        self.assertEqual(pa.summary([3.0, 1.0, 2.0]), (2.0, 3.0, 3.0))
        self.assertIsNone(pa.summary([]))


class Tables(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.files = {}
        for name, text in (("eclipses", ECLIPSES), ("ground", GROUND_POINTS),
                           ("positions", POSITIONS)):
            path = os.path.join(self.dir.name, name + ".csv")
            with open(path, "w") as fh:
                fh.write(text)
            self.files[name] = path

    def run_main(self, *extra):
        out = io.StringIO()
        err = io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
            status = pa.main(["--positions", self.files["positions"], "--eclipses",
                              self.files["eclipses"], "--ground-points", self.files["ground"],
                              *extra])
        return status, out.getvalue(), err.getvalue()

    def test_pairs_by_time_and_kind(self):
        library = pa.read_library(self.files["eclipses"], self.files["ground"])
        with open(self.files["positions"]) as fh:
            canon = pa.read_canon(fh.read().splitlines())
        matched = pa.pairs(canon, library)
        self.assertEqual(len(matched), 4)
        got = {(round(pa.year_of(ours.jde)), pa.kind_of(ours)):
               round(pa.distance(ours.latitude, ours.longitude, theirs.latitude, theirs.longitude), 2)
               for ours, theirs in matched}
        self.assertEqual(got, {(2024, pa.KINDS[0]): 0.9, (2025, pa.KINDS[1]): 2.0,
                               (2025, pa.KINDS[2]): 0.0, (-1999, pa.KINDS[1]): 10.0})

    def test_table_rows(self):
        status, out, _ = self.run_main()
        self.assertEqual(status, 0)
        self.assertIn("| 1000–2500 | central, γ within ±0.9 | 1 | 0.90° | 0.90° | 0.90° | 2.6 min |\n",
                      out)
        self.assertIn("| 1000–2500 | near the limb and partial | 1 | 2.00° | 2.00° | 2.00° | 2.1 min |",
                      out)
        self.assertIn("| 1000–2500 | lunar | 1 | 0.00° | 0.00° | 0.00° | 2.2 min |", out)
        self.assertIn("| -2000–0 | near the limb and partial | 1 | 10.00° | 10.00° | 10.00° |", out)
        self.assertIn("4 pairs of 5 canon eclipses.", out)
        self.assertIn("| 2024-04-08 | 25.30, -104.10 | 25.29, -103.14 | 0.87° |", out)
        self.assertIn("| 2017-08-21 | 36.95, -87.60 | not among the positions | |", out)

    def test_a_point_missing_is_refused(self):
        with open(self.files["ground"], "w") as fh:
            fh.write(GROUND_POINTS.splitlines()[0] + "\n")
        status, out, err = self.run_main()
        self.assertEqual(status, 1)
        self.assertEqual(out, "")
        self.assertRegex(err, r"^position_accuracy: .*no point for the solar eclipse at JD "
                              r"2460763\.949605 UT\n$")


if __name__ == "__main__":
    unittest.main()

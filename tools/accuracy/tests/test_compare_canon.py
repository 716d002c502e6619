"""The accuracy tool run as a command: on the fixture, with the real program, refusals."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "fixture")
TOOL = os.path.join(os.path.dirname(HERE), "compare_canon.py")
sys.path.insert(0, os.path.dirname(HERE))

import canon_accuracy as ca  # noqa: E402
import compare_canon  # noqa: E402

SOLAR_CAT = os.path.join(FIXTURE, "solar.csv")
LUNAR_CAT = os.path.join(FIXTURE, "lunar.csv")
VANTARIS = os.environ.get("VANTARIS_EXECUTABLE") or str(compare_canon.default_vantaris())


def run_tool(*args):
    return subprocess.run([sys.executable, TOOL, *args], capture_output=True, text=True,
                          timeout=300)


def table_row(output, first_cell):
    """The cells of the Markdown table row that begins with first_cell."""
    for line in output.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if line.startswith("|") and cells[0] == first_cell:
            return cells[1:]
    raise AssertionError(f"no table row {first_cell!r} in:\n{output}")


def section(output, title):
    """The text of one '## title' section."""
    m = re.search(r"^## " + re.escape(title) + r"\n(.*?)(?=^## |\Z)", output, re.M | re.S)
    if not m:
        raise AssertionError(f"no section {title!r}")
    return m.group(1)


class FixtureRunTest(unittest.TestCase):
    def setUp(self):
        self.proc = run_tool(SOLAR_CAT, LUNAR_CAT, "--canon-dir", FIXTURE)
        self.assertEqual(self.proc.returncode, 0, self.proc.stderr)
        self.assertEqual(self.proc.stderr, "")
        self.out = self.proc.stdout

    def test_counts_and_unmatched(self):
        eclipses = section(self.out, "Eclipses")
        self.assertEqual(table_row(eclipses, "solar"), ["7", "6", "1", "1", "1"])
        self.assertEqual(table_row(eclipses, "lunar"), ["7", "6", "1", "1", "0"])
        self.assertIn("- solar, in 5MCSE but not in the canon: 1; 5MCSE magnitude 0.0040, "
                      "|γ| 1.5600", eclipses)
        self.assertIn("- lunar, in the canon but not in 5MCLE: 1; canon magnitude 0.007, "
                      "|γ| 1.560", eclipses)
        self.assertIn("Lunation numbers agree in all 12 pairs.", eclipses)
        self.assertIn("Eclipse Predictions by Fred Espenak, NASA's GSFC", self.out)

    def test_era_tables(self):
        times = section(self.out, "Time of greatest eclipse, canon − catalogue, minutes")
        solar, lunar = times.split("Lunar:")
        # eclipses, UT median, 95 %, max, TD median, 95 %, max, ΔT median, max
        self.assertEqual(table_row(solar, "1620–2004"),
                         ["3", "1.0", "2.0", "2.0", "0.9", "2.7", "2.7", "0.0", "-0.1", "0"])
        self.assertEqual(table_row(solar, "before 948")[:4], ["1", "30.0", "30.0", "30.0"])
        self.assertEqual(table_row(lunar, "all")[:4], ["6", "-0.5", "20.0", "-20.0"])

    def test_type_tables(self):
        types = section(self.out, "Types")
        solar, lunar = types.split("Lunar: canon")
        self.assertIn("the types agree for 5 of 6 pairs (83.3 %)", solar)
        self.assertEqual(table_row(solar, "T"), ["2", "·", "·", "·", "1", "·", "·"])
        self.assertEqual(table_row(solar, "none"), ["·", "·", "·", "·", "·", "1", "·"])
        self.assertEqual(table_row(lunar, "N"), ["1", "1", "·", "1"])

    def test_listing_every_unmatched_eclipse(self):
        proc = run_tool(SOLAR_CAT, LUNAR_CAT, "--canon-dir", FIXTURE, "--list-unmatched")
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertIn("  - `  302/04/28 Tu 17:06.0 1831481.284 102.7 -19760.5  1.56 0.007 "
                      "-1.003  12`", proc.stdout)
        self.assertIn("  - 5MCSE 00003 1207 TD 2162180.3096 Pe γ 1.5600 mag 0.0040",
                      proc.stdout)


class RefusalTest(unittest.TestCase):
    def tmpdir(self):
        d = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, d)
        return d

    def assert_refused(self, proc, fragment):
        self.assertEqual(proc.returncode, 1, proc.stdout)
        self.assertEqual(proc.stdout, "")
        lines = proc.stderr.splitlines()
        self.assertEqual(len(lines), 1, proc.stderr)
        self.assertTrue(lines[0].startswith("compare_canon: "), lines[0])
        self.assertIn(fragment, lines[0])

    def test_unknown_catalogue_columns(self):
        path = os.path.join(self.tmpdir(), "lecat.csv")
        with open(path, "w") as fh:
            fh.write("ut_date,ut,jd_ut,type,saros,gamma,pen_mag,umb_mag,sd_par,sd_tot\n"
                     "1701-02-22,23:30,2342390.4792,P,128,0.769,1.454,0.469,70,\n")
        self.assert_refused(run_tool(path, "--canon-dir", FIXTURE),
                            "lecat.csv: unknown catalogue columns")

    def test_canon_file_not_in_the_program_format(self):
        d = self.tmpdir()
        with open(os.path.join(FIXTURE, "eclsolar.txt"), "rb") as src:
            data = src.read().replace(b"\r\n", b"\n")
        with open(os.path.join(d, "eclsolar.txt"), "wb") as fh:
            fh.write(data)
        self.assert_refused(run_tool(SOLAR_CAT, "--canon-dir", d),
                            "eclsolar.txt:1: not a solar canon line")

    def test_bad_inputs(self):
        d = self.tmpdir()
        cases = [
            ((SOLAR_CAT, SOLAR_CAT, "--canon-dir", FIXTURE), "two solar catalogues"),
            ((d, "--canon-dir", FIXTURE), "holds neither nasa_solar_5mcse.csv"),
            ((os.path.join(d, "none.csv"), "--canon-dir", FIXTURE), "cannot read"),
            ((SOLAR_CAT, "--canon-dir", d), "cannot read"),
            ((SOLAR_CAT, "--vantaris", os.path.join(d, "vantaris")), "no vantaris at"),
            ((SOLAR_CAT, "--vantaris", "/bin/false", "--first", "2000", "--last", "2000"),
             "failed"),
        ]
        for args, fragment in cases:
            with self.subTest(fragment):
                self.assert_refused(run_tool(*args), fragment)

    def test_bad_years_are_usage_errors(self):
        for first, last in (("2001", "2000"), ("-2001", "0"), ("0", "4001")):
            with self.subTest(first=first, last=last):
                proc = run_tool(SOLAR_CAT, "--first", first, "--last", last)
                self.assertEqual(proc.returncode, 2)
                self.assertIn("-2000 <= FIRST <= LAST <= 4000", proc.stderr)


@unittest.skipUnless(os.path.isfile(VANTARIS), "vantaris is not built")
class RealProgramTest(unittest.TestCase):
    def test_every_line_of_a_full_run_is_read(self):
        with tempfile.TemporaryDirectory() as d:
            compare_canon.run_vantaris(compare_canon.Path(VANTARIS), -2000, 4000, d)
            for body, name in (("solar", "eclsolar.txt"), ("lunar", "ecllunar.txt")):
                with self.subTest(body=body):
                    path = os.path.join(d, name)
                    with open(path, "rb") as fh:
                        n_lines = fh.read().count(b"\r\n")
                    lines = ca.read_canon(path, body)
                    self.assertEqual(len(lines), n_lines - 1)   # the header
                    self.assertGreater(len(lines), 14000)
                    k = [c.lunation for c in lines]
                    self.assertEqual(k, sorted(set(k)))
                    self.assertEqual(lines[0].lunation, -48237.0 if body == "solar"
                                     else -48236.5)

    def test_the_tool_runs_the_program(self):
        # a relative path to the program, from the current directory, not the run's
        proc = subprocess.run(
            [sys.executable, TOOL, SOLAR_CAT, LUNAR_CAT, "--vantaris",
             os.path.relpath(VANTARIS, HERE), "--first", "2000", "--last", "2001"],
            capture_output=True, text=True, timeout=300, cwd=HERE)
        self.assertEqual(proc.returncode, 0, proc.stderr)
        eclipses = section(proc.stdout, "Eclipses")
        # 2000..2001 runs lunations 1236..1260: the fixture's eclipses of 2000 July 31 and
        # 2000 January 21 are matched; its lunar eclipse of 2001 December 30 (1261.5) lies
        # beyond the run and is left outside, not missed. The real canon has the other
        # eclipses of those years, which the fixture lacks.
        solar, lunar = table_row(eclipses, "solar"), table_row(eclipses, "lunar")
        self.assertEqual(solar, ["1", "1", "0", "4", "6"])
        self.assertEqual(lunar[:3], ["1", "1", "0"])
        self.assertEqual(lunar[4], "6")
        self.assertIn("vantaris run for the years 2000..2001", proc.stdout)
        times = section(proc.stdout, "Time of greatest eclipse, canon − catalogue, minutes")
        self.assertEqual([table_row(times, era)[0] for era in ("1620–2004", "all")], ["1", "1"])
        self.assertNotIn("| before 948", times)     # eras without eclipses are left out


class PlotTest(unittest.TestCase):
    def test_plot_or_a_clear_refusal(self):
        with tempfile.TemporaryDirectory() as d:
            png = os.path.join(d, "accuracy.png")
            proc = run_tool(SOLAR_CAT, LUNAR_CAT, "--canon-dir", FIXTURE, "--plot", png)
            try:
                import matplotlib  # noqa: F401
            except ImportError:
                self.assertEqual(proc.returncode, 1)
                self.assertEqual(proc.stdout, "")
                self.assertEqual(proc.stderr.splitlines(),
                                 ["compare_canon: --plot needs matplotlib (Debian: apt-get "
                                  "install python3-matplotlib, then run the tool with "
                                  "/usr/bin/python3)"])
                return
            self.assertEqual(proc.returncode, 0, proc.stderr)
            with open(png, "rb") as fh:
                self.assertEqual(fh.read(8), b"\x89PNG\r\n\x1a\n")


if __name__ == "__main__":
    unittest.main()

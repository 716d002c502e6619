#!/usr/bin/env python3
"""How far to trust the canon: vantaris against NASA's Five Millennium Canons.

Runs vantaris for a span of years in a temporary directory (or reads canon files that
already exist), pairs every canon line with a catalogue eclipse by the time of greatest
eclipse, and prints Markdown tables: counts, types, time differences per era of the ΔT
model, and the differences of γ, magnitudes and semidurations.

    tools/accuracy/compare_canon.py
    /usr/bin/python3 tools/accuracy/compare_canon.py --plot docs/accuracy.png

The catalogue extracts are read from anchors/ at the clone's root unless others are named.

Catalogue data: Eclipse Predictions by Fred Espenak, NASA's GSFC.
"""

import argparse
import os
import subprocess
import sys
import tempfile
from pathlib import Path
from typing import Dict, List, Optional, Sequence, Tuple

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import canon_accuracy as ca  # noqa: E402

PROG = "compare_canon"
ACKNOWLEDGEMENT = "Eclipse Predictions by Fred Espenak, NASA's GSFC"
CATALOGUE_FILES = {"solar": "nasa_solar_5mcse.csv", "lunar": "nasa_lunar_5mcle.csv"}
CATALOGUE_NAMES = {"solar": "5MCSE", "lunar": "5MCLE"}
CANON_FILES = {"solar": "eclsolar.txt", "lunar": "ecllunar.txt"}
REPO = Path(__file__).resolve().parents[2]
ANCHORS = REPO / "anchors"


class ToolError(Exception):
    """A failure reported as one line on stderr."""


# ---------------------------------------------------------------------------
# Inputs


def default_vantaris() -> Path:
    for preset in ("release", "dev"):
        exe = REPO / "build" / preset / "vantaris"
        if exe.is_file():
            return exe
    return REPO / "build" / "dev" / "vantaris"


def catalogue_paths(args: Sequence[str]) -> Dict[str, Tuple[str, List[ca.CatalogueEclipse]]]:
    """Read the catalogues named on the command line: files, or directories holding them."""
    found: Dict[str, Tuple[str, List[ca.CatalogueEclipse]]] = {}
    for arg in args:
        if os.path.isdir(arg):
            files = [os.path.join(arg, CATALOGUE_FILES[b]) for b in ("solar", "lunar")]
            files = [f for f in files if os.path.isfile(f)]
            if not files:
                raise ToolError(f"{arg}: holds neither {CATALOGUE_FILES['solar']} nor "
                                f"{CATALOGUE_FILES['lunar']}")
        else:
            files = [arg]
        for path in files:
            try:
                body, rows = ca.read_catalogue(path)
            except OSError as exc:
                raise ToolError(f"cannot read '{path}': {exc.strerror}") from None
            if body in found:
                raise ToolError(f"two {body} catalogues: '{found[body][0]}' and '{path}'")
            found[body] = (path, rows)
    return found


def run_vantaris(exe: Path, first: int, last: int, workdir: str) -> None:
    """Run the program in workdir with the answers first, last, headers yes."""
    exe = exe.absolute()   # it runs in workdir
    if not exe.is_file():
        raise ToolError(f"no vantaris at '{exe}'; build it (cmake --workflow --preset release) "
                        "or give --vantaris PATH")
    try:
        proc = subprocess.run([str(exe)], input=f"{first}\n{last}\ny\n", cwd=workdir,
                              capture_output=True, text=True, timeout=900)
    except (OSError, subprocess.TimeoutExpired) as exc:
        raise ToolError(f"cannot run '{exe}': {exc}") from None
    if proc.returncode != 0 or "Done." not in proc.stdout:
        why = proc.stderr.strip().splitlines()[-1:] or [f"exit status {proc.returncode}"]
        raise ToolError(f"'{exe}' failed: {why[0]}")


def read_canons(directory: str, bodies: Sequence[str]) -> Dict[str, List[ca.CanonLine]]:
    out = {}
    for body in bodies:
        path = os.path.join(directory, CANON_FILES[body])
        try:
            out[body] = ca.read_canon(path, body)
        except OSError as exc:
            raise ToolError(f"cannot read '{path}': {exc.strerror}") from None
    return out


# ---------------------------------------------------------------------------
# Report


def _f(value: float, decimals: int) -> str:
    if value != value:  # NaN: no values
        return "–"
    text = f"{value:.{decimals}f}"
    if text.lstrip("-").strip("0.") == "":
        text = text.lstrip("-")
    return text


def _table(header: Sequence[str], rows: Sequence[Sequence[str]]) -> List[str]:
    widths = [max(len(str(r[i])) for r in [header, *rows]) for i in range(len(header))]
    def line(cells):
        return "| " + " | ".join(str(c).rjust(w) if i else str(c).ljust(w)
                                 for i, (c, w) in enumerate(zip(cells, widths))) + " |"
    return [line(header), "|" + "|".join("-" * (w + 2) if i == 0 else "-" * (w + 1) + ":"
                                         for i, w in enumerate(widths)) + "|",
            *(line(r) for r in rows)]


def _range(values: Sequence[float], decimals: int) -> str:
    if not values:
        return "–"
    lo, hi = min(values), max(values)
    return _f(lo, decimals) if lo == hi else f"{_f(lo, decimals)}–{_f(hi, decimals)}"


def unmatched_lines(body: str, m: ca.Match, list_all: bool) -> List[str]:
    name = CATALOGUE_NAMES[body]
    out = []
    if m.missed:
        out.append(f"- {body}, in {name} but not in the canon: {len(m.missed)}; {name} magnitude "
                   f"{_range([e.magnitude for e in m.missed], 4)}, |γ| "
                   f"{_range([abs(e.gamma) for e in m.missed], 4)}")
        if list_all:
            out += [f"  - {name} {e.cat} {e.year} TD {e.jd_td:.4f} {e.type} γ {_f(e.gamma, 4)} "
                    f"mag {e.magnitude:.4f}" for e in m.missed]
    if m.spurious:
        partial = [c for c in m.spurious if c.magnitude is not None]
        others = sorted({c.kind for c in m.spurious if c.magnitude is None})
        text = (f"- {body}, in the canon but not in {name}: {len(m.spurious)}; canon "
                f"magnitude {_range([c.magnitude for c in partial], 3)}, |γ| "
                f"{_range([abs(c.gamma) for c in m.spurious], 3)}")
        if others:
            text += (f"; {len(m.spurious) - len(partial)} of them central or non-central "
                     f"({', '.join(others)}), with no magnitude in the canon")
        out.append(text)
        if list_all:
            out += [f"  - `{c.text}`" for c in m.spurious]
    return out


def report(results: Dict[str, ca.Match], span_text: str, sources: Dict[str, str],
           window: float, list_all: bool) -> str:
    out = ["# vantaris against NASA's Five Millennium Canons", "",
           f"Canon: {span_text}. Catalogues: "
           + ", ".join(f"{CATALOGUE_NAMES[b]} ({os.path.basename(sources[b])})" for b in results)
           + f". {ACKNOWLEDGEMENT}.", "",
           "## Eclipses", ""]
    out += _table(("", "in the catalogue span", "matched", "missed by the canon",
                   "canon only", "outside the span"),
                  [(b, m.catalogue_count, len(m.pairs), len(m.missed), len(m.spurious),
                    m.outside) for b, m in results.items()])
    out += [""]
    notes = []
    for b, m in results.items():
        notes += unmatched_lines(b, m, list_all)
    out += notes or ["Every eclipse is matched."]
    npairs = sum(len(m.pairs) for m in results.values())
    worst = max((abs(c.jde - e.jd_td) * ca.MINUTES_PER_DAY
                 for m in results.values() for c, e in m.pairs), default=0.0)
    bad_k = sum(len(m.lunation_disagreements) for m in results.values())
    out += ["", f"Pairs by TD within ±{window:g} d; the largest TD difference of a pair is "
            f"{worst:.1f} min. " + (f"Lunation numbers agree in all {npairs} pairs."
                                   if bad_k == 0 else
                                   f"Lunation numbers disagree in {bad_k} of {npairs} pairs.")]

    out += ["", "## Types", ""]
    for b, m in results.items():
        rows, cols, counts = ca.type_table(m)
        agree = sum(n for (r, c), n in counts.items() if ca.kinds_agree(r, c, b))
        out += [f"{b.capitalize()}: canon (rows) against {CATALOGUE_NAMES[b]} (columns); "
                f"the types agree for {agree} of {len(m.pairs)} pairs "
                f"({100.0 * agree / max(1, len(m.pairs)):.1f} %).", ""]
        out += _table((f"canon \\ {CATALOGUE_NAMES[b]}", *cols),
                      [(r, *(counts.get((r, c), 0) or "·" for c in cols)) for r in rows])
        out += [""]
    out += ["Solar: NASA's T+/- and A+/- are its non-central eclipses, the canon's t and a. "
            "Lunar: N penumbral, P partial, T total; the canon's type is told by the "
            "semidurations that its line has. none: no eclipse on that side.", ""]

    out += ["## Time of greatest eclipse, canon − catalogue, minutes", ""]
    for b, m in results.items():
        out += [f"{b.capitalize()}:", ""]
        rows = []
        for era, s, other_day in ca.era_table(m.pairs):
            u, t, d = s["ut"], s["td"], s["delta_t"]
            if u.n == 0 and era != "all":
                continue
            rows.append((era, u.n, _f(u.median, 1), _f(u.p95_abs, 1), _f(u.extreme, 1),
                         _f(t.median, 1), _f(t.p95_abs, 1), _f(t.extreme, 1),
                         _f(d.median, 1), _f(d.extreme, 1), other_day))
        out += _table(("ΔT era", "eclipses", "UT median", "UT 95 %", "UT max", "TD median",
                       "TD 95 %", "TD max", "ΔT median", "ΔT max", "other UT day"), rows)
        out += [""]
    out += ["median: of the signed differences; 95 %: 95 % of the eclipses are within ± this; "
            "max: the largest difference, with its sign. UT: the canon's date and time "
            "(0.1 min steps) against the catalogue's UT; TD: the canon's JDE column "
            "(0.001 d = 1.44 min steps) against the catalogue's TD; ΔT: the canon's ET-UT "
            "column against the catalogue's ΔT. UT difference = TD difference − ΔT difference. "
            "other UT day: eclipses that the canon dates on another UT day than the catalogue "
            "(greatest eclipse near midnight).",
            ""]

    out += ["## γ, magnitudes and semidurations, canon − catalogue", ""]
    rows = []
    for b, m in results.items():
        for label, s in ca.quantity_differences(m.pairs):
            dec = 1 if "semiduration" in label else 4
            rows.append((f"{b} {label}", s.n, _f(s.median, dec), _f(s.p95_abs, dec),
                         _f(s.extreme, dec)))
    out += _table(("quantity", "pairs", "median", "95 %", "max"), rows)
    out += ["", "The canon prints γ to 0.001 (solar) and 0.01 (lunar), magnitudes to 0.001 "
            "and semidurations to whole minutes; the catalogues give 0.0001 and 0.05 min."]
    return "\n".join(out) + "\n"


# ---------------------------------------------------------------------------
# Plot


def load_pyplot():
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        raise ToolError("--plot needs matplotlib (Debian: apt-get install python3-matplotlib, "
                        "then run the tool with /usr/bin/python3)") from None
    return plt


def plot(results: Dict[str, ca.Match], path: str, span_text: str) -> None:
    plt = load_pyplot()

    years: List[float] = []
    ut: List[float] = []
    td: List[float] = []
    for m in results.values():
        d = ca.time_differences(m.pairs)
        years += d["year"]
        ut += d["ut"]
        td += d["td"]

    fig, (whole, close) = plt.subplots(2, 1, sharex=True, figsize=(9.0, 5.2), dpi=100,
                                       gridspec_kw={"height_ratios": (1.0, 1.0)})
    lo, hi = min(years), max(years)
    for ax, ylim, ticks in ((whole, (-110, 20), (-100, -80, -60, -40, -20, 0, 20)),
                            (close, (-12, 12), (-10, -5, 0, 5, 10))):
        ax.scatter(years, td, s=1.2, c="#e08214", linewidths=0, label="dynamical time (JDE)")
        ax.scatter(years, ut, s=1.2, c="#2166ac", linewidths=0,
                   label="universal time (date and time)")
        ax.set_ylim(*ylim)
        ax.set_yticks(ticks)
        ax.axhline(0, color="black", lw=0.6)
        for edge in (948, 1620, 2004):
            ax.axvline(edge, color="grey", lw=0.8, ls=":")
        ax.grid(True, axis="y", color="#dddddd", lw=0.5)
        ax.set_ylabel("canon − NASA, min")
    whole.set_xlim(lo - 20, hi + 20)
    for x, text in ((lo + (948 - lo) / 2, "ΔT: ancient polynomial"), (1284, "medieval"),
                    (1812, "table"), (2004 + (hi - 2004) / 2, "extrapolated")):
        whole.text(x, 17, text, ha="center", va="top", fontsize=8, color="dimgrey")
    whole.set_title("Time of greatest eclipse, vantaris canon − NASA Five Millennium Canons "
                    "(whole range)", fontsize=10)
    close.set_title("close-up, ±12 minutes", fontsize=9)
    close.set_xlabel("year")
    whole.legend(loc="lower right", fontsize=8, markerscale=5, framealpha=0.9)
    fig.text(0.01, 0.01, f"{span_text}; solar and lunar eclipses. "
             f"Reference: {ACKNOWLEDGEMENT}.", fontsize=7, color="dimgrey")
    fig.tight_layout(rect=(0, 0.03, 1, 1))
    try:
        _save_small_png(fig, path)
    except OSError as exc:
        raise ToolError(f"cannot write '{path}': {exc.strerror}") from None
    finally:
        plt.close(fig)


def _save_small_png(fig, path: str) -> None:
    """A palette PNG: the plot has few colours, and this keeps the file small."""
    import io
    buf = io.BytesIO()
    fig.savefig(buf, format="png", dpi=100)
    try:
        from PIL import Image
    except ImportError:
        with open(path, "wb") as fh:
            fh.write(buf.getvalue())
        return
    buf.seek(0)
    with Image.open(buf) as img:
        img.convert("RGB").quantize(colors=32, dither=Image.Dither.NONE).save(
            path, optimize=True)


# ---------------------------------------------------------------------------


def parse_args(argv: Optional[Sequence[str]]) -> argparse.Namespace:
    p = argparse.ArgumentParser(
        prog=PROG, description="Compare the vantaris canon with NASA's Five Millennium "
        "Canons of solar and lunar eclipses (" + ACKNOWLEDGEMENT + ").",
        epilog="Catalogue files: CSV, one header line, one eclipse a row, with exactly "
        "these columns. Solar (5MCSE): " + ", ".join(ca.SOLAR_CATALOGUE_COLUMNS) + ". Lunar "
        "(5MCLE): " + ", ".join(ca.LUNAR_CATALOGUE_COLUMNS) + ". jd_td and jd_ut are Julian "
        "days (TD, UT), delta_t seconds, k the canon's lunation value (k, or k + 0.5 for a "
        "lunar eclipse), sd_* semidurations in minutes (empty when the phase is missing).")
    p.add_argument("catalogues", nargs="*", metavar="CATALOGUE", default=[str(ANCHORS)],
                   help="the 5MCSE/5MCLE extract CSVs, or a directory holding "
                   f"{CATALOGUE_FILES['solar']} and {CATALOGUE_FILES['lunar']} "
                   "(default: anchors/ of the clone)")
    p.add_argument("--vantaris", type=Path, default=None,
                   help="the program to run (default: build/release/vantaris, else "
                   "build/dev/vantaris)")
    p.add_argument("--canon-dir", default=None,
                   help="read eclsolar.txt and ecllunar.txt from here instead of running "
                   "vantaris; --first/--last must be the years they were made for")
    p.add_argument("--first", type=int, default=-1999, help="first year (default -1999)")
    p.add_argument("--last", type=int, default=3000, help="last year (default 3000)")
    p.add_argument("--window", type=float, default=0.5,
                   help="largest TD difference of a pair, days (default 0.5)")
    p.add_argument("--plot", default=None, metavar="PNG",
                   help="draw the UT and TD differences against the year (needs matplotlib)")
    p.add_argument("--list-unmatched", action="store_true",
                   help="list every eclipse found on one side only")
    args = p.parse_args(argv)
    if not (-2000 <= args.first <= args.last <= 4000):
        p.error("the years must satisfy -2000 <= FIRST <= LAST <= 4000")
    if not 0.0 < args.window < 14.0:
        p.error("--window must lie between 0 and 14 days")
    return args


def main(argv: Optional[Sequence[str]] = None) -> int:
    args = parse_args(argv)
    try:
        if args.plot:
            load_pyplot()
        catalogues = catalogue_paths(args.catalogues)
        bodies = [b for b in ("solar", "lunar") if b in catalogues]
        if args.canon_dir is not None:
            canons = read_canons(args.canon_dir, bodies)
            span_text = f"{args.canon_dir}, years {args.first}..{args.last}"
        else:
            exe = args.vantaris or default_vantaris()
            with tempfile.TemporaryDirectory(prefix="vantaris-accuracy-") as tmp:
                run_vantaris(exe, args.first, args.last, tmp)
                canons = read_canons(tmp, bodies)
            span_text = f"vantaris run for the years {args.first}..{args.last}"
        results = {}
        for body in bodies:
            rows = catalogues[body][1]
            span = ca.run_span(args.first, args.last, rows)
            results[body] = ca.match_eclipses(canons[body], rows, span, args.window)
        sys.stdout.write(report(results, span_text, {b: catalogues[b][0] for b in bodies},
                                args.window, args.list_unmatched))
        if args.plot:
            plot(results, args.plot, span_text)
    except (ToolError, ca.CanonFormatError, ca.CatalogueFormatError) as exc:
        print(f"{PROG}: {exc}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

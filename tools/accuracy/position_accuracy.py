#!/usr/bin/env python3
"""How far the canon's ground points of eclipses lie from the independent library's.

The canon's points come from tools/accuracy/canon_positions (built with the tools: the
point of greatest eclipse of every solar eclipse, the point with the Moon in the zenith
of every lunar one). The other side is astronomy-engine: the peak positions of its total
and annular eclipses in anchors/ae_eclipses_-2000_4000.csv, and for its partial solar
eclipses and its lunar eclipses the points that tools/accuracy/ae_ground_points.mjs
computed with it (tools/accuracy/ae_ground_points.csv). Each canon eclipse is paired with
the library's eclipse of its kind nearest in dynamical time, within half a day.

Prints the great-circle distance by era and kind (median, 95th percentile, max), the
median time between the two UTs of greatest eclipse, and (when it runs the program) the
distance with the canon's geometry fed the library's own instant, ΔT and γ; then the
canon's points beside NASA's published ones. Standard library only.

    python3 tools/accuracy/position_accuracy.py [--canon-positions PROGRAM | --positions CSV]
"""

import argparse
import bisect
import csv
import math
import os
import subprocess
import sys
from typing import Dict, List, NamedTuple, Optional, Sequence, Tuple

import canon_accuracy as ca

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

# Eras by year of the JDE; the library's Moon is trusted for 948-2500 only.
ERAS = ((-2000, 0), (0, 1000), (1000, 2500), (2500, 4001))
KINDS = ("central, γ within ±0.9", "near the limb and partial", "lunar")
CENTRAL_LIMIT = 0.9
WINDOW_DAYS = 0.5

# NASA's published points of greatest eclipse: date, TD of greatest eclipse as a JDE
# (for pairing), latitude, longitude.
NASA_POINTS = (
    ("2006-03-29", 2453823.9247, 23.17, 16.78),
    ("2017-08-21", 2457987.2685, 36.95, -87.6),
    ("2024-04-08", 2460409.2630, 25.3, -104.1),
)


class Point(NamedTuple):
    body: str             # "solar" or "lunar"
    jde: float            # days, dynamical time
    delta_t: float        # seconds
    gamma: float
    latitude: float       # degrees
    longitude: float
    arg_latitude: float = 0.0   # F, degrees (the canon's only)

    @property
    def ut(self) -> float:
        return self.jde - self.delta_t / 86400.0


def distance(lat1: float, lon1: float, lat2: float, lon2: float) -> float:
    """Great-circle distance in degrees (Vincenty's form, good from 0 to 180)."""
    p1, p2 = math.radians(lat1), math.radians(lat2)
    dl = math.radians(lon2 - lon1)
    across = math.hypot(math.cos(p2) * math.sin(dl),
                        math.cos(p1) * math.sin(p2) - math.sin(p1) * math.cos(p2) * math.cos(dl))
    along = math.sin(p1) * math.sin(p2) + math.cos(p1) * math.cos(p2) * math.cos(dl)
    return math.degrees(math.atan2(across, along))


year_of = ca.decimal_year


def read_canon(lines: Sequence[str]) -> List[Point]:
    return [Point(row["body"], float(row["jde"]), float(row["delta_t"]), float(row["gamma"]),
                  float(row["latitude"]), float(row["longitude"]), float(row["arg_latitude"]))
            for row in csv.DictReader(lines)]


def read_library(eclipses_csv: str, ground_points_csv: str) -> List[Point]:
    """The library's eclipses with a ground point each: its own for total and annular
    eclipses, the computed one for the others."""
    with open(ground_points_csv, newline="") as fh:
        computed = {(row["body"], row["jd_ut"]): (float(row["latitude"]), float(row["longitude"]))
                    for row in csv.DictReader(fh)}
    points = []
    with open(eclipses_csv, newline="") as fh:
        for row in csv.DictReader(fh):
            if row["lat"]:
                where = (float(row["lat"]), float(row["lon"]))
            else:
                where = computed.get((row["body"], row["jd_ut"]))
                if where is None:
                    raise ValueError(f"{ground_points_csv}: no point for the {row['body']} "
                                     f"eclipse at JD {row['jd_ut']} UT")
            points.append(Point(row["body"], float(row["jd_tt"]), float(row["delta_t"]),
                                float(row["gamma"]), *where))
    return points


def kind_of(point: Point) -> str:
    if point.body == "lunar":
        return KINDS[2]
    return KINDS[0] if abs(point.gamma) < CENTRAL_LIMIT else KINDS[1]


def pairs(canon: Sequence[Point], library: Sequence[Point]) -> List[Tuple[Point, Point]]:
    """Each canon eclipse with the library's of its body nearest in time, within the window."""
    out = []
    for body in ("solar", "lunar"):
        theirs = sorted((p for p in library if p.body == body), key=lambda p: p.jde)
        times = [p.jde for p in theirs]
        for ours in (p for p in canon if p.body == body):
            i = bisect.bisect_left(times, ours.jde)
            near = [theirs[j] for j in (i - 1, i) if 0 <= j < len(theirs)]
            best = min(near, key=lambda p: abs(p.jde - ours.jde), default=None)
            if best is not None and abs(best.jde - ours.jde) <= WINDOW_DAYS:
                out.append((ours, best))
    return out


def summary(values: Sequence[float]) -> Optional[Tuple[float, float, float]]:
    """Median, 95th percentile (nearest rank) and max."""
    if not values:
        return None
    v = sorted(values)
    return ca.median(v), ca.percentile(v, 95.0), v[-1]


def era_name(era: Tuple[int, int]) -> str:
    first, last = era
    return f"{first}–{min(last, 4000)}"


def table(matched: Sequence[Tuple[Point, Point]],
          alone: Optional[Sequence[Tuple[float, float]]] = None) -> List[str]:
    """By era and kind: the distance of the canon's points, how far apart the canon's UT
    of greatest eclipse and the library's are, and with alone (the points of the library's own instants and γ, one for
    each pair) the distance of those."""
    groups: Dict[Tuple[Tuple[int, int], str], List[Tuple[float, float, float]]] = {}
    for i, (ours, theirs) in enumerate(matched):
        year = year_of(ours.jde)
        era = next(e for e in ERAS if e[0] <= year < e[1])
        geometry = (distance(*alone[i], theirs.latitude, theirs.longitude)
                    if alone is not None else math.nan)
        groups.setdefault((era, kind_of(ours)), []).append(
            (distance(ours.latitude, ours.longitude, theirs.latitude, theirs.longitude),
             abs(ours.ut - theirs.ut) * 1440.0, geometry))
    lines = ["| years | kind | eclipses | median | 95 % | max | UT apart, median |"
             + (" geometry alone: median / 95 % / max |" if alone is not None else ""),
             "|---|---|--:|--:|--:|--:|--:|" + ("--:|" if alone is not None else "")]
    for era in ERAS:
        for kind in KINDS:
            group = groups.get((era, kind), [])
            stats = summary([g[0] for g in group])
            if not stats:
                continue
            time = summary([g[1] for g in group])[0]  # type: ignore[index]
            line = (f"| {era_name(era)} | {kind} | {len(group)} | "
                    + " | ".join(f"{s:.2f}°" for s in stats) + f" | {time:.1f} min |")
            if alone is not None:
                line += " " + " / ".join(f"{s:.2f}°" for s in summary([g[2] for g in group])) + " |"
            lines.append(line)
    return lines


def geometry_alone(matched: Sequence[Tuple[Point, Point]], program: str) -> List[Tuple[float, float]]:
    """The canon's method fed the library's instant, ΔT and γ (and the canon's F)."""
    given = "".join(f"{theirs.body},{theirs.jde!r},{theirs.delta_t!r},{theirs.gamma!r},"
                    f"{ours.arg_latitude!r}\n" for ours, theirs in matched)
    run = subprocess.run([program, "--given"], input=given, check=True, capture_output=True,
                         text=True)
    points = [tuple(float(v) for v in line.split(",")) for line in run.stdout.splitlines()]
    if len(points) != len(matched):
        raise ValueError(f"{program} --given: {len(points)} points for {len(matched)} instants")
    return points  # type: ignore[return-value]


def nasa_lines(canon: Sequence[Point]) -> List[str]:
    lines = ["| eclipse | NASA | canon | distance |", "|---|---|---|--:|"]
    for date, jde, lat, lon in NASA_POINTS:
        ours = min((p for p in canon if p.body == "solar"), key=lambda p: abs(p.jde - jde),
                   default=None)
        if ours is None or abs(ours.jde - jde) > WINDOW_DAYS:
            lines.append(f"| {date} | {lat:.2f}, {lon:.2f} | not among the positions | |")
            continue
        lines.append(f"| {date} | {lat:.2f}, {lon:.2f} | {ours.latitude:.2f}, "
                     f"{ours.longitude:.2f} | {distance(lat, lon, ours.latitude, ours.longitude):.2f}° |")
    return lines


def parse_args(argv: Optional[Sequence[str]]) -> argparse.Namespace:
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--canon-positions", default=os.path.join(ROOT, "build/dev/tools/canon_positions"),
                   help="the built canon_positions program (default: %(default)s)")
    p.add_argument("--positions", help="its output, made before, instead of running it")
    p.add_argument("--eclipses", default=os.path.join(ROOT, "anchors/ae_eclipses_-2000_4000.csv"))
    p.add_argument("--ground-points", default=os.path.join(HERE, "ae_ground_points.csv"))
    return p.parse_args(argv)


def main(argv: Optional[Sequence[str]] = None) -> int:
    args = parse_args(argv)
    try:
        if args.positions:
            with open(args.positions, newline="") as fh:
                canon = read_canon(fh.read().splitlines())
        else:
            run = subprocess.run([args.canon_positions], check=True, capture_output=True, text=True)
            canon = read_canon(run.stdout.splitlines())
        library = read_library(args.eclipses, args.ground_points)
    except (OSError, ValueError, KeyError, subprocess.CalledProcessError) as error:
        print(f"position_accuracy: {error}", file=sys.stderr)
        return 1
    matched = pairs(canon, library)
    try:
        alone = None if args.positions else geometry_alone(matched, args.canon_positions)
    except (OSError, ValueError, subprocess.CalledProcessError) as error:
        print(f"position_accuracy: {error}", file=sys.stderr)
        return 1
    print("Ground points, canon against astronomy-engine, great-circle distance:\n")
    print("\n".join(table(matched, alone)))
    print(f"\n{len(matched)} pairs of {len(canon)} canon eclipses.\n")
    print("Points of greatest eclipse, canon against NASA's published ones:\n")
    print("\n".join(nasa_lines(canon)))
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""The points of greatest eclipse of the total, annular and hybrid solar
eclipses of 2001-2100 on a longitude-latitude grid, coloured by type:
docs/central_eclipse_points.png.

    python examples/central_eclipse_points.py [out.png]

Needs the module vantaris (pip install --no-build-isolation .) and
matplotlib (Debian: python3-matplotlib). No coastlines: a graticule only,
nothing fetched."""

import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy  # noqa: E402

import vantaris  # noqa: E402

FIRST, LAST = 2001, 2100

# Label, colour and marker of each type, by the table's own letter.
KINDS = [
    ("T", "total", "#08306b", "o"),
    ("A", "annular", "#e6550d", "o"),
    ("H", "hybrid (annular-total)", "#6a51a3", "D"),
]


def main(out: str) -> None:
    solar = vantaris.solar_canon_table(FIRST, LAST)
    # The span follows lunation numbers: keep the dates of the century alone.
    solar = solar[(solar["year"] >= FIRST) & (solar["year"] <= LAST)]
    figure, axes = plt.subplots(figsize=(9.0, 5.0), dpi=100)
    for letter, label, colour, marker in KINDS:
        rows = solar[solar["type"] == letter]
        axes.scatter(rows["longitude"], rows["latitude"], s=14, color=colour, marker=marker,
                     edgecolors="white", linewidths=0.3, label=f"{label}: {len(rows)}", zorder=3)
    # Two eclipses many saw, for orientation.
    for year, month, day in [(2017, 8, 21), (2024, 4, 8)]:
        (row,) = solar[(solar["year"] == year) & (solar["month"] == month) & (solar["day"] == day)]
        axes.annotate(f"{year}-{month:02d}-{day:02d}", (row["longitude"], row["latitude"]),
                      xytext=(6, 4), textcoords="offset points", fontsize=7, zorder=4)
    axes.set_xlim(-180, 180)
    axes.set_ylim(-90, 90)
    axes.set_xticks(numpy.arange(-180, 181, 30))
    axes.set_yticks(numpy.arange(-90, 91, 30))
    axes.set_xticklabels([f"{abs(x)}°{'W' if x < 0 else 'E' if x > 0 else ''}"
                          for x in range(-180, 181, 30)], fontsize=8)
    axes.set_yticklabels([f"{abs(y)}°{'S' if y < 0 else 'N' if y > 0 else ''}"
                          for y in range(-90, 91, 30)], fontsize=8)
    axes.grid(True, color="#cccccc", linewidth=0.5)
    axes.axhline(0, color="#999999", linewidth=0.7)  # the equator
    for tropic in (23.44, -23.44):
        axes.axhline(tropic, color="#bbbbbb", linewidth=0.6, linestyle="--")
    axes.set_aspect("equal")
    axes.set_axisbelow(True)
    axes.set_title(f"Points of greatest eclipse, central solar eclipses {FIRST}–{LAST}",
                   fontsize=11, loc="left")
    axes.legend(loc="lower left", fontsize=8, framealpha=0.9)
    figure.tight_layout()
    figure.savefig(out, metadata={"Software": None})


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "docs/central_eclipse_points.png")

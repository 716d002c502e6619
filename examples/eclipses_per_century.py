"""The eclipses of each century of -2000..4000 by type, as two stacked bar
charts, solar above and lunar below: docs/eclipses_per_century.png.

    python examples/eclipses_per_century.py [out.png]

Needs the module vantaris (pip install --no-build-isolation .) and
matplotlib (Debian: python3-matplotlib)."""

import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy  # noqa: E402

import vantaris  # noqa: E402

CENTURIES = numpy.arange(vantaris.canon_first_year, vantaris.canon_last_year + 1, 100)

# Label, colour and the rows of each kind, by the table's own fields.
SOLAR = [
    ("total", "#08306b", lambda t: t["type"] == "T"),
    ("hybrid", "#6a51a3", lambda t: t["type"] == "H"),
    ("annular", "#e6550d", lambda t: t["type"] == "A"),
    ("not central", "#fdae6b", lambda t: (t["type"] == "t") | (t["type"] == "a")),
    ("partial", "#c6dbef", lambda t: t["type"] == "p"),
]
LUNAR = [
    ("total", "#67000d", lambda t: t["has_total_phase"]),
    ("partial", "#ef3b2c", lambda t: t["has_partial_phase"] & ~t["has_total_phase"]),
    ("penumbral", "#fcbba1", lambda t: ~t["has_partial_phase"]),
]


def per_century(table):
    """The number of rows in each century; the first eclipse, of -2001
    December 28, counts with the first, and the year 4000 with the last."""
    years = numpy.clip(table["year"], CENTURIES[0], CENTURIES[-1])
    return numpy.histogram(years, bins=CENTURIES)[0]


def stack(axes, table, kinds, title):
    bottom = numpy.zeros(len(CENTURIES) - 1)
    for label, colour, rows in kinds:
        counts = per_century(table[rows(table)])
        axes.bar(CENTURIES[:-1], counts, width=100, align="edge", bottom=bottom, color=colour,
                 edgecolor="white", linewidth=0.3, label=label)
        bottom += counts
    axes.set_title(f"{title}: {len(table):,} in all", fontsize=10, loc="left")
    axes.set_ylabel("eclipses per century")
    axes.set_xlim(CENTURIES[0], CENTURIES[-1])
    axes.grid(True, axis="y", color="#dddddd", linewidth=0.5)
    axes.set_axisbelow(True)
    handles, labels = axes.get_legend_handles_labels()  # top of the stack first
    axes.legend(handles[::-1], labels[::-1], loc="upper left", bbox_to_anchor=(1.0, 1.0),
                fontsize=8, frameon=False)


def main(out: str) -> None:
    solar, lunar = vantaris.canon_table(vantaris.canon_first_year, vantaris.canon_last_year)
    figure, (top, below) = plt.subplots(2, 1, sharex=True, figsize=(9.0, 5.6), dpi=100)
    stack(top, solar, SOLAR, "Solar eclipses")
    stack(below, lunar, LUNAR, "Lunar eclipses")
    below.set_xlabel("century (astronomical years: 0 is 1 BC)")
    figure.suptitle("The vantaris canon, −2000..4000, by century and type", fontsize=11)
    figure.tight_layout()
    figure.savefig(out, metadata={"Software": None})


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "docs/eclipses_per_century.png")

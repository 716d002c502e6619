"""The Python module against the program over the full span, -2000 to
+4000, side by side in one run: a console run of the program as a process
(the answers from a file, the output to /dev/null, the canon files made new
in a temporary directory), and the canons through vantaris as lists and as
NumPy tables. The measures take turns, repetition by repetition, and the
medians are printed as a Markdown table with each against the console run.

    python bench/python_run.py [--program build/bench/vantaris] [--repetitions 31]

Run it with a Python that has vantaris installed (pip install
--no-build-isolation . in a virtual environment), pinned to one core for
steady figures: taskset -c 0 venv/bin/python bench/python_run.py."""

import argparse
import os
import threading
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import vantaris

FIRST, LAST = vantaris.canon_first_year, vantaris.canon_last_year


def console_run(program: str, directory: Path):
    """One console run of the full span with headers, the files made new."""
    for name in ("eclsolar.txt", "ecllunar.txt"):
        (directory / name).unlink(missing_ok=True)
    with open(directory / "answers", "rb") as answers:
        start = time.perf_counter()
        subprocess.run([program], stdin=answers, stdout=subprocess.DEVNULL, cwd=directory,
                       check=True)
        return time.perf_counter() - start


def timed(compute):
    start = time.perf_counter()
    compute()
    return time.perf_counter() - start


def count_visit():
    seen = [0]

    def count(_entry):
        seen[0] += 1

    vantaris.visit_canon(FIRST, LAST, count, count)


MEASURES = {
    "both canons as lists, one pass (`canon`)": lambda: vantaris.canon(FIRST, LAST),
    "`solar_canon`, then `lunar_canon`": lambda: (vantaris.solar_canon(FIRST, LAST),
                                                  vantaris.lunar_canon(FIRST, LAST)),
    "both canons as tables, one pass (`canon_table`)": lambda: vantaris.canon_table(FIRST, LAST),
    "`solar_canon_table` alone": lambda: vantaris.solar_canon_table(FIRST, LAST),
    "`next_solar_eclipse` from 2027 January 1, 1,000 times": lambda: [
        vantaris.next_solar_eclipse(2461406.5) for _ in range(1000)],
    "`solar_canon_table`, then `lunar_canon_table`": lambda: (
        vantaris.solar_canon_table(FIRST, LAST), vantaris.lunar_canon_table(FIRST, LAST)),
    "every entry's `line` as well (`canon`, then `e.line`)": lambda: [
        e.line for kind in vantaris.canon(FIRST, LAST) for e in kind],
    "`visit_canon`, a Python callable for each eclipse": count_visit,
}


def side_by_side(threads: int):
    """canon_table in each of a number of threads at once, the time until the last ends."""
    ready = threading.Barrier(threads + 1)

    def work():
        ready.wait()
        vantaris.canon_table(FIRST, LAST)

    running = [threading.Thread(target=work) for _ in range(threads)]
    for thread in running:
        thread.start()
    start = time.perf_counter()
    ready.wait()
    for thread in running:
        thread.join()
    return time.perf_counter() - start


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", default="build/bench/vantaris",
                        help="the program run as a process (default: %(default)s)")
    parser.add_argument("--repetitions", type=int, default=31,
                        help="timed runs of each measure (default: %(default)s)")
    parser.add_argument("--threads", type=int, default=4,
                        help="threads for canon_table side by side, where the process may use "
                        "as many cores (default: %(default)s)")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    if not os.access(program, os.X_OK):
        parser.error(f"no program at {program}: build it (cmake --workflow --preset bench)")

    console = "console run: the program as a process, the files made new"
    times = {console: [], **{name: [] for name in MEASURES}}
    with tempfile.TemporaryDirectory() as temporary:
        directory = Path(temporary)
        (directory / "answers").write_text(f"{FIRST}\n{LAST}\ny\n", encoding="ascii")
        for repetition in range(-1, args.repetitions):  # the first is a warm-up
            order = [console, *MEASURES]
            shift = max(repetition, 0) % len(order)  # each measure takes its turn first
            for name in order[shift:] + order[:shift]:
                took = console_run(program, directory) if name == console else timed(
                    MEASURES[name])
                if repetition >= 0:
                    times[name].append(took)

    if len(os.sched_getaffinity(0)) >= args.threads > 1:
        name = f"`canon_table` in {args.threads} threads at once, until the last ends"
        times[name] = [side_by_side(args.threads) for _ in range(args.repetitions)]
    medians = {name: statistics.median(runs) for name, runs in times.items()}
    print(f"vantaris {vantaris.__version__}, Python {sys.version.split()[0]}, "
          f"{args.repetitions} repetitions, medians")
    print()
    print("| Measure | Full span −2000..4000 | against the console run |")
    print("|---|---|---|")
    for name, median in medians.items():
        print(f"| {name} | {median * 1000:.1f} ms | {median / medians[console]:.2f} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())

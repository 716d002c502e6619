"""Memory that runs short: MemoryError, never a crash. Each case is a
process of its own under an address-space limit a little above what it
uses, asking for the full span again and again while keeping the results."""

import os
import subprocess
import sys
from pathlib import Path

import pytest

import vantaris

resource = pytest.importorskip("resource")

PROBE = r"""
import resource, sys
import vantaris
make = {"lists": lambda: vantaris.canon(-2000, 4000),
        "tables": lambda: vantaris.canon_table(-2000, 4000),
        "visit": lambda: vantaris.visit_canon(-2000, 4000, kept.append, kept.append)}[sys.argv[2]]
kept = []
with open("/proc/self/statm") as f:
    used = int(f.read().split()[0]) * resource.getpagesize()
resource.setrlimit(resource.RLIMIT_AS, (used + int(sys.argv[1]) * 2**20, resource.RLIM_INFINITY))
errors = 0
for _ in range(40):
    try:
        kept.append(make())
    except MemoryError:
        errors += 1
        kept.clear()
print(errors)
"""


@pytest.mark.skipif(not Path("/proc/self/statm").exists(), reason="no /proc/self/statm")
@pytest.mark.parametrize("kind", ["lists", "tables", "visit"])
def test_memory_running_short_raises_memory_error(kind):
    package_dir = os.path.dirname(os.path.dirname(os.path.abspath(vantaris.__file__)))
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([package_dir] + sys.path))
    errors = 0
    for headroom_mib in (20, 40, 80):
        run = subprocess.run([sys.executable, "-c", PROBE, str(headroom_mib), kind], env=env,
                             capture_output=True, text=True, timeout=300, check=False)
        assert run.returncode == 0, f"{headroom_mib} MiB: status {run.returncode}: {run.stderr}"
        errors += int(run.stdout)
    assert errors > 0  # the limits were reached

"""What the tests of the Python module share: the tree's data, the full
span computed once, and the built program where there is one. The module
tested is the one Python imports: tools/check_python.sh installs it into a
virtual environment and runs these tests from outside the tree."""

import os
import subprocess
from pathlib import Path
from typing import Dict, List

import pytest

import vantaris

ROOT = Path(__file__).resolve().parents[2]
FIRST, LAST = vantaris.canon_first_year, vantaris.canon_last_year


def canon_file(header: str, entries: List) -> bytes:
    """A canon file as the program writes it: the header, then every line, each with CR LF."""
    return "".join(line + "\r\n" for line in [header] + [e.line for e in entries]).encode("ascii")


@pytest.fixture(scope="session")
def full_span() -> vantaris.eclipse_canon:
    return vantaris.canon(FIRST, LAST)


@pytest.fixture(scope="session")
def frozen_digests() -> Dict[str, str]:
    """SHA-256 of eclsolar.txt and ecllunar.txt for the full span with headers."""
    digests = {}
    for line in (ROOT / "tests/data/frozen_canon.sha256").read_text(encoding="ascii").splitlines():
        digest, name = line.split()
        digests[name] = digest
    return digests


@pytest.fixture(scope="session")
def console_files(tmp_path_factory) -> Dict[str, bytes]:
    """The files of a console run of the full span with headers: the program of
    VANTARIS_PROGRAM, or else of build/release or build/dev; skipped without one."""
    candidates = [os.environ.get("VANTARIS_PROGRAM", "")]
    candidates += [str(ROOT / "build" / preset / "vantaris") for preset in ("release", "dev", "bench")]
    program = next((c for c in candidates if c and os.access(c, os.X_OK)), None)
    if program is None:
        pytest.skip("no built program: set VANTARIS_PROGRAM or build the release preset")
    run_dir = tmp_path_factory.mktemp("console")
    subprocess.run([program], input=f"{FIRST}\n{LAST}\ny\n".encode(), cwd=run_dir,
                   stdout=subprocess.DEVNULL, check=True)
    return {name: (run_dir / name).read_bytes() for name in ("eclsolar.txt", "ecllunar.txt")}

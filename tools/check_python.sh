#!/usr/bin/env bash
# Builds the Python module as its users get it and uses it as they would:
#
#   install    pip install --no-build-isolation . into a virtual environment
#              of Debian's /usr/bin/python3 with the system's site packages
#              (NumPy, pytest), then tests/python run from outside the tree
#              against the installed module, the console's files from
#              PROGRAM among them; its metadata requires NumPy
#   wheel      pip wheel . --no-build-isolation --no-deps: the package, its
#              stub and py.typed and the extension, nothing else
#   sdist      setup.py sdist: the sources the module is built from and its
#              tests, no build tree and nothing built; a wheel built from the
#              unpacked sdist, installed in a second environment, requires
#              NumPy and passes the sdist's own tests
#   checks     clang-format and clang-tidy (findings as errors) on the
#              module's C++, built with -Werror; the pictures' scripts and the
#              benchmark run once
#
# Exit status 1 and what went wrong when a case fails.
#
#   tools/check_python.sh [PROGRAM]   (default build/dev/vantaris)
set -euo pipefail
. "$(dirname "$0")/helpers.sh"
cd "$vantaris_source"
source=$PWD
program=$(realpath -m "${1:-build/dev/vantaris}")
python=/usr/bin/python3
root=$source/build/python-check
rm -rf "$root"
mkdir -p "$root"

# expect_members CASE LISTING WANTED...: the archive's members (LISTING, one
# per line) are exactly the extended regular expressions WANTED, one each.
expect_members() {
  local case=$1 listing=$2 pattern
  shift 2
  pattern="^($(IFS='|'; echo "$*"))\$"
  if grep -Evx "$pattern" "$listing"; then
    echo "$case: FAILED: members beyond those wanted (above)"
    exit 1
  fi
  for wanted in "$@"; do
    grep -Eqx "$wanted" "$listing" || { echo "$case: FAILED: no member $wanted"; exit 1; }
  done
  echo "$case: $(wc -l <"$listing") members, as wanted"
}

# expect_numpy CASE PYTHON: the installed module's metadata requires NumPy, as
# pyproject.toml does (the Debian package's is checked by check_debian_source.sh).
expect_numpy() {
  local requires
  requires=$("$2" -c 'import importlib.metadata as m; print(",".join(m.requires("vantaris") or []))' | tr -d " ()")
  [ "$requires" = "numpy>=1.20" ] || { echo "$1: FAILED: the metadata requires \"$requires\", not numpy>=1.20"; exit 1; }
  echo "$1: the metadata requires $requires"
}

# install: the module from the clone's root, and the suite against it.
venv=$root/venv
quiet "$root/venv.log" "$python" -m venv --system-site-packages "$venv"
quiet "$root/install.log" "$venv/bin/pip" install --no-build-isolation .
cd "$root"
installed=$("$venv/bin/python" -c 'import vantaris; print(vantaris.__file__)')
case $installed in
  "$venv"/*) echo "install: vantaris $("$venv/bin/python" -c 'import vantaris; print(vantaris.__version__)') in $installed" ;;
  *) echo "install: FAILED: vantaris imported from $installed, not the environment"; exit 1 ;;
esac
expect_numpy install "$venv/bin/python"
VANTARIS_PROGRAM=$program "$venv/bin/python" -m pytest -q -p no:cacheprovider "$source/tests/python"
cd "$source"

# wheel: what pip wheel makes.
quiet "$root/wheel.log" "$venv/bin/pip" wheel . --no-build-isolation --no-deps -w "$root/wheel"
wheel=$(echo "$root"/wheel/vantaris-*.whl)
"$python" -m zipfile -l "$wheel" | awk 'NR > 1 { print $1 }' >"$root/wheel.txt"
expect_members wheel "$root/wheel.txt" 'vantaris/__init__\.py' 'vantaris/_vantaris\.pyi' \
  'vantaris/py\.typed' 'vantaris/_vantaris\.cpython-[0-9]+-[^/]*\.so' \
  'vantaris-[0-9.]+\.dist-info/(LICENSE|METADATA|WHEEL|top_level\.txt|RECORD)'

# sdist: the sources and tests, built and tested from the unpacked archive.
quiet "$root/sdist.log" "$venv/bin/python" setup.py -q sdist -d "$root/sdist"
sdist=$(echo "$root"/sdist/vantaris-*.tar.gz)
tar -tzf "$sdist" | sed 's|^[^/]*/||; /^$/d; /\/$/d' >"$root/sdist.txt"
expect_members sdist "$root/sdist.txt" 'CMakeLists\.txt' 'LICENSE' 'README\.md' 'MANIFEST\.in' \
  'PKG-INFO' 'setup\.(py|cfg)' 'pyproject\.toml' 'docs/python\.md' \
  'cmake/[^/]+\.(cmake|in)' 'cmake/toolchains/[^/]+\.cmake' 'include/vantaris/canon\.hpp' \
  '(api|timescale|lunar|text|canon|files|host|program|geography)/[^/]+\.(cpp|hpp|map)' \
  'python/CMakeLists\.txt' 'python/module\.cpp' 'python/vantaris/(__init__\.py|_vantaris\.pyi|py\.typed)' \
  'python/vantaris\.egg-info/[A-Za-z_.-]+' 'tests/python/[a-z_]+\.py' \
  'tests/data/(frozen_(canon|points)\.sha256|span_1999_2001/ecl(solar|lunar)\.txt)'
mkdir -p "$root/unpacked"
tar -xzf "$sdist" -C "$root/unpacked"
unpacked=$(echo "$root"/unpacked/vantaris-*)
quiet "$root/sdist-wheel.log" "$venv/bin/pip" wheel "$unpacked" --no-build-isolation --no-deps \
  -w "$root/sdist-wheel"
quiet "$root/venv2.log" "$python" -m venv --system-site-packages "$root/venv2"
quiet "$root/install2.log" "$root/venv2/bin/pip" install --no-deps "$root"/sdist-wheel/vantaris-*.whl
cd "$root"
expect_numpy sdist "$root/venv2/bin/python"
VANTARIS_PROGRAM=$program "$root/venv2/bin/python" -m pytest -q -p no:cacheprovider "$unpacked/tests/python"
echo "sdist: a wheel built from it passes its tests"
cd "$source"

# checks: the C++ formatted and clang-tidy clean, the scripts run.
clang-format --dry-run --Werror python/*.cpp
quiet "$root/tidy.log" cmake -S python -B "$root/tidy" -DCMAKE_BUILD_TYPE=Release \
  -DPython_EXECUTABLE="$python" -DVANTARIS_PYTHON_CLANG_TIDY=ON -DVANTARIS_WERROR=ON
quiet "$root/tidy-build.log" cmake --build "$root/tidy" --parallel "$(cores)"
echo "checks: python/module.cpp formatted, clang-tidy and -Werror clean"
quiet "$root/figure.log" "$venv/bin/python" examples/eclipses_per_century.py "$root/figure.png"
quiet "$root/points.log" "$venv/bin/python" examples/central_eclipse_points.py "$root/points.png"
quiet "$root/bench.log" "$venv/bin/python" bench/python_run.py --program "$program" --repetitions 1
echo "checks: examples/eclipses_per_century.py, central_eclipse_points.py and bench/python_run.py run"

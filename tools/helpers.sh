# Shell helpers of the check scripts and .ci/run, read with
#   . "$(dirname "$0")/helpers.sh"
# before the script changes directory. Defines status=0 and failures=0.

# The clone's root.
vantaris_source=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

status=0
failures=0
# fail [NAME] WHAT: one failed check, said as "NAME: FAILED: WHAT" (or WHAT
# alone); the script goes on and ends with status 1 (exit $status).
fail() {
  if [ $# -ge 2 ]; then
    echo "$1: FAILED: $2"
  else
    echo "$1"
  fi
  status=1
  failures=$((failures + 1))
}

# quiet LOG COMMAND...: runs COMMAND with its output in LOG, shown when it
# fails, and then stops the script.
quiet() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 || { cat "$log" >&2; echo "failed: $*" >&2; exit 1; }
}

# cores: as many parallel jobs as this machine has cores (for make, ctest and
# dpkg-buildpackage alike).
cores() {
  nproc
}

# project_version: the version of project() in CMakeLists.txt.
project_version() {
  sed -n 's/^project(vantaris VERSION \([0-9.]*\) .*/\1/p' "$vantaris_source/CMakeLists.txt"
}

# default_check_maintainer: exports DEBFULLNAME and DEBEMAIL naming this check
# as the packages' maintainer, unless the builder gave theirs.
default_check_maintainer() {
  if [ -z "${DEBEMAIL:-}" ] || { [ -z "${DEBFULLNAME:-}" ] && [[ $DEBEMAIL != *'<'*'>' ]]; }; then
    export DEBFULLNAME="vantaris package check" DEBEMAIL="package-check@vantaris.invalid"
  fi
}

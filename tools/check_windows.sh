#!/usr/bin/env bash
# Builds vantaris for 64-bit Windows (cmake --workflow --preset windows:
# MinGW-w64, linked statically) and runs vantaris.exe under wine64:
#
#   full span      -2000..4000 with header lines: both files have the frozen
#                  SHA-256 of tests/data/frozen_canon.sha256
#   dialogue       1999..2001 after two refused answers, one ending in CR LF:
#                  standard output as the Linux build's once CR LF is turned
#                  into LF, the files as tests/data/span_1999_2001
#   end of input   at each question: the one-line message, status 1, no file
#   replacement    an earlier canon is replaced by a whole new one with no
#                  temporary left; it stays as it was when ecllunar.txt cannot
#                  be created; a replaced file keeps its hidden and system
#                  attributes (set and read with wine's attrib)
#   Ctrl-C         midway and at a question (SIGINT, which wine hands to the
#                  program as CTRL_C_EVENT): status 58, the low byte of
#                  STATUS_CONTROL_C_EXIT; the earlier canon stays, no temporary
#   no handle      started without a standard input, or output, by
#                  tools/windows/run_without_handles.cpp: the EBADF messages
#
# Exit status 1 and what differed when a check fails.
#
#   tools/check_windows.sh
#
# Needs g++-mingw-w64-x86-64-posix, wine64 and python3 (Debian). The wine
# prefix lives in build/wine, apart from $HOME; its first start makes it
# (some 5 s and 700 MB). The Linux build compared with is build/release.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

wine=/usr/lib/wine/wine64
export WINEPREFIX=$root/build/wine WINEDEBUG=-all
# No Mono or Gecko: a console program needs neither, and there is nothing to
# fetch them from. No display: nothing is shown.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

cmake --workflow --preset windows >build/windows.log 2>&1 || { cat build/windows.log; exit 1; }
cmake --workflow --preset release >build/release.log 2>&1 || { cat build/release.log; exit 1; }
exe=$root/build/windows/vantaris.exe
linux=$root/build/release/vantaris
data=$root/tests/data/span_1999_2001
work=$root/build/windows-check
rm -rf "$work" && mkdir -p "$work"
x86_64-w64-mingw32-g++-posix -std=c++20 -municode -static -O2 -Wall -Wextra -Wpedantic \
  -Wconversion -Wshadow tools/windows/run_without_handles.cpp -o "$work/run_without_handles.exe"

mkdir -p "$WINEPREFIX"
"$wine" cmd /c exit >build/wine.log 2>&1 || { cat build/wine.log; exit 1; }
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT

# fail NAME WHAT: one failed check. passed TEXT: says TEXT when no check failed
# since the last passed.
failures=0
counted=0
fail() {
  echo "$1: FAILED: $2"
  failures=$((failures + 1))
}
passed() {
  [ $failures -ne $counted ] || echo "$1"
  counted=$failures
}

# run DIR INPUT [RUNNER...]: runs vantaris.exe in a new or existing DIR under
# $work with INPUT (printf %b) as standard input; its output, error and status in
# DIR.out, DIR.err and $ran.
ran=0
run() {
  local dir=$work/$1 input=$2
  shift 2
  mkdir -p "$dir"
  ran=0
  (cd "$dir" && printf %b "$input" | "$wine" "$@" "$exe" >"$dir.out" 2>"$dir.err") || ran=$?
}

# expect_names NAME DIR NAMES: DIR holds exactly NAMES (sorted, hidden ones included).
expect_names() {
  local names
  names=$(cd "$2" && ls -A | tr '\n' ' ')
  [ "$names" = "$3" ] || fail "$1" "the directory holds \"$names\", not \"$3\""
}

# expect_error NAME STATUS MESSAGE: the last run ended with STATUS and MESSAGE
# on standard error.
expect_error() {
  local dir=$work/$1
  [ "$ran" -eq "$2" ] || fail "$1" "status $ran, not $2"
  [ "$(tr -d '\r' <"$dir.err")" = "$3" ] || fail "$1" "standard error \"$(cat "$dir.err")\", not \"$3\""
}

# expect_canon NAME DIR: DIR's canon files are those of tests/data/span_1999_2001.
expect_canon() {
  local file
  for file in eclsolar.txt ecllunar.txt; do
    cmp -s "$2/$file" "$data/$file" || fail "$1" "$file differs from tests/data/span_1999_2001"
  done
}

# The full span.
start=$SECONDS
run full '-2000\n4000\ny\n'
[ "$ran" -eq 0 ] || fail "full span" "status $ran: $(cat "$work/full.err")"
(cd "$work/full" && sha256sum --check --quiet --strict "$root/tests/data/frozen_canon.sha256") ||
  fail "full span" "SHA-256 differs from tests/data/frozen_canon.sha256"
passed "full span: $(cd "$work/full" && sha256sum eclsolar.txt ecllunar.txt | tr '\n' ' ')"

# The dialogue, against the Linux build.
answers='5000\n1999\r\n1998\n2001\ny\n'
run dialogue "$answers"
mkdir -p "$work/linux"
(cd "$work/linux" && printf %b "$answers" | "$linux" >"$work/linux.out")
[ "$ran" -eq 0 ] || fail dialogue "status $ran: $(cat "$work/dialogue.err")"
grep -q $'\r$' "$work/dialogue.out" || fail dialogue "no CR LF on the console"
sed 's/\r$//' "$work/dialogue.out" | cmp -s - "$work/linux.out" ||
  fail dialogue "standard output differs from the Linux build's: $(sed 's/\r$//' "$work/dialogue.out" | diff - "$work/linux.out" | head -n 5)"
expect_canon dialogue "$work/dialogue"
passed "dialogue: standard output as on Linux apart from line ends, files as tests/data"

# End of input at each question.
for case in 'first year:' 'last year:1999\n' 'header choice:1999\n2001\n'; do
  question=${case%%:*}
  name=end-${question// /-}
  run "$name" "${case#*:}"
  expect_error "$name" 1 "vantaris: standard input ended before the $question was given"
  expect_names "$name" "$work/$name" ""
done
passed "end of input: the message at each question, status 1, no file"

# Replacement: an earlier canon (2000 without headers) replaced by 1999..2001.
run replaced '2000\n2000\nn\n'
run replaced '1999\n2001\ny\n'
[ "$ran" -eq 0 ] || fail replaced "status $ran: $(cat "$work/replaced.err")"
expect_canon replaced "$work/replaced"
expect_names replaced "$work/replaced" "ecllunar.txt eclsolar.txt "
# A failure keeps it.
mkdir -p "$work/kept" && cp "$data"/eclsolar.txt "$work/kept/" && mkdir "$work/kept/ecllunar.txt"
run kept '2000\n2000\nn\n'
expect_error kept 1 "vantaris: cannot create ecllunar.txt: Is a directory"
cmp -s "$work/kept/eclsolar.txt" "$data/eclsolar.txt" || fail kept "eclsolar.txt changed"
expect_names kept "$work/kept" "ecllunar.txt eclsolar.txt "
passed "replacement: replaced whole, kept on failure, no temporary left"
# Attributes: wine keeps them in an extended attribute, where the file system allows.
mkdir -p "$work/attributes" && cp "$data"/eclsolar.txt "$work/attributes/"
attributes() { (cd "$work/attributes" && "$wine" attrib "$1" | tr -d '\r' | cut -c1-12 | tr -d ' '); }
(cd "$work/attributes" && "$wine" attrib +H eclsolar.txt && "$wine" attrib +S eclsolar.txt)
if [ "$(attributes eclsolar.txt)" != ASH ]; then
  echo "attributes: skipped, wine cannot set them here (attrib shows \"$(attributes eclsolar.txt)\")"
else
  run attributes '2000\n2000\nn\n'
  [ "$ran" -eq 0 ] || fail attributes "status $ran: $(cat "$work/attributes.err")"
  [ "$(attributes eclsolar.txt)" = ASH ] || fail attributes "eclsolar.txt now \"$(attributes eclsolar.txt)\", not ASH"
  [ "$(attributes ecllunar.txt)" = A ] || fail attributes "the new ecllunar.txt is \"$(attributes ecllunar.txt)\", not A"
  passed "attributes: a replaced file keeps hidden and system, a new one has archive only"
fi

# Ctrl-C midway: the run is held by a standard output of one page that is not
# read, signalled once both temporaries exist; and at the first question.
interrupt() {
  python3 - "$wine" "$exe" "$@" <<'EOF'
import fcntl, os, signal, subprocess, sys, time
wine, exe, where = sys.argv[1:4]
def temporaries():
    return [name for name in os.listdir(".") if name.startswith(".ecl")]
if where == "midway":
    read_end, write_end = os.pipe()
    fcntl.fcntl(write_end, 1031, 4096)  # F_SETPIPE_SZ: one page
    child = subprocess.Popen([wine, exe], stdin=subprocess.PIPE, stdout=write_end)
    os.close(write_end)
    child.stdin.write(b"-2000\n4000\ny\n")
    child.stdin.close()
    ready = lambda: len(temporaries()) == 2
else:
    out = open("question.out", "wb+")
    child = subprocess.Popen([wine, exe], stdin=subprocess.PIPE, stdout=out)
    ready = lambda: b"First year" in open("question.out", "rb").read()
deadline = time.monotonic() + 30
while not ready() and time.monotonic() < deadline:
    time.sleep(0.02)
child.send_signal(signal.SIGINT)
try:
    print(child.wait(timeout=30))
except subprocess.TimeoutExpired:
    child.kill()
    print("no end")
EOF
}
mkdir -p "$work/ctrl-c" && cp "$data"/* "$work/ctrl-c/"
ended=$(cd "$work/ctrl-c" && interrupt midway)
[ "$ended" = 58 ] || fail "Ctrl-C midway" "status $ended, not 58"
expect_canon "Ctrl-C midway" "$work/ctrl-c"
expect_names "Ctrl-C midway" "$work/ctrl-c" "ecllunar.txt eclsolar.txt "
mkdir -p "$work/ctrl-c-question"
ended=$(cd "$work/ctrl-c-question" && interrupt question)
[ "$ended" = 58 ] || fail "Ctrl-C at a question" "status $ended, not 58"
expect_names "Ctrl-C at a question" "$work/ctrl-c-question" "question.out "
passed "Ctrl-C: midway and at a question, status 58, the earlier canon kept, no temporary"

# Standard handles missing: input fails to be read, output to be written.
run no-input '' "$work/run_without_handles.exe" 1
expect_error no-input 1 "vantaris: error reading standard input: Bad file descriptor"
expect_names no-input "$work/no-input" ""
run no-output '1999\n2001\ny\n' "$work/run_without_handles.exe" 2
expect_error no-output 1 "vantaris: error writing standard output: Bad file descriptor"
expect_canon no-output "$work/no-output"
passed "no handle: input and output fail with EBADF, the canon still whole"

[ $failures -eq 0 ] || exit 1
echo "windows: all checks passed, $((SECONDS - start)) s under wine"

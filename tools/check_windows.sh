#!/usr/bin/env bash
# Builds vantaris for 64-bit Windows (cmake --workflow --preset windows:
# MinGW-w64, linked statically) and runs vantaris.exe under wine64, after a
# plain MinGW-w64 build with CMake's default BUILD_TESTING and -Werror:
#
#   full span      -2000..4000 with header lines: both files have the frozen
#                  SHA-256 of tests/data/frozen_canon.sha256
#   dialogue       1999..2001 after two refused answers, one ending in CR LF:
#                  standard output as the Linux build's once CR LF is turned
#                  into LF, the files as tests/data/span_1999_2001
#   end of input   at each question: the one-line message, status 1, no file
#   replacement    an earlier canon is replaced by a whole new one with no
#                  hidden file left; it stays as it was when ecllunar.txt
#                  cannot be created (a directory, a read-only file); a
#                  replaced file keeps its hidden and system attributes (set
#                  and read with wine's attrib)
#   the pair       ecllunar.txt held open without sharing delete by
#                  tools/windows/hold_open.cpp, so that it cannot be replaced:
#                  the new eclsolar.txt is put back (or removed, where there
#                  was none), the message names ecllunar.txt, both earlier
#                  files are byte for byte as they were; the same when
#                  eclsolar.txt, the first, is held
#   names          two links to one file, or to one FIFO, are refused as the
#                  same file; two to /dev/null are not
#   Ctrl-C         midway and at a question (SIGINT, which wine hands to the
#                  program as CTRL_C_EVENT): status 58, the low byte of
#                  STATUS_CONTROL_C_EXIT; the earlier canon stays, no hidden file
#   killed         midway, by SIGKILL to the wine process and by taskkill /f:
#                  the earlier canon stays and no hidden file (each new file
#                  is deleted when closed until it is complete)
#   directory      renamed midway by cmd's ren: refused while the run holds
#                  it, and the run then ends whole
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
. "$(dirname "$0")/helpers.sh"
cd "$vantaris_source"
root=$PWD

wine=/usr/lib/wine/wine64
export WINEPREFIX=$root/build/wine WINEDEBUG=-all
# No Mono or Gecko: a console program needs neither, and there is nothing to
# fetch them from. No display: nothing is shown.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

# A plain MinGW-w64 tree first: CMake's default BUILD_TESTING, every target
# that builds for Windows, warnings as errors.
start=$SECONDS
rm -rf build/windows-plain
{ cmake -S . -B build/windows-plain --toolchain cmake/toolchains/x86_64-w64-mingw32.cmake -DVANTARIS_WERROR=ON &&
  cmake --build build/windows-plain -j "$(cores)"; } >build/windows-plain.log 2>&1 || { cat build/windows-plain.log; exit 1; }
echo "plain MinGW-w64 build: $(cd build/windows-plain && find . -name '*.exe' -newer CMakeCache.txt | sort | tr '\n' ' ')with BUILD_TESTING on, in $((SECONDS - start)) s"

cmake --workflow --preset windows >build/windows.log 2>&1 || { cat build/windows.log; exit 1; }
cmake --workflow --preset release >build/release.log 2>&1 || { cat build/release.log; exit 1; }
exe=$root/build/windows/vantaris.exe
linux=$root/build/release/vantaris
data=$root/tests/data/span_1999_2001
work=$root/build/windows-check
rm -rf "$work" && mkdir -p "$work"
for tool in run_without_handles hold_open; do
  x86_64-w64-mingw32-g++-posix -std=c++20 -municode -static -O2 -Wall -Wextra -Wpedantic \
    -Wconversion -Wshadow "tools/windows/$tool.cpp" -o "$work/$tool.exe"
done

mkdir -p "$WINEPREFIX"
"$wine" cmd /c exit >build/wine.log 2>&1 || { cat build/wine.log; exit 1; }
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT

# passed TEXT: says TEXT when no check failed (fail, tools/helpers.sh) since
# the last passed.
counted=0
passed() {
  [ $failures -ne $counted ] || echo "$1"
  counted=$failures
}

# run DIR INPUT [RUNNER...]: runs vantaris.exe in a new or existing DIR under
# $work with INPUT (printf %b) as standard input; its output, error and status in
# DIR.out, DIR.err and $ran (124 when it has not ended after two minutes).
ran=0
run() {
  local dir=$work/$1 input=$2
  shift 2
  mkdir -p "$dir"
  ran=0
  (cd "$dir" && printf %b "$input" | timeout 120 "$wine" "$@" "$exe" >"$dir.out" 2>"$dir.err") ||
    ran=$?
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

# expect_canon NAME DIR [FILE...]: DIR's canon files (or FILEs) are those of
# tests/data/span_1999_2001.
expect_canon() {
  local name=$1 dir=$2 file
  shift 2
  [ $# -gt 0 ] || set -- eclsolar.txt ecllunar.txt
  for file in "$@"; do
    cmp -s "$dir/$file" "$data/$file" || fail "$name" "$file differs from tests/data/span_1999_2001"
  done
}

# The full span.
# expect_full_span NAME DIR: DIR's canon files are the full span -2000..4000
# with header lines, by the frozen digests.
expect_full_span() {
  (cd "$2" && sha256sum --check --quiet --strict "$root/tests/data/frozen_canon.sha256") ||
    fail "$1" "SHA-256 differs from tests/data/frozen_canon.sha256"
}

start=$SECONDS
run full '-2000\n4000\ny\n'
[ "$ran" -eq 0 ] || fail "full span" "status $ran: $(cat "$work/full.err")"
expect_full_span "full span" "$work/full"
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
# A failure keeps it: a directory of the name, a read-only file.
mkdir -p "$work/kept" && cp "$data"/eclsolar.txt "$work/kept/" && mkdir "$work/kept/ecllunar.txt"
run kept '2000\n2000\nn\n'
expect_error kept 1 "vantaris: cannot create ecllunar.txt: Is a directory"
cmp -s "$work/kept/eclsolar.txt" "$data/eclsolar.txt" || fail kept "eclsolar.txt changed"
expect_names kept "$work/kept" "ecllunar.txt eclsolar.txt "
mkdir -p "$work/read-only" && cp "$data"/* "$work/read-only/"
(cd "$work/read-only" && "$wine" attrib +R ecllunar.txt)
run read-only '2000\n2000\nn\n'
expect_error read-only 1 "vantaris: cannot create ecllunar.txt: Permission denied"
expect_canon read-only "$work/read-only"
expect_names read-only "$work/read-only" "ecllunar.txt eclsolar.txt "
passed "replacement: replaced whole, kept on failure (a directory, a read-only file), no hidden file left"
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

# The pair: a file held open without sharing delete (by hold_open.exe, which
# then runs the program) can be opened and written but not replaced. With
# ecllunar.txt held, eclsolar.txt is replaced first, then put back (removed
# where there was none); with eclsolar.txt held, nothing is replaced. The
# earlier files are the very files they were (their inodes), not copies.
#
# pair NAME HELD EARLIER...: a run in pair-NAME, with the EARLIER files of
# tests/data there and HELD held.
pair() {
  local name=pair-$1 held=$2 file inodes
  shift 2
  mkdir -p "$work/$name"
  for file in "$@"; do cp "$data/$file" "$work/$name/"; done
  inodes=$(cd "$work/$name" && stat -c %i "$@")
  run "$name" '2000\n2000\nn\n' "$work/hold_open.exe" "$held"
  expect_error "$name" 1 "vantaris: cannot replace $held: Permission denied; the earlier canon is kept"
  expect_canon "$name" "$work/$name" "$@"
  expect_names "$name" "$work/$name" "$(printf '%s\n' "$@" | sort | tr '\n' ' ')"
  [ "$(cd "$work/$name" && stat -c %i "$@")" = "$inodes" ] || fail "$name" "an earlier file is a copy"
}
pair lunar ecllunar.txt eclsolar.txt ecllunar.txt
pair lunar-only ecllunar.txt ecllunar.txt
pair solar eclsolar.txt eclsolar.txt ecllunar.txt
passed "the pair: a held ecllunar.txt leaves both earlier files byte for byte (eclsolar.txt put back, or removed), a held eclsolar.txt too"

# Names: links are followed by the system, here wine's, to the file they lead to.
mkdir -p "$work/same-file" && cp "$data/eclsolar.txt" "$work/same-file/canon"
ln -s canon "$work/same-file/eclsolar.txt" && ln -s canon "$work/same-file/ecllunar.txt"
run same-file '2000\n2000\nn\n'
expect_error same-file 1 "vantaris: eclsolar.txt and ecllunar.txt are the same file"
cmp -s "$work/same-file/canon" "$data/eclsolar.txt" || fail same-file "the file both lead to changed"
expect_names same-file "$work/same-file" "canon ecllunar.txt eclsolar.txt "
mkdir -p "$work/same-fifo" && mkfifo "$work/same-fifo/fifo"
ln -s fifo "$work/same-fifo/eclsolar.txt" && ln -s fifo "$work/same-fifo/ecllunar.txt"
run same-fifo '2000\n2000\nn\n'
expect_error same-fifo 1 "vantaris: eclsolar.txt and ecllunar.txt are the same file"
expect_names same-fifo "$work/same-fifo" "ecllunar.txt eclsolar.txt fifo "
mkdir -p "$work/null"
ln -s /dev/null "$work/null/eclsolar.txt" && ln -s /dev/null "$work/null/ecllunar.txt"
run null '1999\n2001\ny\n'
expect_error null 0 ""
for file in eclsolar.txt ecllunar.txt; do
  [ -L "$work/null/$file" ] || fail null "the link $file to /dev/null was replaced"
done
passed "names: two links to one file or one FIFO refused as the same file, two to /dev/null written"

# interrupt WHERE HOW [DIR]: a run in the current directory, its new files
# made in DIR (default: there too). Midway, the run is held by a standard
# output of one page that is not read, and acted on once both new files
# exist: Ctrl-C (SIGINT), SIGKILL of the wine process, taskkill /f, or cmd's
# ren of DIR (after which standard output is read and the run let end). At a
# question: Ctrl-C once it is asked. Prints how the run ended: its status,
# after a kill once the wineserver has closed its files; "no end" when it
# hangs; and before it, for ren, "renamed" or "refused".
interrupt() {
  python3 - "$wine" "$exe" "$@" <<'EOF'
import fcntl, os, signal, subprocess, sys, threading, time
wine, exe, where, how = sys.argv[1:5]
directory = os.path.abspath(sys.argv[5] if len(sys.argv) > 5 else ".")
def hidden():
    return [name for name in os.listdir(directory) if name.startswith(".ecl")]
if where == "midway":
    read_end, write_end = os.pipe()
    fcntl.fcntl(write_end, 1031, 4096)  # F_SETPIPE_SZ: one page
    child = subprocess.Popen([wine, exe], stdin=subprocess.PIPE, stdout=write_end)
    os.close(write_end)
    child.stdin.write(b"-2000\n4000\ny\n")
    child.stdin.close()
    ready = lambda: len(hidden()) == 2
else:
    out = open("question.out", "wb+")
    child = subprocess.Popen([wine, exe], stdin=subprocess.PIPE, stdout=out)
    ready = lambda: b"First year" in open("question.out", "rb").read()
deadline = time.monotonic() + 30
while not ready() and time.monotonic() < deadline:
    time.sleep(0.02)
quiet = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
if how == "ctrl-c":
    child.send_signal(signal.SIGINT)
elif how == "kill":
    child.kill()
elif how == "taskkill":
    subprocess.run([wine, "taskkill", "/f", "/im", os.path.basename(exe)], **quiet)
elif how == "ren":
    subprocess.run([wine, "cmd", "/c", "ren", "Z:" + directory.replace("/", "\\"),
                    os.path.basename(directory) + "-renamed"], **quiet)
    print("refused" if os.path.isdir(directory) else "renamed")
    drain = lambda: all(iter(lambda: os.read(read_end, 65536), b""))
    threading.Thread(target=drain, daemon=True).start()
try:
    status = child.wait(timeout=300)
except subprocess.TimeoutExpired:
    child.kill()
    print("no end")
    sys.exit()
deadline = time.monotonic() + 10
while how in ("kill", "taskkill") and hidden() and time.monotonic() < deadline:
    time.sleep(0.05)
print(status)
EOF
}
mkdir -p "$work/ctrl-c" && cp "$data"/* "$work/ctrl-c/"
ended=$(cd "$work/ctrl-c" && interrupt midway ctrl-c)
[ "$ended" = 58 ] || fail "Ctrl-C midway" "status $ended, not 58"
expect_canon "Ctrl-C midway" "$work/ctrl-c"
expect_names "Ctrl-C midway" "$work/ctrl-c" "ecllunar.txt eclsolar.txt "
mkdir -p "$work/ctrl-c-question"
ended=$(cd "$work/ctrl-c-question" && interrupt question ctrl-c)
[ "$ended" = 58 ] || fail "Ctrl-C at a question" "status $ended, not 58"
expect_names "Ctrl-C at a question" "$work/ctrl-c-question" "question.out "
passed "Ctrl-C: midway and at a question, status 58, the earlier canon kept, no hidden file"

# Killed outright: nothing runs in the program, and its new files go because
# they are deleted when closed.
for how in kill taskkill; do
  mkdir -p "$work/$how" && cp "$data"/* "$work/$how/"
  ended=$(cd "$work/$how" && interrupt midway "$how")
  # Wine's taskkill /f ends a process with status 0; held by its output, the
  # run cannot have ended by itself, and the files say it did not.
  case $how:$ended in
    kill:-9 | taskkill:[0-9]*) ;;
    *) fail "killed ($how)" "ended with \"$ended\"" ;;
  esac
  expect_canon "killed ($how)" "$work/$how"
  expect_names "killed ($how)" "$work/$how" "ecllunar.txt eclsolar.txt "
done
passed "killed: by SIGKILL and by taskkill /f midway, the earlier canon kept, no hidden file"

# The directory where the links lead is held: a rename midway is refused,
# and the run ends whole. (The current directory is held by the system.)
mkdir -p "$work/directory/canon" && cp "$data"/* "$work/directory/canon/"
for file in eclsolar.txt ecllunar.txt; do ln -s "canon/$file" "$work/directory/$file"; done
ended=$(cd "$work/directory" && interrupt midway ren canon | tr '\n' ' ')
[ "$ended" = "refused 0 " ] || fail directory "ren and the run ended with \"$ended\", not \"refused 0 \""
expect_full_span directory "$work/directory/canon"
expect_names directory "$work/directory/canon" "ecllunar.txt eclsolar.txt "
for file in eclsolar.txt ecllunar.txt; do
  [ -L "$work/directory/$file" ] || fail directory "the link $file was replaced"
done
passed "directory: where the links lead, a rename midway refused, the run then whole"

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

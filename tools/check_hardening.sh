#!/usr/bin/env bash
# Checks that an ELF program is hardened as Debian builds its packages: a
# position-independent executable, relocations read-only after start-up
# (RELRO) with every symbol bound then (BIND_NOW), the stack protector, and
# the checked (_FORTIFY_SOURCE) variants of C library functions. Read from the
# program with readelf; where devscripts' hardening-check is installed, it
# must agree (control flow protection, which Debian 12 does not build with,
# left out). One line for what was found; exit status 1 and a line for each
# property missing.
#
#   tools/check_hardening.sh [--fortify=yes|no] PROGRAM
#
# --fortify=no: a build without optimisation, or sanitized, where
# _FORTIFY_SOURCE is not used.
set -euo pipefail

fortify=yes
case ${1:-} in
  --fortify=yes | --fortify=no) fortify=${1#--fortify=} && shift ;;
esac
if [ $# -ne 1 ]; then
  echo "usage: tools/check_hardening.sh [--fortify=yes|no] PROGRAM" >&2
  exit 2
fi
program=$1
header=$(readelf -hW -- "$program")
segments=$(readelf -lW -- "$program")
dynamic=$(readelf -dW -- "$program")
symbols=$(readelf --dyn-syms -W -- "$program")

status=0
found=()
# has PROPERTY CONDITION...: records PROPERTY as found when CONDITION succeeds.
has() {
  local property=$1
  shift
  if "$@"; then
    found+=("$property")
  else
    echo "$program: not hardened: no $property"
    status=1
  fi
}
has "PIE" grep -Eq 'Type: +DYN' <<<"$header"
has "PIE flag" grep -Eq 'FLAGS_1.*Flags:.* PIE' <<<"$dynamic"
has "RELRO" grep -q 'GNU_RELRO' <<<"$segments"
has "BIND_NOW" grep -Eq '\(FLAGS\).*BIND_NOW|FLAGS_1.*Flags:.* NOW' <<<"$dynamic"
has "stack protector" grep -q ' __stack_chk_fail@' <<<"$symbols"
if [ "$fortify" = yes ]; then
  checked=$(grep -Eo ' __[a-z0-9_]+_chk@' <<<"$symbols" | sed 's/^ //; s/@$//' | sort -u | tr '\n' ' ' || true)
  has "fortified function" test -n "$checked"
fi

if command -v hardening-check >/dev/null; then
  options=(--nocfprotection)
  [ "$fortify" = yes ] || options+=(--nofortify)
  if report=$(hardening-check "${options[@]}" -- "$program" 2>&1); then
    found+=("hardening-check agrees")
  else
    echo "$program: hardening-check ${options[*]} fails:"
    echo "$report"
    status=1
  fi
fi

line="$program: hardened: ${found[*]}"
[ "$fortify" = yes ] && line+=" (checked: ${checked% })"
[ $status -eq 0 ] && echo "$line"
exit $status

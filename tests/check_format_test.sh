#!/bin/bash
# Checks scripts/check-format on a small repository: a changed line that does
# not follow .clang-format fails the check and is shown; after --fix the
# check passes; lines the change did not touch are not judged. --all judges
# every tracked file whole and names the one that differs.
#
#   check_format_test.sh <source tree>
set -euo pipefail
tree="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
git init -q .
git config user.email test@example.invalid
git config user.name test
mkdir scripts
cp "$tree/.clang-format" .
cp "$tree/scripts/check-format" scripts/
# An old line far from the layout stays as it is: only changes are judged.
printf 'int  old (int a){return a;}\n\nint kept = 1;\n' > a.cpp
git add -A && git commit -qm base
printf 'int  old (int a){return a;}\n\nint changed(int a){return   a;}\n' > a.cpp
if out=$(scripts/check-format HEAD 2>&1); then
  echo "FAIL: a badly laid out change passed: $out"; exit 1
fi
grep -q 'int changed(int a) { return a; }' <<<"$out" || { echo "FAIL: the wanted layout is not shown: $out"; exit 1; }
grep -q '^-int  old' <<<"$out" && { echo "FAIL: an untouched line was judged: $out"; exit 1; }
scripts/check-format --fix HEAD
scripts/check-format HEAD >/dev/null || { echo "FAIL: the fixed change did not pass"; exit 1; }
grep -q '^int  old (int a){return a;}$' a.cpp || { echo "FAIL: --fix touched an unchanged line"; exit 1; }
# The whole-tree check names the one file far from the layout, and passes
# once --all --fix has laid it out.
git add -A && git commit -qm fixed
printf 'int  other (int a){return a;}\n' > b.cpp
git add b.cpp
if out=$(scripts/check-format --all 2>&1); then
  echo "FAIL: a badly laid out file passed the whole-tree check: $out"; exit 1
fi
grep -qx 'a.cpp' <<<"$out" || { echo "FAIL: a.cpp (its old line) was not named: $out"; exit 1; }
grep -qx 'b.cpp' <<<"$out" || { echo "FAIL: b.cpp was not named: $out"; exit 1; }
scripts/check-format --all --fix
scripts/check-format --all >/dev/null || { echo "FAIL: the tree laid out by --all --fix did not pass"; exit 1; }
echo "PASS"

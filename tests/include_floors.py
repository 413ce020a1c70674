#!/usr/bin/env python3
# The floors of the source tree: a folder includes only the folders on the
# floors below it and its own. Every #include "folder/File.h" of the
# program's sources (tests, benchmarks and fuzz targets excepted) is checked;
# an include that runs up, or sideways into another folder of the same
# floor, is reported with its file and line and fails the run.
#
#   include_floors.py <source tree>   check the tree
#   include_floors.py --self-test     check that planted faults are found
import os
import re
import sys
import tempfile

# Lowest first. The toolkit's folders call each other in both directions and
# form one floor.
FLOORS = [
    ["platform"],
    ["foundation"],
    ["datastore"],
    ["toolkit", "toolkit/cocoa", "toolkit/views", "toolkit/frame"],
    ["app/shell"],
    ["app/transactions"],
    ["app/planning"],
    ["net"],
    ["app/online"],
    ["services"],
    ["program"],
]
# Folders that stand on one floor together and so may include each other.
SHARED = {"toolkit", "toolkit/cocoa", "toolkit/views", "toolkit/frame"}
FOLDERS = {folder: level for level, floor in enumerate(FLOORS) for folder in floor}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(path):
    """The floor folder a path lies in ("app/shell/LX.h" -> "app/shell"), or None."""
    parts = path.split("/")
    for length in (2, 1):
        folder = "/".join(parts[:length])
        if len(parts) > length and folder in FOLDERS:
            return folder
    return None


def check(tree):
    """The includes that break the floors, as texts."""
    faults = []
    for top in sorted({floor.split("/")[0] for floor in FOLDERS}):
        for root, _, files in os.walk(os.path.join(tree, top)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(root, name)
                relative = os.path.relpath(path, tree).replace(os.sep, "/")
                own = folder_of(relative)
                if own is None:
                    continue  # not on a floor
                with open(path, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        target = folder_of(match.group(1)) if match else None
                        if target is None or target == own:
                            continue
                        up = FOLDERS[target] > FOLDERS[own]
                        sideways = FOLDERS[target] == FOLDERS[own] and not {own, target} <= SHARED
                        if up or sideways:
                            faults.append(f"{relative}:{number}: {own} includes {match.group(1)} "
                                          f"({'a higher floor' if up else 'the same floor'})")
    return faults


def self_test():
    """Plants an upward, a sideways and an allowed include; true when only the first two are found."""
    planted = {
        "datastore/LStore.h": '#include "toolkit/LWindow.h"\n',
        "app/transactions/LRules.cpp": '#include "app/planning/LBudgets.h"\n',
        "toolkit/frame/LBar.cpp": '#include "toolkit/cocoa/LView.h"\n#include "foundation/LString.h"\n',
        "program/main.cpp": '#include "app/online/LReport.h"\n#include "LBuildSettings.h"\n',
    }
    with tempfile.TemporaryDirectory() as tree:
        for path, text in planted.items():
            os.makedirs(os.path.join(tree, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(tree, path), "w", encoding="utf-8") as out:
                out.write(text)
        faults = check(tree)
    expected = ["app/transactions/LRules.cpp:1", "datastore/LStore.h:1"]
    found = sorted(fault.split(": ")[0] for fault in faults)
    if found != expected:
        print("self-test: expected faults at", expected, "but got", faults)
        return False
    return True


def main():
    if sys.argv[1:] == ["--self-test"]:
        return 0 if self_test() else 1
    if len(sys.argv) != 2:
        print("usage: include_floors.py <source tree> | --self-test")
        return 2
    faults = check(sys.argv[1])
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) break the floors:", " < ".join("/".join(f) for f in FLOORS))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

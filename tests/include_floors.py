#!/usr/bin/env python3
# The floors of the source tree: a folder includes only the folders on the
# floors below it and its own, and a folder's library links only the
# libraries of the floors below it. Every #include of the program's sources
# (tests, benchmarks and fuzz targets excepted) is resolved as the compiler
# resolves it ("folder/File.h" from the top of the tree, "../folder/File.h"
# from the including file's folder, <folder/File.h> from the top when the
# tree holds that file), and every library named in a folder's CMakeLists.txt
# (target_link_libraries, pw_add_folder_library's LINKS) is checked. An
# include or a link that runs up, or sideways into another folder of the same
# floor, is reported with its file and line and fails the run.
#
#   include_floors.py <source tree>   check the tree
# include_floors_test.py plants faults in small trees and checks they are found.
import os
import re
import sys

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
    ["app/settings"],
    ["app/reports"],
    ["app/online"],
    ["services"],
    ["program"],
]
# Folders that stand on one floor together and so may include each other.
SHARED = {"toolkit", "toolkit/cocoa", "toolkit/views", "toolkit/frame"}
FOLDERS = {folder: level for level, floor in enumerate(FLOORS) for folder in floor}
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
# The CMake commands that define a target (its name first) or link one.
DEFINES = re.compile(r"\b(pw_add_library|pw_add_folder_library|pw_add_gui_part|add_library|"
                     r"add_executable)\s*\(\s*([A-Za-z0-9_]+)")
LINKS = re.compile(r"\b(target_link_libraries|pw_add_folder_library)\s*\(([^()]*)\)")


def folder_of(path):
    """The floor folder a path lies in ("app/shell/LX.h" -> "app/shell"), or None."""
    parts = path.split("/")
    for length in (2, 1):
        folder = "/".join(parts[:length])
        if len(parts) > length and folder in FOLDERS:
            return folder
    return None


def resolve(tree, including, name, quoted):
    """The path from the top of the tree that an include names, or None when
    it names no file of the tree (a system or library header)."""
    here = os.path.dirname(including)
    beside = os.path.normpath(os.path.join(here, name)).replace(os.sep, "/")
    if quoted and (name.startswith(("./", "../")) or os.path.isfile(os.path.join(tree, beside))):
        return None if beside.startswith("../") else beside
    top = os.path.normpath(name).replace(os.sep, "/")
    if top.startswith("../"):
        return None
    if quoted or os.path.isfile(os.path.join(tree, top)):
        return top
    return None


def fault(relative, number, own, target, named):
    up = FOLDERS[target] > FOLDERS[own]
    sideways = FOLDERS[target] == FOLDERS[own] and not {own, target} <= SHARED
    if not (up or sideways):
        return None
    return (f"{relative}:{number}: {own} {named} "
            f"({'a higher floor' if up else 'the same floor'})")


def floor_files(tree, suffixes):
    """(path from the top, its floor folder) of each file on a floor."""
    for top in sorted({floor.split("/")[0] for floor in FOLDERS}):
        for root, folders, files in os.walk(os.path.join(tree, top)):
            folders.sort()
            for name in sorted(files):
                if not name.endswith(suffixes):
                    continue
                relative = os.path.relpath(os.path.join(root, name), tree).replace(os.sep, "/")
                own = folder_of(relative)
                if own is not None:
                    yield relative, own


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def include_faults(tree):
    """The includes that break the floors, as texts."""
    faults = []
    for relative, own in floor_files(tree, (".h", ".cpp")):
        with open(os.path.join(tree, relative), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                name = match.group(1) or match.group(2)
                path = resolve(tree, relative, name, match.group(1) is not None)
                target = folder_of(path) if path else None
                if target is None or target == own:
                    continue
                found = fault(relative, number, own, target, f"includes {name}")
                if found:
                    faults.append(found)
    return faults


def cmake_texts(tree):
    """(path, floor folder, text without comments) of each CMakeLists.txt on a floor."""
    for relative, own in floor_files(tree, ("CMakeLists.txt",)):
        with open(os.path.join(tree, relative), encoding="utf-8", errors="replace") as source:
            text = re.sub(r"#[^\n]*", "", source.read())
        yield relative, own, text


def link_faults(tree):
    """The library links that break the floors, as texts."""
    texts = list(cmake_texts(tree))
    owners = {}  # target name -> the floor folder that defines it
    for _, own, text in texts:
        for match in DEFINES.finditer(text):
            owners[match.group(2)] = own
            if match.group(1) == "pw_add_gui_part":
                owners[match.group(2) + "_native"] = own
    faults = []
    for relative, own, text in texts:
        for match in LINKS.finditer(text):
            words = match.group(2).split()
            if not words:
                continue
            linker = owners.get(words[0], own)
            for word in words[1:]:
                target = owners.get(word)
                if target is None or target == linker:
                    continue
                found = fault(relative, line_of(text, match.start()), linker, target,
                              f"links {word} ({target})")
                if found:
                    faults.append(found)
    return faults


def check(tree):
    """The includes and links that break the floors, as texts."""
    return include_faults(tree) + link_faults(tree)


def main():
    if len(sys.argv) != 2:
        print("usage: include_floors.py <source tree>")
        return 2
    faults = check(sys.argv[1])
    for found in faults:
        print(found)
    if faults:
        print(f"{len(faults)} include(s) or link(s) break the floors:",
              " < ".join("/".join(f) for f in FLOORS))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

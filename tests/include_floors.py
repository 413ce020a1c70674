#!/usr/bin/env python3
# The layers of the source tree as a graph: each folder may include, and its
# library may link, only the folders it builds on (DEPENDS, as the CMake
# links say) and what those build on in turn. Every #include of the
# program's sources (tests, benchmarks and fuzz targets excepted) is resolved
# as the compiler resolves it ("folder/File.h" from the top of the tree,
# "../folder/File.h" from the including file's folder, <folder/File.h> from
# the top when the tree holds that file), and every library named in a
# folder's CMakeLists.txt (target_link_libraries, pw_add_folder_library's
# LINKS) is checked. An include or a link to a folder it does not build on is
# reported with its file and line and fails the run, and so is an include of,
# or a link to, a folder that is no floor (tests/, testsupport/, bench/,
# fuzz/, or a folder DEPENDS does not list): product code never reaches them.
#
#   include_floors.py <source tree>   check the tree
# include_floors_test.py plants faults in small trees and checks they are found.
import os
import re
import sys

# The toolkit's folders call each other in both directions and form one
# layer (TOOLKIT); every other folder names what it builds on directly.
TOOLKIT = ["toolkit", "toolkit/cocoa", "toolkit/views", "toolkit/frame"]
DEPENDS = {
    "platform": [],
    "foundation": ["platform"],
    "datastore": ["foundation"],
    "net": ["foundation"],
    **{folder: ["foundation"] for folder in TOOLKIT},
    "app/kit": TOOLKIT + ["datastore"],
    "app/shell": ["app/kit"],
    "app/transactions": ["app/kit", "app/shell"],
    "app/import": ["app/kit", "app/transactions"],
    "app/planning": ["app/kit", "app/transactions"],
    "app/reconcile": ["app/kit", "app/transactions"],
    "app/settings": ["app/kit", "app/shell", "net"],
    "app/reports": ["app/kit", "app/settings", "app/planning"],
    "app/online": ["app/kit", "app/import", "net"],
    "services": ["app/shell", "net"],
    "program": ["app/reports", "app/import", "app/reconcile", "app/online", "services"],
}
# Folders that stand together and so may include each other.
SHARED = set(TOOLKIT)


def reachable(folder):
    """Every folder the folder builds on, directly or through others."""
    seen, todo = set(), list(DEPENDS[folder])
    while todo:
        below = todo.pop()
        if below not in seen:
            seen.add(below)
            todo.extend(DEPENDS[below])
    return seen


ALLOWED = {folder: reachable(folder) | (SHARED if folder in SHARED else set()) for folder in DEPENDS}
FOLDERS = ALLOWED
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
    if target == own or target in ALLOWED[own]:
        return None
    return f"{relative}:{number}: {own} {named} ({own} does not build on {target})"


def off_floor_folder(tree, path):
    """The folder of the tree a path lies in when that folder is no floor
    ("testsupport/TestHome.h" -> "testsupport"), else None."""
    parts = path.split("/")
    if len(parts) < 2 or folder_of(path) is not None:
        return None
    top = parts[0]
    if not os.path.isdir(os.path.join(tree, top)):
        return None
    # A folder below a floor's top ("app/extra") is named whole.
    return "/".join(parts[:2]) if any(f.startswith(top + "/") for f in FOLDERS) and len(parts) > 2 else top


def floor_files(tree, suffixes):
    """(path from the top, its floor folder) of each file on a floor."""
    for top in sorted({folder.split("/")[0] for folder in FOLDERS}):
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
                off = off_floor_folder(tree, path) if path else None
                if off is not None:
                    faults.append(f"{relative}:{number}: {own} includes {name} ({off} is no floor of the "
                                  "program: product code never includes it)")
                    continue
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


def off_floor_targets(tree):
    """The targets defined by the CMakeLists.txt of folders that are no
    floor (tests, benchmarks, fuzz targets), by name -> folder."""
    targets = {}
    for top in sorted(os.listdir(tree)):
        if top.startswith(".") or top in {f.split("/")[0] for f in FOLDERS} or top == "build":
            continue
        for root, folders, files in os.walk(os.path.join(tree, top)):
            folders.sort()
            if "CMakeLists.txt" not in files:
                continue
            with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8", errors="replace") as source:
                text = re.sub(r"#[^\n]*", "", source.read())
            for match in DEFINES.finditer(text):
                targets[match.group(2)] = top
    return targets


def link_faults(tree):
    """The library links that break the floors, as texts."""
    texts = list(cmake_texts(tree))
    owners = {}  # target name -> the floor folder that defines it
    for _, own, text in texts:
        for match in DEFINES.finditer(text):
            owners[match.group(2)] = own
            if match.group(1) == "pw_add_gui_part":
                owners[match.group(2) + "_native"] = own
    off_floor = off_floor_targets(tree)
    faults = []
    for relative, own, text in texts:
        for match in LINKS.finditer(text):
            words = match.group(2).split()
            if not words:
                continue
            linker = owners.get(words[0], own)
            for word in words[1:]:
                if word in off_floor and word not in owners:
                    faults.append(f"{relative}:{line_of(text, match.start())}: {linker} links {word} "
                                  f"({off_floor[word]} is no floor of the program: product code never links it)")
                    continue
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
        print(f"{len(faults)} include(s) or link(s) reach a folder they do not build on; "
              "the folders and what they build on are DEPENDS in include_floors.py")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

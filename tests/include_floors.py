#!/usr/bin/env python3
# The layers of the source tree as a graph: each folder may include, and its
# library may link, only the folders it builds on (DEPENDS), listed directly:
# reaching a folder through another one is refused as well, and DEPENDS
# forms no loop. Every #include of the
# program's sources (tests, benchmarks and fuzz targets excepted) is resolved
# as the compiler resolves it ("folder/File.h" from the top of the tree,
# "../folder/File.h" from the including file's folder, <folder/File.h> from
# the top when the tree holds that file), and every library named in a
# folder's CMakeLists.txt (target_link_libraries, pw_add_folder_library's
# LINKS) is checked. An include or a link to a folder it does not build on is
# reported with its file and line and fails the run, and so is an include of,
# or a link to, a folder that is no floor (tests/, testsupport/, bench/,
# fuzz/, or a folder DEPENDS does not list): product code never reaches them.
# Every source file outside tests/, testsupport/, bench/, fuzz/ and build
# trees is product code and is read: one in a folder DEPENDS does not list
# refuses that folder until DEPENDS says what it builds on.
# Run on a tree, it also refuses an entry of DEPENDS that no include or link
# of its folder uses, so that DEPENDS says exactly what each folder uses.
#
#   include_floors.py <source tree>   check the tree
# include_floors_test.py plants faults in small trees and checks they are found.
import os
import re
import sys

# Each folder lists every folder its files include and its library links,
# directly: nothing is reached through another folder, so the list says
# whole what a folder stands on (the real tree's check also refuses an entry
# nothing of its folder uses). The toolkit's folders call each other in both
# directions and form one layer (TOOLKIT, SHARED); the others form a graph
# without loops (a loop is refused).
TOOLKIT = ["toolkit", "toolkit/cocoa", "toolkit/views", "toolkit/frame"]
DEPENDS = {
    "platform": [],
    "foundation": ["platform"],
    "datastore": ["foundation", "platform"],
    "net": ["foundation", "platform"],
    "toolkit": ["foundation", "platform"],
    "toolkit/cocoa": ["foundation", "platform"],
    "toolkit/views": ["foundation"],
    "toolkit/frame": ["foundation"],
    "app/kit": ["datastore", "foundation", "toolkit", "toolkit/frame", "toolkit/views"],
    "app/transactions": ["app/kit", "datastore", "foundation", "toolkit", "toolkit/frame", "toolkit/views"],
    "app/import": ["app/kit", "app/transactions", "datastore", "foundation", "platform", "toolkit", "toolkit/views"],
    "app/planning": ["app/kit", "app/transactions", "datastore", "foundation", "toolkit", "toolkit/frame",
                     "toolkit/views"],
    "app/reconcile": ["app/kit", "app/transactions", "datastore", "foundation", "platform", "toolkit", "toolkit/views"],
    "app/settings": ["app/kit", "datastore", "foundation", "net", "services", "toolkit", "toolkit/frame"],
    "app/reports": ["app/kit", "app/planning", "app/settings", "app/transactions", "datastore", "foundation", "net",
                    "toolkit", "toolkit/frame", "toolkit/views"],
    "app/online": ["app/import", "app/kit", "datastore", "foundation", "net", "toolkit"],
    "app/shell": ["app/import", "app/kit", "app/online", "app/planning", "app/reconcile", "app/reports",
                  "app/settings", "app/transactions", "datastore", "foundation", "platform", "services", "toolkit",
                  "toolkit/cocoa", "toolkit/frame"],
    "services": ["datastore", "foundation", "net", "platform", "toolkit", "toolkit/cocoa", "toolkit/frame",
                 "toolkit/views"],
    "program": ["app/kit", "app/planning", "app/reports", "app/shell", "datastore", "foundation", "net", "platform",
                "services", "toolkit/frame", "toolkit/views"],
}
# Folders that stand together and so may include each other.
SHARED = set(TOOLKIT)

ALLOWED = {folder: set(DEPENDS[folder]) | (SHARED - {folder} if folder in SHARED else set()) for folder in DEPENDS}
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


# The top folders whose files are no product code (build trees apart).
NO_FLOOR = {"tests", "testsupport", "bench", "fuzz"}
SOURCES = (".h", ".cpp")


def unlisted_folders(tree):
    """The folders holding product sources that DEPENDS does not list, as
    texts naming each folder and one of its files."""
    unlisted = {}  # folder -> the files of it that were found
    parents = {folder.split("/")[0] for folder in FOLDERS if "/" in folder}
    for top in sorted(os.listdir(tree)):
        whole = os.path.join(tree, top)
        if (top.startswith((".", "build")) or top in NO_FLOOR or not os.path.isdir(whole)
                or os.path.isfile(os.path.join(whole, "CMakeCache.txt"))):
            continue
        for root, folders, files in os.walk(whole):
            folders.sort()
            for name in sorted(files):
                relative = os.path.relpath(os.path.join(root, name), tree).replace(os.sep, "/")
                if not name.endswith(SOURCES) or folder_of(relative) is not None:
                    continue
                parts = relative.split("/")
                folder = "/".join(parts[:2]) if top in parents and len(parts) > 2 else top
                unlisted.setdefault(folder, []).append(relative)
    return [f"{folder}: a folder of product code ({files[0]}"
            + (f" and {len(files) - 1} more file(s)" if len(files) > 1 else "")
            + f") that DEPENDS does not list: list {folder} in DEPENDS with the folders it builds on"
            for folder, files in sorted(unlisted.items())]


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def include_faults(tree, used=None):
    """The includes that break the floors, as texts; each floor folder an
    include reaches is added to used[including folder] when used is given."""
    faults = []
    for relative, own in floor_files(tree, SOURCES):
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
                if used is not None:
                    used.setdefault(own, set()).add(target)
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


def link_faults(tree, used=None):
    """The library links that break the floors, as texts; each floor folder a
    link reaches is added to used[linking folder] when used is given."""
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
                if used is not None:
                    used.setdefault(linker, set()).add(target)
                found = fault(relative, line_of(text, match.start()), linker, target,
                              f"links {word} ({target})")
                if found:
                    faults.append(found)
    return faults


def loop_faults(depends=None):
    """The loops among the folders of DEPENDS (the toolkit's layer apart), as
    texts: a folder that builds, through others, on itself."""
    depends = DEPENDS if depends is None else depends
    faults, state = [], {}  # folder -> 1 while its floors are walked, 2 when done

    def walk(folder, path):
        state[folder] = 1
        for below in depends.get(folder, []):
            if folder in SHARED and below in SHARED:
                continue
            if state.get(below) == 1:
                loop = path[path.index(below):] + [below]
                faults.append("DEPENDS: " + " -> ".join(loop) + " (a folder builds on itself)")
            elif below not in state:
                walk(below, path + [below])
        state[folder] = 2

    for folder in sorted(depends):
        if folder not in state:
            walk(folder, [folder])
    return faults


def unused_entries(tree):
    """The entries of DEPENDS that no include or link of their folder
    reaches, as texts: the list names what a folder stands on, no more."""
    used = {}
    include_faults(tree, used)
    link_faults(tree, used)
    return [f"DEPENDS: {folder} lists {below}, which no file of {folder} includes nor its library links"
            for folder in DEPENDS for below in DEPENDS[folder] if below not in used.get(folder, set())]


def check(tree):
    """The folders of product code DEPENDS does not list, the includes and
    links that break the floors, and the loops of the floors, as texts."""
    return unlisted_folders(tree) + include_faults(tree) + link_faults(tree) + loop_faults()


def main():
    if len(sys.argv) != 2:
        print("usage: include_floors.py <source tree>")
        return 2
    faults = check(sys.argv[1]) + unused_entries(sys.argv[1])
    for found in faults:
        print(found)
    if faults:
        print(f"{len(faults)} fault(s): an include or link reaches a folder its folder does not list, or DEPENDS "
              "is not what the folders use; the folders and what each builds on are DEPENDS in include_floors.py")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

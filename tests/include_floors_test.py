#!/usr/bin/env python3
# Checks the layers check (include_floors.py): each case plants a small source
# tree with one kind of include or link and expects exactly the faults it
# holds (as "file:line", or the folder for one DEPENDS does not list); a loop
# of the floors and an entry no file uses are found; the last case runs the
# check on the real tree, which keeps its floors and lists exactly what each
# folder uses.
#
#   include_floors_test.py [source tree]   (the tree defaults to this file's ../)
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import include_floors  # noqa: E402

TREE = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 and not sys.argv[1].startswith("-")
                       else os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

# Headers every planted tree holds, so that includes of them resolve to files.
HEADERS = ["app/planning/LBudgets.h", "app/transactions/LRules.h", "app/shell/LMain.h", "app/kit/LList.h",
           "net/LSocket.h",
           "services/LLinks.h", "toolkit/LWindow.h", "toolkit/cocoa/LView.h",
           "foundation/LString.h", "platform/LFolders.h"]

# The libraries of a planted tree, one CMakeLists.txt per folder.
LIBRARIES = {
    "foundation/CMakeLists.txt": "pw_add_library(pw_foundation LString.cpp)\n",
    "toolkit/CMakeLists.txt": "pw_add_gui_part(pw_gui_toolkit)\nadd_library(pw_gui STATIC)\n",
    "app/shell/CMakeLists.txt": "pw_add_folder_library(pw_shell LINKS pw_planning pw_gui)\n",
    "app/planning/CMakeLists.txt": "pw_add_folder_library(pw_planning LINKS pw_gui)\n",
}

# (what the case plants, its files, the faults expected as "file:line")
CASES = [
    ("an include from the top that runs up",
     {"datastore/LStore.h": '#include "toolkit/LWindow.h"\n'},
     ["datastore/LStore.h:1"]),
    ("net includes an application folder built after it",
     {"net/LSocket.cpp": '#include "foundation/LString.h"\n#include "app/planning/LBudgets.h"\n'},
     ["net/LSocket.cpp:2"]),
    ("folders beside each other in the build include each other",
     {"app/online/LDownload.cpp": '#include "net/LSocket.h"\n#include "app/kit/LList.h"\n'
                                  '#include "app/planning/LBudgets.h"\n',
      "services/LUpdate.cpp": '#include "app/transactions/LRules.h"\n'},
     ["app/online/LDownload.cpp:3", "services/LUpdate.cpp:1"]),
    ("the window kit includes the shell built on it",
     {"app/kit/LList.cpp": '#include "toolkit/LWindow.h"\n#include "app/shell/LMain.h"\n'},
     ["app/kit/LList.cpp:2"]),
    ("an include relative to the file that runs up",
     {"app/transactions/LRules.cpp": '#include "app/kit/LList.h"\n'
                                     '#include "../planning/LBudgets.h"\n'},
     ["app/transactions/LRules.cpp:2"]),
    ("an include relative to the file spelled the long way round",
     {"app/kit/LList.cpp": '#include "./LList.h"\n#include "../../services/LLinks.h"\n'},
     ["app/kit/LList.cpp:2"]),
    ("an include in angle brackets that runs up",
     {"app/transactions/LRules.cpp": "#include <string>\n#  include <app/planning/LBudgets.h>\n"},
     ["app/transactions/LRules.cpp:2"]),
    ("a system header whose folder has a floor's name, beside one of the tree",
     {"datastore/LStore.cpp": "#include <net/if.h>\n#include <net/LSocket.h>\n"},
     ["datastore/LStore.cpp:2"]),
    ("includes that go down or stay on the toolkit's floor",
     {"toolkit/frame/LBar.cpp": '#include "toolkit/cocoa/LView.h"\n#include "../LWindow.h"\n'
                                '#include <foundation/LString.h>\n',
      "program/main.cpp": '#include "app/reports/LReport.h"\n#include "LBuildSettings.h"\n',
      "app/shell/LMain.cpp": '#include "LMain.h"\n#include "../planning/LBudgets.h"\n',
      "app/online/LDownload.cpp": '#include "app/kit/LList.h"\n'},
     []),
    ("product code that includes the tests' helpers, a benchmark, a fuzz target or a test",
     {"testsupport/TestHome.h": "", "bench/BenchUtil.h": "", "fuzz/FuzzInput.h": "",
      "tests/support/GuiTest.h": "",
      "datastore/LRecord.h": '#include "foundation/LString.h"\n#include "testsupport/TestHome.h"\n',
      "app/shell/LMain.cpp": '#include <bench/BenchUtil.h>\n#include "../../fuzz/FuzzInput.h"\n'
                             '#include "tests/support/GuiTest.h"\n'},
     ["app/shell/LMain.cpp:1", "app/shell/LMain.cpp:2", "app/shell/LMain.cpp:3", "datastore/LRecord.h:2"]),
    ("an include of an application folder the floors do not list",
     {"app/extras/LExtra.h": "",
      "app/reports/LReport.cpp": '#include "app/planning/LBudgets.h"\n#include "app/extras/LExtra.h"\n'},
     ["app/extras", "app/reports/LReport.cpp:2"]),
    ("product sources in folders the floors do not list, beside tests and a build tree",
     {"app/extra/Extra.cpp": '#include "app/shell/LMain.h"\n', "app/extra/Extra.h": "",
      "app/Loose.cpp": "", "extra/LMore.cpp": "",
      "tests/app/LMainTest.cpp": '#include "app/shell/LMain.h"\n', "build/app/moc_LMain.cpp": "",
      "out/CMakeCache.txt": "", "out/gen/LGenerated.cpp": ""},
     ["app", "app/extra", "extra"]),
    ("includes that reach a floor only through another folder",
     {"app/online/LDownload.cpp": '#include "app/kit/LList.h"\n#include "app/transactions/LRules.h"\n',
      "app/reports/LReport.cpp": '#include "app/planning/LBudgets.h"\n#include "app/transactions/LRules.h"\n',
      "datastore/LStore.cpp": '#include "foundation/LString.h"\n#include "platform/LFolders.h"\n',
      "app/kit/LList.cpp": '#include "toolkit/LWindow.h"\n#include "toolkit/cocoa/LView.h"\n'},
     ["app/kit/LList.cpp:2", "app/online/LDownload.cpp:2"]),
    ("a product library that links the tests' helpers",
     {**LIBRARIES,
      "testsupport/CMakeLists.txt": "add_library(pw_testsupport STATIC TestHome.cpp)\n",
      "datastore/CMakeLists.txt": "pw_add_library(pw_datastore LStore.cpp)\n"
                                  "target_link_libraries(pw_datastore PUBLIC pw_foundation pw_testsupport)\n"},
     ["datastore/CMakeLists.txt:2"]),
    ("a folder library that links a higher one",
     {**LIBRARIES,
      "app/transactions/CMakeLists.txt": "pw_add_folder_library(pw_transactions\n"
                                         "  LINKS pw_planning)\n"},
     ["app/transactions/CMakeLists.txt:1"]),
    ("target_link_libraries over several lines that links a higher library",
     {**LIBRARIES,
      "datastore/CMakeLists.txt": "pw_add_library(pw_datastore LStore.cpp)\n"
                                  "# target_link_libraries(pw_datastore PUBLIC pw_shell)\n"
                                  "target_link_libraries(pw_datastore PUBLIC pw_foundation\n"
                                  "  PRIVATE pw_gui SQLite::SQLite3)\n"},
     ["datastore/CMakeLists.txt:3"]),
    ("a native part of the toolkit that links a higher library",
     {**LIBRARIES,
      "toolkit/frame/CMakeLists.txt": "pw_add_gui_part(pw_gui_frame)\n"
                                      "target_link_libraries(pw_gui_frame_native PRIVATE pw_shell)\n"},
     ["toolkit/frame/CMakeLists.txt:2"]),
    ("a library that links a floor only through another library",
     {**LIBRARIES,
      "app/transactions/CMakeLists.txt": "pw_add_folder_library(pw_transactions LINKS pw_gui)\n",
      "app/import/CMakeLists.txt": "pw_add_folder_library(pw_import LINKS pw_transactions)\n",
      "app/online/CMakeLists.txt": "pw_add_folder_library(pw_online LINKS pw_import pw_transactions)\n"},
     ["app/online/CMakeLists.txt:1"]),
    ("links that go down, to outside libraries or within the toolkit",
     {**LIBRARIES,
      "toolkit/frame/CMakeLists.txt": "pw_add_gui_part(pw_gui_frame)\n"
                                      "target_link_libraries(pw_gui_frame_native PRIVATE Qt6::DBus)\n",
      "program/CMakeLists.txt": "add_executable(pursewell main.cpp)\n"
                                "target_link_libraries(pursewell PRIVATE pw_planning pw_shell)\n"},
     []),
]


def plant(tree, files):
    for path, text in {**{header: "" for header in HEADERS}, **files}.items():
        os.makedirs(os.path.join(tree, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(tree, path), "w", encoding="utf-8") as out:
            out.write(text)


class FloorsCheck(unittest.TestCase):
    def test_planted_trees(self):
        for what, files, expected in CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as tree:
                plant(tree, files)
                faults = include_floors.check(tree)
                self.assertEqual(sorted(fault.split(": ")[0] for fault in faults), expected,
                                 faults)

    def test_loops_of_the_floors_are_found(self):
        loop = {"a": ["b"], "b": ["c", "d"], "c": ["a"], "d": []}
        self.assertEqual(include_floors.loop_faults(loop), ["DEPENDS: a -> b -> c -> a (a folder builds on itself)"])
        self.assertEqual(include_floors.loop_faults({"a": ["b"], "b": [], "c": ["a", "b"]}), [])

    def test_an_entry_its_folder_does_not_use_is_found(self):
        # app/reconcile uses every folder it lists but one.
        uses = [below for below in include_floors.DEPENDS["app/reconcile"] if below != "toolkit/views"]
        files = {f"{below}/LUsed.h": "" for below in uses}
        files["app/reconcile/LMatch.cpp"] = "".join(f'#include "{below}/LUsed.h"\n' for below in uses)
        with tempfile.TemporaryDirectory() as tree:
            plant(tree, files)
            self.assertEqual(include_floors.check(tree), [])
            unused = [entry for entry in include_floors.unused_entries(tree) if entry.startswith("DEPENDS: app/reconcile ")]
            self.assertEqual(len(unused), 1, unused)
            self.assertIn("lists toolkit/views", unused[0])

    def test_real_tree_keeps_its_floors(self):
        self.assertTrue(os.path.isfile(os.path.join(TREE, "app", "shell", "CMakeLists.txt")), TREE)
        self.assertEqual(include_floors.check(TREE), [])
        self.assertEqual(include_floors.unused_entries(TREE), [])


if __name__ == "__main__":
    unittest.main()

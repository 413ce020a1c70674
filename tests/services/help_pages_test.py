#!/usr/bin/env python3
"""Checks the help pages check (help_pages.py): each case plants a small tree
with a topic word named one way, or a page with a link, and expects exactly
the faults it holds; the last case runs the check on the real tree.

    help_pages_test.py [source tree]   (the tree defaults to this file's ../../)"""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import help_pages  # noqa: E402

TREE = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 and not sys.argv[1].startswith("-")
                       else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# Twenty words with pages, so that the check's "too few words" guard stays
# quiet; the index links them all.
KNOWN = ["known%d" % i for i in range(20)]
BASE = {
    "app/shell/LKnown.cpp": "".join('void K%d::OnHelp() { OpenWindowHelpTopic("%s"); }\n' % (i, w)
                                    for i, w in enumerate(KNOWN)),
}
PAGE = '<html><body><header><a href="index.html">Help</a></header><p>%s</p></body></html>\n'


def pages(extra_links=""):
    files = {"help/%s.html" % w: PAGE % "" for w in KNOWN}
    files["help/index.html"] = PAGE % ("".join('<a href="%s.html">x</a>' % w for w in KNOWN) + extra_links)
    return files


# (what the case plants, its files, the faults expected)
CASES = [
    ("a topic chosen by a condition in the Help handler",
     {"app/transactions/LMatch.cpp":
          'void LMatch::OnHelp() {\n  OpenWindowHelpTopic(bInvestments ? "newa" : "newb");\n}\n'},
     ["no page for the topic word 'newa' (named in app/transactions/LMatch.cpp)",
      "no page for the topic word 'newb' (named in app/transactions/LMatch.cpp)"]),
    ("a topic kept in a constant array",
     {"app/transactions/LReview.cpp":
          'constexpr char kHelpTopic[] = "review";\nvoid LReview::OnHelp() { OpenWindowHelpTopic(kHelpTopic); }\n'},
     ["no page for the topic word 'review' (named in app/transactions/LReview.cpp)"]),
    ("a topic at its place in a descriptor's initialiser",
     {"app/shell/LInfo.h": "struct LPageInfo {\n  const char* title;\n  int width;  // points\n"
                           "  const char* helpTopic;\n  const char* okText;\n};\n",
      "app/planning/LPage.cpp": 'const LPageInfo kPageInfo{"Title", 40, "pagetopic", "OK"};\n'},
     ["no page for the topic word 'pagetopic' (named in app/planning/LPage.cpp)"]),
    ("a topic given by name in a descriptor",
     {"app/planning/LList.cpp": 'const LListInfo kInfo{\n    .title = "List",\n    .helpTopic = "listtopic",\n};\n'},
     ["no page for the topic word 'listtopic' (named in app/planning/LList.cpp)"]),
    ("a topic handed to a prompt at the place of its help-topic parameter",
     {"app/online/LPrompt.h": "bool PromptFor(char* out, const char* title, const char* helpTopic);\n",
      "app/online/LUse.cpp": 'void Use() { PromptFor(buffer, "Title", "prompttopic"); }\n'},
     ["no page for the topic word 'prompttopic' (named in app/online/LUse.cpp)"]),
    ("a topic opened through an alias of the services' entry",
     {"toolkit/LView.cpp": 'void LView::OnHelp() {\n  if (auto open = Services().openHelpTopic) open("viewtopic");\n}\n'},
     ["no page for the topic word 'viewtopic' (named in toolkit/LView.cpp)"]),
    ("a knowledge-base article",
     {"app/shell/LBackup.h": "constexpr int kBackupHelpArticle = 4711;\n"},
     ["no page for the topic word 'kb4711' (named in app/shell/LBackup.h)"]),
    ("texts in comments and in other calls name no topic",
     {"app/shell/LOther.cpp": '// OpenWindowHelpTopic("commented");\nvoid F() { ShowMessageOk(v, "text", "Head"); }\n'},
     []),
    ("a page no word names, and one the index does not link",
     {"help/orphan.html": PAGE % ""},
     ["the page orphan.html is named by no topic word", "index.html does not link orphan.html"]),
    ("links to a missing page and out of the help folder",
     {"help/known0.html": PAGE % '<a href="nothere.html#a">x</a><a href="https://example.test/">y</a>'},
     ["known0.html links to nothere.html#a, which is not in help/",
      "known0.html links outside the help folder: https://example.test/"]),
]


class PlantedFaults(unittest.TestCase):
    def run_case(self, files):
        with tempfile.TemporaryDirectory() as tree:
            for name, text in {**BASE, **pages(), **files}.items():
                path = os.path.join(tree, name)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
            return help_pages.check(tree)[0]

    def test_cases(self):
        for what, files, expected in CASES:
            with self.subTest(what):
                self.assertEqual(sorted(self.run_case(files)), sorted(expected))

    def test_real_tree(self):
        self.assertEqual(help_pages.check(TREE)[0], [])


if __name__ == "__main__":
    unittest.main()

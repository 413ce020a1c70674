#!/usr/bin/env python3
"""Every help topic word the program names has its page in help/: the words
are read from the sources (Help handlers, list-window and record-dialog
descriptors, the knowledge-base articles), each must have help/<word>.html,
and every page must be named by some word (no stale pages).

    help_pages.py <source tree>"""
import os
import re
import sys

PATTERNS = [
    re.compile(r'OpenWindowHelpTopic\("([\w-]+)"\)'),
    re.compile(r'openHelpTopic\)\s*open\("([\w-]+)"\)'),
    re.compile(r'\bopen\("([\w-]+)"\)'),
    re.compile(r'\.helpTopic\s*=\s*"([\w-]+)"'),
    re.compile(r'OpenHelpTopic\("([\w-]+)"\)'),
    re.compile(r'k\w+HelpTopic\s*=\s*"([\w-]+)"'),
]
# LRecordDialogInfo {"Title", width, height, Layout, "topic", ...}: the
# second text of the initialiser.
DESCRIPTOR = re.compile(r"LRecordDialogInfo\s+k\w+\s*=?\s*\{([^;]*)\};", re.S)
# LBudgetCategoryPageInfo {..., "format", ..., "topic"}: the last text.
BUDGET_PAGE = re.compile(r"LBudgetCategoryPageInfo\s+k\w+\s*=\s*\{([^;]*)\};", re.S)
ARTICLE = re.compile(r'k\w+HelpArticle\s*=\s*(\d+)')


def topic_words(tree):
    words = set()
    for top in ("app", "toolkit", "services", "program"):
        for root, _, files in os.walk(os.path.join(tree, top)):
            for name in files:
                if not name.endswith((".cpp", ".h")):
                    continue
                text = open(os.path.join(root, name), encoding="utf-8").read()
                for pattern in PATTERNS:
                    words.update(pattern.findall(text))
                for body in DESCRIPTOR.findall(text):
                    texts = re.findall(r'"([^"]*)"', body)
                    if len(texts) >= 2:
                        words.add(texts[1])
                for body in BUDGET_PAGE.findall(text):
                    words.update(re.findall(r'"([^"]*)"', body)[-1:])
                words.update("kb" + n for n in ARTICLE.findall(text))
    return words


def main():
    tree = sys.argv[1]
    words = topic_words(tree)
    pages = {name[:-5] for name in os.listdir(os.path.join(tree, "help")) if name.endswith(".html")}
    missing = sorted(words - pages)
    stale = sorted(pages - words)
    for word in missing:
        print("no page for the topic word %r" % word)
    for word in stale:
        print("the page %s.html is named by no topic word" % word)
    if len(words) < 20:
        print("only %d topic words found: the patterns no longer match the sources" % len(words))
        return 1
    print("%d topic words, each with its page" % len(words))
    return 1 if missing or stale else 0


if __name__ == "__main__":
    sys.exit(main())

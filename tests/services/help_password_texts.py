#!/usr/bin/env python3
"""The help pages and the README tell the user what becomes of passwords:
the e-mail settings that no password goes without a secure connection, the
password pages what a locked-out user can do when mail is not set up, the
account page and the README who can read a saved password. The checked-in
pages must also be the ones scripts/make-help writes.

    help_password_texts.py <source tree>"""
import filecmp
import os
import re
import shutil
import subprocess
import sys
import tempfile

# (file in the tree, words that must appear in its text, tags and line
# breaks aside)
CASES = [
    ("help/kb10018.html", "Pursewell never sends your password without a secure connection"),
    ("help/kb10018.html", "whenever the server offers it"),
    ("help/kb10018.html", "anyone who can read your files can read it"),
    ("help/authenticate.html", "Email Settings cannot be opened or changed from this window, on purpose"),
    ("help/authenticate.html", "if mail was not set up before you were locked out, Pursewell cannot recover the password"),
    ("help/passwordchange.html", "they cannot be changed while Pursewell is locked"),
    ("help/dlgaddaccount.html", "Tick Prompt me for my password when connecting to my bank to keep it out of the book"),
    ("README.md", "anyone who can read your files, the book or a backup of it, can read those passwords"),
]


def plain(text):
    return re.sub(r"\s+", " ", re.sub(r"<[^>]*>", "", text))


def last_section(readme):
    return readme[readme.rindex("\n## "):]


def main():
    tree = sys.argv[1]
    failures = []
    for name, words in CASES:
        text = open(os.path.join(tree, name), encoding="utf-8").read()
        if name == "README.md":
            text = last_section(text)
        if plain(words) not in plain(text):
            failures.append("%s does not say %r" % (name, words))
    with tempfile.TemporaryDirectory() as work:
        shutil.copytree(os.path.join(tree, "scripts"), os.path.join(work, "scripts"))
        subprocess.run([sys.executable, os.path.join(work, "scripts", "make-help")], cwd=work, check=True)
        written = sorted(os.listdir(os.path.join(work, "help")))
        _, differ, missing = filecmp.cmpfiles(os.path.join(tree, "help"), os.path.join(work, "help"), written,
                                              shallow=False)
        failures += ["help/%s is not what scripts/make-help writes" % n for n in differ + missing]
    for failure in failures:
        print(failure)
    if not failures:
        print("%d texts found; the help pages are up to date" % len(CASES))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

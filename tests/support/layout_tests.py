#!/usr/bin/env python3
"""Names the GUI tests that check layout or painting, as a Google Test filter.

The GUI tests run at backing scale 1, and those that check layout or painting
once more at scale 2 (tests/CMakeLists.txt). A test checks layout or painting
when its name says so (layout, paint, draw, size, geometry, pixels, fonts,
colours, screenshots, the scale, the screen) or its body uses what measures or pictures a window:
screenshots, the lists' text check, Scale(), rectangles, sizes, widths and
heights, positions, pixels, images, fonts, colours, painting, scrolling. A function of the given files or of
the headers they include that does so counts as such a use too, however deep
the calls go, so a test that checks a layout through a shared helper is one
of them.

  layout_tests.py <test file>...   prints "Suite.Test:Suite.Test/*:..." or
                                   "-*" when there is none
"""
import os
import re
import sys

# What measures, places or pictures a window in a test.
MARKER = re.compile(
    r"SaveScreenshot|SaveWidgetScreenshot|ExpectListsShowTheirTexts|\bScale\(\)|"
    r"[Gg]eometry|\bQRect|\bQSize|\bQPoint|\bQMargins|LPixel|Rect\b|RectOf|Frame\s*\(|"
    r"visualRect|sectionSize|columnWidth|rowHeight|[Ww]idth\s*\(|[Hh]eight\s*\(|"
    r"ClientSize|\bQImage|\bQPixmap|[Pp]ixel|[Pp]aint|Draw|Font|Measure|sizeHint|"
    r"[Mm]inimumSize|[Mm]aximumSize|\bresize\(|\bgrab\(|\brender\(|toImage|elide|"
    r"\bmapTo|\bmapFrom|\bpos\(\)|\bx\(\)|\by\(\)|Screenshot|MoveControl|CharWidth|CharHeight|"
    r"Colou?r|[Pp]alette|\bQScreen|screen\(\)|[Ss]croll")
# Test names that say they check layout or painting.
NAME = re.compile(r"Layout|Paint|Draw|Screenshot|Size|Geometry|Width|Height|Pixel|"
                  r"Image|Font|Scale|Picture|Overlap|Fits|Whole|Visible|Place|Colou?r|"
                  r"Screen|Maximi|Zoom|Scroll",
                  re.IGNORECASE)
TEST = re.compile(r"^\s*(TEST|TEST_F|TEST_P)\(\s*(\w+)\s*,\s*(\w+)\s*\)", re.MULTILINE)
# A function, method or named lambda with a body.
FUNCTION = re.compile(r"\b(\w+)\s*(?:=\s*\[[^\]]*\]\s*)?\([^;{}()]*(?:\([^;{}()]*\)[^;{}()]*)*\)"
                      r"\s*(?:const\s*)?(?:override\s*)?(?:noexcept\s*)?(?:->\s*[\w:<>]+\s*)?\{")
KEYWORDS = {"if", "for", "while", "switch", "catch", "return", "sizeof", "TEST", "TEST_F",
            "TEST_P", "defined", "decltype", "alignof", "static_assert"}
INCLUDE = re.compile(r'^#include "(tests/[^"]+\.h)"', re.MULTILINE)


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.DOTALL)
    return re.sub(r"//[^\n]*", " ", text)


def body_at(text, brace):
    """The text from the brace at `brace` to its matching brace."""
    depth = 0
    for i in range(brace, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return text[brace:i + 1]
    return text[brace:]


def main(files):
    source_root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    texts, seen, queue = {}, set(), list(files)
    while queue:
        path = queue.pop()
        if path in seen or not os.path.exists(path):
            continue
        seen.add(path)
        with open(path, encoding="utf-8") as f:
            texts[path] = strip_comments(f.read())
        queue += [os.path.join(source_root, h) for h in INCLUDE.findall(texts[path])]

    # Every function's body; a name defined more than once keeps all bodies.
    bodies = {}
    for text in texts.values():
        for m in FUNCTION.finditer(text):
            if m.group(1) not in KEYWORDS:
                bodies.setdefault(m.group(1), []).append(body_at(text, m.end() - 1))
    # The functions that measure or picture, directly or through others.
    marked = {name for name, bs in bodies.items() if any(MARKER.search(b) for b in bs)}
    while True:
        calls = re.compile(r"\b(?:%s)\s*\(" % "|".join(sorted(marked))) if marked else None
        more = {name for name, bs in bodies.items()
                if name not in marked and calls and any(calls.search(b) for b in bs)}
        if not more:
            break
        marked |= more
    calls = re.compile(r"\b(?:%s)\b" % "|".join(sorted(marked))) if marked else None

    chosen = []
    for path in files:
        text = texts.get(path, "")
        for m in TEST.finditer(text):
            suite, name = m.group(2), m.group(3)
            body = body_at(text, text.index("{", m.end()))
            if (NAME.search(suite + "." + name) or MARKER.search(body)
                    or (calls and calls.search(body))):
                # Parameterised tests carry their instantiation's prefix and
                # their parameter's suffix.
                chosen += [f"{suite}.{name}", f"{suite}.{name}/*", f"*/{suite}.{name}",
                           f"*/{suite}.{name}/*"] if m.group(1) == "TEST_P" else [f"{suite}.{name}"]
    print(":".join(sorted(set(chosen))) or "-*", end="")


if __name__ == "__main__":
    main(sys.argv[1:])

#!/usr/bin/env python3
"""Every help topic word the program names has its page in help/, every page
is named by some word (no stale pages), the index links every page and every
link of every page leads to a page or file of help/.

The words are read from the sources the way the program passes them on, so
a new word without a page fails here whichever way it is written:
  - the arguments of every call of a function whose name holds "HelpTopic"
    (or of a local alias of the services' openHelpTopic): each text in
    them, and each file-level constant they name;
  - the argument of a function at the place of a parameter named
    helpTopic/pHelpTopic (for example a prompt's or a dialog's);
  - the member helpTopic of a descriptor, given by name (.helpTopic = ...)
    or by its place in a brace initialiser of the struct that declares it;
  - "kb<number>" for every k...HelpArticle constant (knowledge-base pages).

    help_pages.py <source tree>"""
import html.parser
import os
import re
import sys

SOURCE_FOLDERS = ("app", "toolkit", "services", "program")

STRING = re.compile(r'"((?:[^"\\]|\\.)*)"')
# File-level text constants: constexpr char kName[] = "..."; const char* kName = "...";
CONSTANT = re.compile(
    r'\b(?:constexpr|const)\s+(?:const\s+)?(?:char|auto)\s*(?:const\s*)?\*?\s*(?:const\s+)?(\w+)\s*(?:\[\d*\])?'
    r'\s*=\s*"([^"]*)"\s*;')
ARTICLE = re.compile(r'\bk\w+HelpArticle\s*=\s*(\d+)')
HELP_CALL = re.compile(r'\b(\w*HelpTopic\w*)\s*\(', re.I)
ALIAS = re.compile(r'\bauto\s+(\w+)\s*=\s*[^;]*?\bopenHelpTopic\s*\)')
STRUCT = re.compile(r'\bstruct\s+(\w+)\s*\{(.*?)\n\};', re.S)
DESIGNATED = re.compile(r'\.helpTopic\s*=\s*([^,}\n]+)')
# A function declared with a parameter named like a help topic.
PARAMETERED = re.compile(r'(?:\b(\w+)|\(\s*\*\s*(\w+)\s*\))\s*\(([^()]*\bchar\s*\*\s*[pP]?[hH]elpTopic\b[^()]*)\)')
KEYWORDS = {"if", "while", "for", "switch", "return", "sizeof", "decltype"}


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def balanced(text, start, open_char="(", close_char=")"):
    """The text between the bracket at start and its partner."""
    depth = 0
    for i in range(start, len(text)):
        c = text[i]
        if c == '"':
            # skip a text
            j = i + 1
            while j < len(text) and text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            continue
        if c == open_char:
            depth += 1
        elif c == close_char:
            depth -= 1
            if depth == 0:
                return text[start + 1:i]
    return text[start + 1:]


def split_top(text):
    """The comma-separated parts of an argument or initialiser list."""
    parts, depth, current, in_string = [], 0, [], False
    i = 0
    while i < len(text):
        c = text[i]
        if in_string:
            current.append(c)
            if c == "\\":
                current.append(text[i + 1])
                i += 1
            elif c == '"':
                in_string = False
        elif c == '"':
            in_string = True
            current.append(c)
        elif c in "([{":
            depth += 1
            current.append(c)
        elif c in ")]}":
            depth -= 1
            current.append(c)
        elif c == "," and depth == 0:
            parts.append("".join(current).strip())
            current = []
        else:
            current.append(c)
        i += 1
    if "".join(current).strip():
        parts.append("".join(current).strip())
    return parts


def values(expression, constants):
    """The words an expression may give: its texts and the constants it names."""
    found = set(STRING.findall(expression))
    for name in re.findall(r"\b[A-Za-z_]\w*\b", STRING.sub("", expression)):
        if name in constants:
            found.add(constants[name])
    return found


def member_names(body):
    names = []
    for declaration in strip_comments(body).split(";"):
        declaration = declaration.strip()
        if not declaration or "(" in declaration:
            continue
        match = re.search(r"(\w+)\s*(?:\[[^\]]*\])?\s*(?:=[^=].*)?$", declaration, re.S)
        if match:
            names.append(match.group(1))
    return names


def read_sources(tree):
    sources = {}
    for top in SOURCE_FOLDERS:
        for root, _, files in os.walk(os.path.join(tree, top)):
            for name in files:
                if name.endswith((".cpp", ".h")):
                    path = os.path.join(root, name)
                    with open(path, encoding="utf-8") as f:
                        sources[os.path.relpath(path, tree)] = strip_comments(f.read())
    return sources


def topic_words(tree):
    sources = read_sources(tree)
    # Structs with a helpTopic member: the member's place.
    struct_places = {}
    # Functions with a help-topic parameter: the parameter's place.
    parameter_places = {}
    for text in sources.values():
        for name, body in STRUCT.findall(text):
            members = member_names(body)
            if "helpTopic" in members:
                struct_places[name] = members.index("helpTopic")
        for function, pointer, parameters in PARAMETERED.findall(text):
            name = function or pointer
            if name in KEYWORDS:
                continue
            for place, parameter in enumerate(split_top(parameters)):
                if re.search(r"\b[pP]?[hH]elpTopic$", parameter.strip()):
                    parameter_places[name] = place
    words = {}
    for path, text in sources.items():
        constants = dict(CONSTANT.findall(text))

        def add(found, where):
            for word in found:
                words.setdefault(word, where)

        callees = {m.group(1) for m in HELP_CALL.finditer(text)} | set(ALIAS.findall(text))
        for callee in callees:
            for match in re.finditer(r"\b%s\s*\(" % re.escape(callee), text):
                add(values(balanced(text, match.end() - 1), constants), path)
        for callee, place in parameter_places.items():
            for match in re.finditer(r"(?:\.|->|\b)%s\s*\(" % re.escape(callee), text):
                arguments = split_top(balanced(text, match.end() - 1))
                if place < len(arguments):
                    add(values(arguments[place], constants), path)
        for struct, place in struct_places.items():
            for match in re.finditer(r"\b%s\s+\w+\s*=?\s*\{" % re.escape(struct), text):
                fields = split_top(balanced(text, match.end() - 1, "{", "}"))
                if place < len(fields) and not fields[place].startswith("."):
                    add(values(fields[place], constants), path)
        for expression in DESIGNATED.findall(text):
            add(values(expression, constants), path)
        add({"kb" + n for n in ARTICLE.findall(text)}, path)
    return words


class Links(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.links = []

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if name in ("href", "src") and value is not None:
                self.links.append(value)


def page_links(path):
    parser = Links()
    with open(path, encoding="utf-8") as f:
        parser.feed(f.read())
    return parser.links


def check(tree):
    """The faults found, one line each."""
    faults = []
    words = topic_words(tree)
    folder = os.path.join(tree, "help")
    pages = {name[:-5] for name in os.listdir(folder) if name.endswith(".html")}
    for word in sorted(set(words) - pages):
        faults.append("no page for the topic word %r (named in %s)" % (word, words[word]))
    for word in sorted(pages - set(words) - {"index"}):
        faults.append("the page %s.html is named by no topic word" % word)
    if len(words) < 20:
        faults.append("only %d topic words found: the patterns no longer match the sources" % len(words))
    for page in sorted(pages):
        for link in page_links(os.path.join(folder, page + ".html")):
            target = link.split("#", 1)[0]
            if re.match(r"^[a-z]+:", link) or target.startswith("/") or "/" in target:
                faults.append("%s.html links outside the help folder: %s" % (page, link))
            elif target and not os.path.isfile(os.path.join(folder, target)):
                faults.append("%s.html links to %s, which is not in help/" % (page, link))
    if "index" in pages:
        linked = {link.split("#", 1)[0] for link in page_links(os.path.join(folder, "index.html"))}
        for page in sorted(pages - {"index"}):
            if page + ".html" not in linked:
                faults.append("index.html does not link %s.html" % page)
    else:
        faults.append("there is no index.html")
    return faults, words


def main():
    faults, words = check(sys.argv[1])
    for fault in faults:
        print(fault)
    if not faults:
        print("%d topic words, each with its page; the index links every page" % len(words))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

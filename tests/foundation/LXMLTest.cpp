// The XML reader against xmllint, its errors, stops and files.
#include "foundation/LXML.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/LMarkup.h"
#include "foundation/LSystemUtils.h"
#include "foundation/LTaskContext.h"
#include "testsupport/TestHome.h"

namespace {

// A compact picture of a tree: elements as name{attributes}(children),
// text nodes in double quotes.
std::string Dump(const LXMLNode* node) {
  // Siblings are joined by commas and children come from recursion, so the depth of the calls
  // follows the depth of the tree. A null node gives "", which is why an element without children
  // ends in "()".
  std::string s;
  for (; node; node = node->pNext) {
    if (!s.empty()) s += ",";
    // A null szName is what marks a text node; its content is in szText.
    if (!node->szName) {
      s += "\"" + std::string(node->szText) + "\"";
      continue;
    }
    s += node->szName;
    if (node->mapAttributes.pRoot) {
      s += "{";
      bool first = true;
      for (auto* a = node->mapAttributes.First(); a; a = LStringMap::Next(a)) {
        if (!first) s += ";";
        first = false;
        // An attribute may have no value object; it prints like an empty one, as "y=".
        s += std::string(a->key.c_str()) + "=" + (a->value ? a->value->c_str() : "");
      }
      s += "}";
    }
    s += "(" + Dump(node->pFirstChild) + ")";
  }
  return s;
}

struct Parsed {
  std::string tree;
  std::string error;
};

Parsed Parse(const std::string& text) {
  LXMLNode root;
  // The buffer has to start empty, since the parser keeps an error it finds there and would not
  // record its own.
  char error[kShortTextSize] = "";
  ParseXMLString(&root, text.c_str(), error);
  // Both results are copied into strings here, before root and its tree are destroyed on return.
  return {Dump(root.pFirstChild), error};
}

std::string Write(const LXMLNode* first, int level = 0) {
  LString out;
  for (const LXMLNode* n = first; n; n = n->pNext) WriteXML(n, out, level);
  return out.c_str();
}

std::string SourceDir() {
  // Without the variable the fixtures are looked up from the current directory, so the tests must
  // then run from the top of the source tree.
  const char* dir = std::getenv("PW_SOURCE_DIR");
  return dir ? dir : ".";
}

// ---- Canonical form, as xmllint --c14n writes it ----

std::string CanonicalEscape(const char* text, bool attribute) {
  // Attribute values need quotes, tabs and line breaks escaped but keep ">"; text is the other way
  // round. A carriage return is escaped in both, since a parser would otherwise turn it into a
  // line feed.
  std::string s;
  for (const char* p = text; *p; ++p) {
    switch (*p) {
      case '&':
        s += "&amp;";
        break;
      case '<':
        s += "&lt;";
        break;
      case '>':
        s += attribute ? ">" : "&gt;";
        break;
      case '"':
        s += attribute ? "&quot;" : "\"";
        break;
      case '\t':
        s += attribute ? "&#x9;" : "\t";
        break;
      case '\n':
        s += attribute ? "&#xA;" : "\n";
        break;
      case '\r':
        s += "&#xD;";
        break;
      default:
        s += *p;
    }
  }
  return s;
}

std::string Canonical(const LXMLNode* node) {
  if (!node->szName) return CanonicalEscape(node->szText, false);
  const std::string name = node->szName;
  if (name == "!--") return "<!--" + std::string(node->GetText()) + "-->";
  // Canonical form has no CDATA sections; their content becomes ordinary escaped text.
  if (name == "![CDATA[") return CanonicalEscape(node->GetText(), false);
  // The XML declaration and DOCTYPE give an empty string. This test has to follow the two above,
  // because the names of comments and CDATA nodes start with '!' as well.
  if (name[0] == '?' || name[0] == '!') return "";
  std::string s = "<" + name;
  // Canonical form wants attributes sorted, and nothing sorts them here: the order is the one in
  // which the map hands out its keys.
  for (auto* a = node->mapAttributes.First(); a; a = LStringMap::Next(a))
    s += " " + std::string(a->key.c_str()) + "=\"" + CanonicalEscape(a->value ? a->value->c_str() : "", true) + "\"";
  s += ">";
  for (const LXMLNode* c = node->pFirstChild; c; c = c->pNext) s += Canonical(c);
  // An element without children is still written as a start and an end tag, as canonical form
  // asks, never as <name/>.
  return s + "</" + name + ">";
}

// Top-level nodes: those before the document element end with a line
// break, those after it start with one.
std::string CanonicalDocument(const LXMLNode* root) {
  std::string s;
  bool afterRoot = false;
  for (const LXMLNode* n = root->pFirstChild; n; n = n->pNext) {
    std::string part = Canonical(n);
    // Nodes that canonical form leaves out must not add a line break either, so they are passed
    // over before the breaks are placed.
    if (part.empty()) continue;
    // Comments are told from the document element by the '!' in their name. A comment, r and
    // another comment give "<!--a-->", a break, "<r></r>", a break and "<!--b-->".
    const bool element = n->szName && n->szName[0] != '!';
    if (element) {
      s += part;
      afterRoot = true;
    } else {
      s += afterRoot ? "\n" + part : part + "\n";
    }
  }
  return s;
}

std::string XmllintCanonical(const std::string& path, int* status) {
  // --noblanks drops the blank nodes that indentation leaves, since the reader under test does not
  // keep tabs and line breaks between elements.
  return pwtest::RunProgram({"xmllint", "--noblanks", "--c14n", path}, status);
}

const char* const kFixtures[] = {"institutions.xml", "settings.xml", "mixed.xml", "ofx2.xml"};
// Indenting changes the text of mixed content (text beside elements).
bool HasMixedContent(const char* fixture) { return std::string(fixture) == "mixed.xml"; }

// ---- A task context that asks to stop after a number of questions ----

class StopAfterContext : public LSimpleTaskContext {
 public:
  explicit StopAfterContext(int n) : nLeft(n) {}
  // Compares before it counts down: with 3 the first three answers are no and the fourth is yes.
  // The count keeps falling, so later answers stay yes; with 0 the first one is already yes.
  bool IsStopRequested() override { return nLeft-- <= 0; }
  int nLeft;
};

}  // namespace

// ---- Reading ----

TEST(XMLReader, BuildsTheTreesOfSmallDocuments) {
  // The trees are in the form Dump writes. Lenient cases are included: of a repeated attribute the
  // last value wins, one without a value is empty, and an unknown entity such as &nbsp; leaves
  // just "&".
  const struct {
    const char* text;
    const char* tree;
  } cases[] = {
      {"<a x=1 y=\"2 3\"/>", "a{x=1;y=2 3}()"},
      {"<t>a &gt; b</t>", "t(\"a > b\")"},
      {"<t>&#x41;&#65;</t>", "t(\"AA\")"},
      {"<t>&#233;</t>", "t(\"\xC3\xA9\")"},
      {"<t>&#x1F600;</t>", "t(\"\xF0\x9F\x98\x80\")"},
      {"<t>&nbsp;</t>", "t(\"&\")"},
      {"<t>&quot;&apos;&lt;&amp;</t>", "t(\"\"'<&\")"},
      // Tabs and line breaks between elements are no text; blanks are.
      {"<a>\n\t<b/>\n\t<c>x</c>\n</a>", "a(b(),c(\"x\"))"},
      {"<a>\r\n  <b/>\r\n</a>", "a(\"  \",b())"},
      // xml:space preserves, whatever its value, for the whole subtree.
      {"<a xml:space=\"default\">\n\t<b>\tx\t</b>\n</a>", "a{xml:space=default}(\"\n\t\",b(\"\tx\t\"),\"\n\")"},
      {"<a><!-- note --><![CDATA[<raw> & ]]]></a>", "a(!--(\" note \"),![CDATA[(\"<raw> & ]\"))"},
      {"<!DOCTYPE note [<!ENTITY x \"y\">]><n/>", "!DOCTYPE(\" note [<!ENTITY x \"y\">]\"),n()"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>", "?xml{encoding=UTF-8;version=1.0}(),r()"},
      // The question mark of "?>" after a blank is no attribute.
      {"<?xml version=\"1.0\" ?>\n<r/>", "?xml{version=1.0}(),r()"},
      {"<a x = \"1\" x='2' y>t</a>", "a{x=2;y=}(\"t\")"},
      {"<a>1</a><b>2</b>", "a(\"1\"),b(\"2\")"},
      {"<p>Hello <b>big</b> world</p>", "p(\"Hello \",b(\"big\"),\" world\")"},
  };
  for (const auto& c : cases) {
    Parsed p = Parse(c.text);
    EXPECT_EQ(p.tree, c.tree) << c.text;
    // Oddities the reader tolerates, such as unquoted attribute values, must not be recorded as
    // errors.
    EXPECT_EQ(p.error, "") << c.text;
  }
}

TEST(XMLReader, RecordsOnlyTheFirstErrorWithLineAndColumnAndGoesOn) {
  // The column is the place reached when the fault is noticed, not where it began: "<a><b></a>"
  // has ten characters and reports column 11. The tree shows what survives; after the stray </b>
  // at top level, <c/> is no longer read.
  const struct {
    const char* text;
    const char* tree;
    const char* error;
  } cases[] = {
      {"<a><b></a>", "a(b())",
       "Ln 1, Col 11: Element <b> should be terminated with </b>, was with a. Check you have "
       "terminated your element properly."},
      {"<a>\n  text", "a(\"  text\")",
       "Ln 2, Col 7: (EOF) Element <a> should be terminated with </a>. Check you have "
       "terminated your element properly."},
      {"<a/></b><c/>", "a()", "Ln 1, Col 9: Misplaced </b> which does not match a <b>."},
      {"<a>< b</a>", "a(),\"b\"", "Ln 1, Col 6: Misplaced < without name. Use &lt; instead of < if appropriate."},
      {"<r>\n<a x=\"1\"", "r(a{x=1}())", "Ln 2, Col 9: Tag <a> does not have a closing '>'"},
      {"<a>A & B</a>", "a(\"A B\")",
       "Ln 1, Col 8: Strings starting with an ampersand (&) must end with a semicolon (;). "
       "Either replace the '&' with '&amp;' or add a ';' at the end of the control string."},
      {"<a>&#xD800;x</a>", "a(\"x\")", "Ln 1, Col 12: Invalid XML character reference"},
      {"<a>&#;</a>", "a()", "Ln 1, Col 7: Invalid XML character reference"},
      {"<a>&#x110000;</a>", "a()", "Ln 1, Col 14: Invalid XML character reference"},
      {"<r><!-- open", "r(!--(\" open\"))",
       "Ln 1, Col 13: (EOF) Element <!--> should be terminated with </!-->. Check you have "
       "terminated your element properly."},
  };
  for (const auto& c : cases) {
    Parsed p = Parse(c.text);
    EXPECT_EQ(p.tree, c.tree) << c.text;
    EXPECT_EQ(p.error, c.error) << c.text;
  }
  // An error already in the buffer is kept.
  LXMLNode root;
  char error[kShortTextSize] = "earlier";
  ParseXMLString(&root, "<a>", error);
  EXPECT_STREQ(error, "earlier");
}

TEST(XMLReader, BrokenFilesAreRejectedByXmllintOnTheLineWeReport) {
  const std::string dir = pwtest::MakeTempDir("broken");
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"<a>\n<b>\n</a>\n", "Ln 3, Col 5: Element <b>"},
      {"<a>\n\tx & y\n</a>\n", "Ln 2, Col 6: Strings starting"},
      {"<doc>\n\t<item>1</item>\n\t<item>2</itme>\n</doc>\n", "Ln 3, Col 16: Element <item>"},
      {"<doc>\n\t<item>&#xD800;</item>\n</doc>\n", "Ln 2, Col 16: Invalid XML character reference"},
  };
  for (const auto& c : cases) {
    Parsed p = Parse(c.text);
    // Only the beginning of the message is compared, as the expected texts are shortened.
    EXPECT_EQ(p.error.compare(0, std::strlen(c.error), c.error), 0) << p.error;
    const std::string path = dir + "/broken.xml";
    ASSERT_TRUE(pwtest::WriteFileText(path, c.text));
    int status = 0;
    // The path is passed as $0, so the shell needs no quoting of its characters inside the
    // command. 2>&1 is there because xmllint writes its reports to standard error.
    pwtest::RunProgram({"sh", "-c", "xmllint --noout \"$0\" 2>&1", path}, &status);
    EXPECT_NE(status, 0) << c.text;
    // A second run of the same command, this time for its output; the first one was for the exit
    // status.
    const std::string report = pwtest::RunProgram({"sh", "-c", "xmllint --noout \"$0\" 2>&1", path});
    // Takes the digits between "Ln " and the comma: for "Ln 3, Col 5" the comma is at index 4, so
    // one character from index 3 gives "3".
    const std::string line = std::string(c.error).substr(3, std::string(c.error).find(',') - 3);
    EXPECT_NE(report.find(path + ":" + line + ":"), std::string::npos) << report;
  }
}

TEST(XMLReader, TreesAgreeWithXmllintOnWellFormedFiles) {
  for (const char* name : kFixtures) {
    const std::string path = SourceDir() + "/tests/data/xml/" + name;
    LXMLNode root;
    char error[kShortTextSize] = "";
    EXPECT_EQ(LoadXMLFile(&root, nullptr, path.c_str(), error), kTaskDone) << name;
    EXPECT_STREQ(error, "") << name;
    int status = -1;
    const std::string reference = XmllintCanonical(path, &status);
    ASSERT_EQ(status, 0) << name;
    // Both sides are in canonical form, so differences in quoting, attribute order or CDATA do not
    // count, only those in content.
    EXPECT_EQ(CanonicalDocument(&root), reference) << name;
  }
}

TEST(XMLReader, StopsWhenTheTaskContextAsksAndRefusesTooDeepNesting) {
  std::string big = "<list>";
  for (int i = 0; i < 2000; ++i) big += "<item>" + std::to_string(i) + "</item>";
  big += "</list>";
  LXMLParseState state;
  state.pText = big.c_str();
  StopAfterContext context(3);
  state.pContext = &context;
  LXMLNode root;
  ParseXMLContent(&root, &state);
  EXPECT_TRUE(state.bStopped);
  // A stop is signalled by bStopped alone and leaves no error text.
  EXPECT_STREQ(state.szError, "");
  ASSERT_NE(root.FindChild("list"), nullptr);
  // Stopped after the fourth question, at 4 x 512 characters.
  LXMLChildIterator it;
  int items = 0;
  for (bool more = it.Start(root.FindChild("list"), "item"); more; more = it.Next()) ++items;
  // By 2048 characters roughly 134 items have gone by, so the bounds are wide: they only show that
  // reading began and ended early.
  EXPECT_GT(items, 50);
  EXPECT_LT(items, 2000);

  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  Parsed p = Parse(deep);
  // Each "<a>" takes three characters, so 256 levels fill 768 and the error is reported at column
  // 769, long before the 100000 tags are used up.
  EXPECT_EQ(p.error, "Ln 1, Col 769: Elements are nested more than 256 levels deep.");
}

TEST(XMLReader, LoadsFilesAndReportsThoseItCannotRead) {
  const std::string dir = pwtest::MakeTempDir("load");
  LXMLNode root;
  char error[kShortTextSize] = "";
  const std::string missing = dir + "/missing.xml";
  EXPECT_EQ(LoadXMLFile(&root, nullptr, missing.c_str(), error), kTaskFailed);
  EXPECT_EQ(std::string(error), "File does not exist: " + missing);

  // UTF-16 with a byte-order mark is read as UTF-8.
  const std::string utf16 = dir + "/utf16.xml";
  std::string bytes = "\xFF\xFE";
  // Each character becomes a little-endian unit by adding a zero byte; the braces build a string
  // of exactly two chars, NUL included.
  for (char c : std::string("<a>\xE9</a>")) bytes += std::string{c, '\0'};
  // Offset 8 is the unit of U+00E9: two bytes of mark and three units for "<a>". The length 2 is
  // needed because the literal holds a NUL.
  bytes.replace(2 + 3 * 2, 2, "\xE9\x00", 2);
  ASSERT_TRUE(pwtest::WriteFileText(utf16, bytes));
  // Must be cleared again, as the message of the missing file is still in the buffer and would be
  // kept.
  error[0] = '\0';
  EXPECT_EQ(LoadXMLFile(&root, nullptr, utf16.c_str(), error), kTaskDone);
  EXPECT_EQ(Dump(root.pFirstChild), "a(\"\xC3\xA9\")");

  // A file whose text may not fit in the memory left is refused.
  SetAvailableMemoryForTesting(20 * 10);
  error[0] = '\0';
  EXPECT_EQ(LoadXMLFile(&root, nullptr, utf16.c_str(), error), kTaskFailed);
  EXPECT_STREQ(error, "Conversion failed. Low memory. The file is too large to convert.");
  // The limit is not tied to this test's objects, so it has to be reset before the load below and
  // the tests that follow.
  SetAvailableMemoryForTesting(0);

  StopAfterContext stop(0);
  EXPECT_EQ(LoadXMLFile(&root, &stop, utf16.c_str(), error), kTaskStopped);
}

// ---- Node helpers ----

TEST(XMLNode, LooksUpChildrenTextsAndAttributes) {
  LXMLNode root;
  char error[kShortTextSize] = "";
  ParseXMLString(&root,
                 "<fi id=\"7\" empty><name>Bank</name><rate>2.5</rate><bad>x</bad><blank></blank>"
                 "<agg><inner>1</inner></agg><name>Second</name></fi>",
                 error);
  const LXMLNode* fi = root.FindChild("fi");
  ASSERT_NE(fi, nullptr);
  char text[kShortTextSize];
  fi->GetChildText("name", "none", text);
  EXPECT_STREQ(text, "Bank");
  fi->GetChildText("missing", "none", text);
  EXPECT_STREQ(text, "none");
  // A child that exists but holds an element instead of text gives "", not the default; the
  // default is for a missing child.
  fi->GetChildText("agg", "none", text);
  EXPECT_STREQ(text, "");
  EXPECT_DOUBLE_EQ(fi->GetChildDouble("rate", -1), 2.5);
  // Text that is no number counts as 0, while an empty or missing child gives the default, so 0
  // alone does not prove that a number was there.
  EXPECT_DOUBLE_EQ(fi->GetChildDouble("bad", -1), 0);
  EXPECT_DOUBLE_EQ(fi->GetChildDouble("blank", -1), -1);
  EXPECT_DOUBLE_EQ(fi->GetChildDouble("missing", -1), -1);
  EXPECT_STREQ(GetXMLAttributeText(fi->mapAttributes, "id", "d"), "7");
  EXPECT_STREQ(GetXMLAttributeText(fi->mapAttributes, "empty", "d"), "");
  EXPECT_STREQ(GetXMLAttributeText(fi->mapAttributes, "none", "d"), "d");
  EXPECT_STREQ(fi->FindChild("name")->GetText(), "Bank");
  EXPECT_STREQ(fi->GetText(), "");

  // A long text is cut at 259 bytes.
  LXMLNode big;
  std::string long_text = "<v>" + std::string(400, 'x') + "</v>";
  ParseXMLString(&big, long_text.c_str(), error);
  big.GetChildText("v", "", text);
  EXPECT_EQ(std::string(text), std::string(259, 'x'));
}

TEST(XMLNode, IteratorsWalkAndUnlinkChildrenByName) {
  LXMLNode root;
  char error[kShortTextSize] = "";
  ParseXMLString(&root, "<l><i>1</i><x/><i>2</i><i>3</i><y/></l>", error);
  LXMLNode* list = root.FindChild("l");
  std::string seen;
  LXMLChildIterator it;
  for (bool more = it.Start(list, "i"); more; more = it.Next()) seen += it.pPosition->GetText();
  EXPECT_EQ(seen, "123");
  EXPECT_FALSE(it.Start(list, "none"));

  // Unlink every "i" but the one holding 2.
  for (bool more = it.StartBefore(list, "i"); more; more = it.NextBefore()) {
    // The iterator stands before the match, so the link is the pointer that leads to it. For the
    // first "i" that is the parent's own child pointer, which is why removal needs no special
    // case.
    LXMLNode** link = it.GetLink();
    LXMLNode* match = *link;
    if (std::string(match->GetText()) == "2") continue;
    *link = match->pNext;
    // Cut off from its siblings first, so that deleting the match cannot reach the nodes that stay
    // in the list.
    match->pNext = nullptr;
    delete match;
  }
  EXPECT_EQ(Dump(list->pFirstChild), "x(),i(\"2\"),y()");
  // When no further match follows, the iterator has moved on to the last child.
  EXPECT_EQ(it.pPosition, list->FindChild("y"));
  EXPECT_FALSE(it.StartBefore(list, "none"));
}

// ---- Writing ----

TEST(XMLWriter, WritesIndentedTextInAttributeOrder) {
  LXMLNode root;
  LXMLNode* e = root.AppendElement("e");
  e->SetAttribute("z", "1");
  e->SetAttribute("a", "<&\"'>");
  // The attributes come out by name, not in the order they were set. The apostrophe stays as it is
  // because values are written in double quotes.
  EXPECT_EQ(Write(root.pFirstChild), "<e a=\"&lt;&amp;&quot;'&gt;\" z=\"1\"/>\n");

  LXMLNode parsed;
  char error[kShortTextSize] = "";
  ParseXMLString(&parsed, "<?xml encoding=\"UTF-8\" version=\"1.0\" standalone=\"yes\"?>", error);
  // The declaration is the exception to the order by name: XML demands version, encoding,
  // standalone, whatever order the input had.
  EXPECT_EQ(Write(parsed.pFirstChild), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");

  LXMLNode doc;
  ParseXMLString(&doc, "<a><b x=\"1\">t\r\nu</b><c/><d>  </d><!--k--></a>", error);
  // An element whose text is only white space is written empty.
  EXPECT_EQ(Write(doc.pFirstChild), "<a>\n\t<b x=\"1\">t\nu</b>\n\t<c/>\n\t<d/>\n\t<!--k-->\n</a>\n");
  // Level -1 drops the tabs and the breaks between children, yet a break still follows </b> and
  // </a>, though not the empty c and d.
  EXPECT_EQ(Write(doc.pFirstChild, -1), "<a><b x=\"1\">t\nu</b>\n<c/><d/><!--k--></a>\n");

  LXMLNode blank;
  blank.szText = MarkupDuplicate(" \t\r\n");
  LString out;
  // The result false says that nothing was written for the node.
  EXPECT_FALSE(WriteXML(&blank, out, 0));
  EXPECT_EQ(out.nLength, 0u);
}

TEST(XMLWriter, OutputIsWellFormedAndReadsBackTheSame) {
  const std::string dir = pwtest::MakeTempDir("write");
  for (const char* name : kFixtures) {
    const std::string path = SourceDir() + "/tests/data/xml/" + name;
    LXMLNode root;
    char error[kShortTextSize] = "";
    ASSERT_EQ(LoadXMLFile(&root, nullptr, path.c_str(), error), kTaskDone);
    const std::string written = Write(root.pFirstChild);
    const std::string copy = dir + "/" + name;
    ASSERT_TRUE(pwtest::WriteFileText(copy, written));
    int status = -1;
    // xmllint sees the same document in what we wrote.
    const std::string canonical = XmllintCanonical(copy, &status);
    EXPECT_EQ(status, 0) << written;
    if (!HasMixedContent(name)) {
      // Indenting must not alter the document: the canonical form of the copy equals that of the
      // original file. Mixed content is exempt from this comparison only, not from the checks
      // below.
      EXPECT_EQ(canonical, XmllintCanonical(path, nullptr)) << written;
    }
    // A tab-indented file reads back into the same tree, and writes the same
    // text again.
    LXMLNode again;
    ParseXMLString(&again, written.c_str(), error);
    EXPECT_STREQ(error, "") << name;
    EXPECT_EQ(Dump(again.pFirstChild), Dump(root.pFirstChild)) << name;
    // Writing has to be stable: a second round of reading and writing gives the same bytes, so
    // saved files do not change each time.
    EXPECT_EQ(Write(again.pFirstChild), written) << name;
  }

  // A tree built in code with texts that need escaping.
  LXMLNode root;
  LXMLNode* top = root.AppendElement("top");
  // Quotes, an ampersand, angle brackets and a tab in one value; each must survive writing and
  // reading for the trees to match at the end.
  top->SetAttribute("q", "say \"hi\" & <go>\tnow");
  top->AppendElement("leaf")->AppendText("a < b && c > \"d\" 'e'\nline two \xE2\x98\x83");
  top->AppendElement("empty");
  const std::string written = Write(root.pFirstChild);
  const std::string copy = dir + "/built.xml";
  ASSERT_TRUE(pwtest::WriteFileText(copy, written));
  int status = -1;
  pwtest::RunProgram({"xmllint", "--noout", copy}, &status);
  EXPECT_EQ(status, 0) << written;
  EXPECT_EQ(Parse(written).tree, Dump(root.pFirstChild));
}

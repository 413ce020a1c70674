// The OFX SGML reader: unclosed leaves, errors, child values and statements
// read as ofxdump reads them.
#include "foundation/LSGML.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/TestHome.h"

namespace {

// Writes a chain of siblings as NAME{attribute=value;}(children), with texts in quotes and commas
// between siblings: <S><MEMO></MEMO><NAME>n</S> becomes S(MEMO,NAME("n")). Siblings are walked in
// a loop and children by recursion, so the stack grows with the depth of the tree alone.
std::string Dump(const LSGMLNode* node) {
  std::string s;
  for (; node; node = node->pNext) {
    if (!s.empty()) s += ",";
    // A node without a name is a piece of text.
    if (!node->szName) {
      s += "\"" + std::string(node->szValue) + "\"";
      continue;
    }
    s += node->szName;
    // Checked first, so that an element without attributes gets no empty braces.
    if (node->mapAttributes.pRoot) {
      s += "{";
      for (auto* a = node->mapAttributes.First(); a; a = LStringMap::Next(a))
        s += std::string(a->key.c_str()) + "=" + a->value->c_str() + ";";
      s += "}";
    }
    if (node->pFirstChild) s += "(" + Dump(node->pFirstChild) + ")";
  }
  return s;
}

struct Parsed {
  std::string tree;
  std::string error;
};

Parsed Parse(const std::string& text) {
  LSGMLNode root;
  LSGMLParser parser(text.c_str());
  root.ParseContent(parser);
  // The root is an unnamed holder, so the dump starts at its first child. Both strings are copied
  // out before the root and the parser are destroyed.
  return {Dump(root.pFirstChild), parser.szError};
}

std::string SourceDir() {
  const char* dir = std::getenv("PW_SOURCE_DIR");
  // Without the variable the data files are looked for below the current folder.
  return dir ? dir : ".";
}

// ---- What a statement says, in one line per fact ----

std::string Child(const LSGMLNode* node, const char* name) {
  char text[kShortTextSize];
  // A missing child and an empty one both give an empty text. Where the difference matters, as for
  // CHECKNUM and MEMO, the caller asks FindChild first.
  node->GetChildText(name, "", text);
  return text;
}

std::string Amount(double value) {
  // Two decimals, so that amounts can be compared as text with those ofxdump prints: -42.5 becomes
  // -42.50.
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

void AddStatus(std::vector<std::string>& facts, const LSGMLNode* response) {
  const LSGMLNode* status = response->FindChild("STATUS");
  if (!status) return;
  // A missing CODE shows as -1, since 0 is a real code.
  facts.push_back("status " + std::string(response->szName) + " " + std::to_string(status->GetChildInt("CODE", -1)) +
                  " " + Child(status, "SEVERITY"));
}

// The facts of a statement file as read by our reader.
std::vector<std::string> OurFacts(const std::string& text) {
  std::vector<std::string> facts;
  // An OFX file has header lines before its first tag, which are skipped here. Without the tag,
  // reading starts at the beginning of the text.
  const size_t start = text.find("<OFX>");
  LSGMLNode root;
  LSGMLParser parser(text.c_str() + (start == std::string::npos ? 0 : start));
  root.ParseContent(parser);
  const LSGMLNode* ofx = root.FindChild("OFX");
  if (!ofx) return facts;
  // Walks two levels below OFX: the message sets, such as SIGNONMSGSRSV1, and in them the
  // responses, such as SONRS. Nodes without a name are texts and are passed over.
  for (const LSGMLNode* set = ofx->pFirstChild; set; set = set->pNext) {
    if (!set->szName) continue;
    for (const LSGMLNode* rs = set->pFirstChild; rs; rs = rs->pNext) {
      if (!rs->szName) continue;
      AddStatus(facts, rs);
      const LSGMLNode* stmt = rs->FindChild("STMTRS");
      if (!stmt) stmt = rs->FindChild("CCSTMTRS");
      // A response without a statement, such as the sign-on, adds no more than its status.
      if (!stmt) continue;
      const std::string currency = Child(stmt, "CURDEF");
      const LSGMLNode* account = stmt->FindChild("BANKACCTFROM");
      // A statement without a bank account is taken as one of a credit card. Its type is then the
      // fixed word CREDITCARD, because a card account in OFX has no ACCTTYPE.
      const bool card = !account;
      if (card) account = stmt->FindChild("CCACCTFROM");
      facts.push_back("account " + Child(account, "ACCTID") + " bank=" + Child(account, "BANKID") + " type=" +
                      (card ? std::string("CREDITCARD") : Child(account, "ACCTTYPE")) + " currency=" + currency);
      const LSGMLNode* list = stmt->FindChild("BANKTRANLIST");
      std::string line = "statement " + currency;
      // The first eight characters are the date without its time, the form DumpDate produces:
      // 20240103105900 becomes 20240103.
      if (list) line += " from=" + Child(list, "DTSTART").substr(0, 8) + " to=" + Child(list, "DTEND").substr(0, 8);
      if (const LSGMLNode* bal = stmt->FindChild("LEDGERBAL"))
        line += " ledger=" + Amount(bal->GetChildDouble("BALAMT", 0));
      if (const LSGMLNode* bal = stmt->FindChild("AVAILBAL"))
        line += " available=" + Amount(bal->GetChildDouble("BALAMT", 0));
      facts.push_back(line);
      if (!list) continue;
      for (LSGMLChildIterator it(list, "STMTTRN"); it.pCur; it.Next()) {
        const LSGMLNode* t = it.pCur;
        std::string f = "transaction " + Child(t, "TRNTYPE") + " " + Child(t, "DTPOSTED").substr(0, 8) + " " +
                        Amount(t->GetChildDouble("TRNAMT", 0)) + " id=" + Child(t, "FITID");
        // Optional parts appear only if the element exists, matching the has() checks on the
        // ofxdump side.
        if (t->FindChild("CHECKNUM")) f += " check=" + Child(t, "CHECKNUM");
        f += " name=" + Child(t, "NAME");
        if (t->FindChild("MEMO")) f += " memo=" + Child(t, "MEMO");
        facts.push_back(f);
      }
    }
  }
  return facts;
}

std::string Trim(const std::string& s) {
  // Removes blanks but no TABs. For "  ab " the two positions are 2 and 3, which gives a length of
  // 2. A text with nothing but blanks yields npos and is caught before substr, which would throw.
  size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// "Wed Jan  3 10:59:00 2024 UTC" as 20240103.
std::string DumpDate(const std::string& text) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Extraction skips runs of blanks, so the padded day in "Jan  3" reads as 3; the format below
  // pads it again to 03.
  std::istringstream in(text);
  std::string weekday, month, time, year;
  int day = 0;
  in >> weekday >> month >> day >> time >> year;
  // An index from 0 to 11, printed with one added, so Jan gives 01. An unknown month stops at 12
  // and prints as 13, which makes the comparison fail visibly.
  int m = 0;
  while (m < 12 && month != kMonths[m]) ++m;
  char out[16];
  std::snprintf(out, sizeof out, "%s%02d%02d", year.c_str(), m + 1, day);
  return out;
}

// The same facts as libofx's ofxdump prints them. It exits with 1 when its
// parser reported errors it recovered from (end tags of closed leaves).
std::vector<std::string> OfxdumpFacts(const std::string& path) {
  int status = -1;
  // The word after the script becomes $0, so the path reaches ofxdump whole, whatever characters
  // it holds. TZ=UTC fixes the zone of the printed times; a local zone could move a posting to the
  // day before or after.
  const std::string out = pwtest::RunProgram({"sh", "-c", "TZ=UTC exec ofxdump \"$0\" 2>/dev/null", path}, &status);
  EXPECT_TRUE(status == 0 || status == 1) << path << ": " << status;
  std::vector<std::string> facts;
  // The key and value lines read since the last heading, which is kept in `kind`. Together they
  // make up one fact.
  std::vector<std::pair<std::string, std::string>> block;
  std::string kind;
  // The first line with the key wins, and a missing key gives an empty text.
  auto value = [&block](const std::string& key) {
    for (auto& kv : block)
      if (kv.first == key) return kv.second;
    return std::string();
  };
  auto has = [&block](const std::string& key) {
    for (auto& kv : block)
      if (kv.first == key) return true;
    return false;
  };
  // Turns the collected block into a fact and empties it. A block has no end mark, so this runs at
  // each new heading and once more after the last line. Before the first heading `kind` is empty
  // and no branch applies; headings not named here add nothing.
  auto flush = [&] {
    if (kind == "ofx_proc_status():") {
      // Keeps what stands before the first comma; without a comma find gives npos and the whole
      // text stays.
      std::string code = value("Code");
      facts.push_back("status " + value("Ofx entity this status is relevant to") + " " +
                      code.substr(0, code.find(',')) + " " + value("Severity"));
    } else if (kind == "ofx_proc_account():") {
      facts.push_back("account " + value("Account #") + " bank=" + value("Bank ID") + " type=" + value("Account type") +
                      " currency=" + value("Default Currency"));
    } else if (kind == "ofx_proc_statement():") {
      std::string line = "statement " + value("Default Currency");
      // Asked first, because DumpDate would turn an empty text into a meaningless date.
      if (has("Start date of this statement"))
        line += " from=" + DumpDate(value("Start date of this statement")) +
                " to=" + DumpDate(value("End date of this statement"));
      if (has("Ledger balance")) line += " ledger=" + value("Ledger balance");
      if (has("Available balance")) line += " available=" + value("Available balance");
      facts.push_back(line);
    } else if (kind == "ofx_proc_transaction():") {
      std::string type = value("Transaction type");
      // The type ends at its first colon, and the date is brought to the same eight digits as on
      // our side.
      std::string f = "transaction " + type.substr(0, type.find(':')) + " " + DumpDate(value("Date posted")) + " " +
                      value("Total money amount") + " id=" + value("Financial institution's ID for this transaction");
      if (has("Check number")) f += " check=" + value("Check number");
      f += " name=" + value("Name of payee or transaction description");
      if (has("Extra transaction information (memo)")) f += " memo=" + value("Extra transaction information (memo)");
      facts.push_back(f);
    }
    block.clear();
    kind.clear();
  };
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    // With a start position of 0, rfind looks at the beginning of the line alone, so this is a
    // test for a prefix.
    if (line.rfind("ofx_proc_", 0) == 0) {
      flush();
      kind = line;
    } else if (line.rfind("    ", 0) == 0) {
      // Splitting at the first colon keeps a time such as 10:59:00 whole in the value. The key
      // starts after the four blanks, hence the length colon - 4.
      const size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      block.emplace_back(Trim(line.substr(4, colon - 4)), Trim(line.substr(colon + 1)));
    }
  }
  flush();
  return facts;
}

}  // namespace

TEST(SGMLReader, LeavesAreClosedByTheNextTagAndEndTagsByTheirName) {
  // An element that has text is a leaf, and the next start tag closes it. In
  // <S><A>1<B>2</B></A><C>3</S> the tag <B> closes A, so the later </A> finds no open A and is
  // ignored, and A, B and C end up side by side. In <A><B> <C>1</A> B has no text, so C goes
  // inside it.
  const struct {
    const char* text;
    const char* tree;
  } cases[] = {
      {"<OFX>\r\n<SIGNONMSGSRSV1>\r\n<SONRS>\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n</STATUS>\r\n"
       "</SONRS>\r\n</SIGNONMSGSRSV1>\r\n</OFX>\r\n",
       "OFX(SIGNONMSGSRSV1(SONRS(STATUS(CODE(\"0\"),SEVERITY(\"INFO\")))))"},
      // The same on one line.
      {"<OFX><STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20240101</OFX>",
       "OFX(STATUS(CODE(\"0\"),SEVERITY(\"INFO\")),DTSERVER(\"20240101\"))"},
      // A text ends at a line break; TABs are skipped.
      {"<A>\n\t<NAME>first line\nsecond line\n\t<B>x\n</A>", "A(NAME(\"first line\"),B(\"x\"))"},
      // Blanks after a tag are no text and end nothing.
      {"<A><B> <C>1</A>", "A(B(C(\"1\")))"},
      {"<OFX> \r\n<S>  <CODE>0 \r\n</S> \r\n<T>1</OFX>", "OFX(S(CODE(\"0 \")),T(\"1\"))"},
      // An end tag that matches no open element is ignored, without a message.
      {"<A><B><C>1</X>2</A>", "A(B(C(\"1\"),\"2\"))"},
      {"</X><A>1", "A(\"1\")"},
      // Leaves closed in another order than they were opened.
      {"<L><S><A>1<B>2</B></A><C>3</S><S><A>4</S></L>", "L(S(A(\"1\"),B(\"2\"),C(\"3\")),S(A(\"4\")))"},
      // An end tag closes the innermost open element of its name and the
      // leaves still open inside it: an empty leaf does not eat it.
      {"<L><S><NAME></S><S><NAME>x</S></L>", "L(S(NAME),S(NAME(\"x\")))"},
      {"<A><B><A><C>1</A><D>2</B><E>3", "A(B(A(C(\"1\")),D(\"2\")),E(\"3\"))"},
      // CDATA is text as it stands.
      {"<NAME><![CDATA[A & B <x>]]></NAME><MEMO>m", "NAME(\"A & B <x>\"),MEMO(\"m\")"},
      {"<NAME>a <![CDATA[b]]> c<MEMO><![CDATA[open", "NAME(\"a b c\"),MEMO(\"open\")"},
      // A leaf's own end tag closes the leaf, not its parent.
      {"<S><CODE>0</CODE><SEVERITY>INFO</SEVERITY></S><T>1", "S(CODE(\"0\"),SEVERITY(\"INFO\")),T(\"1\")"},
      {"<S><MEMO></MEMO><NAME>n</S>", "S(MEMO,NAME(\"n\"))"},
      {"<NAME>A&amp;B &lt;x&gt; &quot;q&quot; &apos;</NAME>", "NAME(\"A&B <x> \"q\" '\")"},
      {"<V>&#65;&#x263A;</V>", "V(\"A:\")"},
      {"<A x=1 y=\"2 3\"/><B z='q'>t", "A{x=1;y=2 3;},B{z=q;}(\"t\")"},
      {"<?xml version=\"1.0\"?><!-- c --><OFX>", "?xml{version=1.0?;},!--{--=;c=;},OFX"},
  };
  for (const auto& c : cases) {
    Parsed p = Parse(c.text);
    EXPECT_EQ(p.tree, c.tree) << c.text;
    // Unclosed leaves and ignored end tags are no errors, so the message stays empty for every
    // row.
    EXPECT_EQ(p.error, "") << c.text;
  }
}

// Elements the reader's hook takes leave the tree as each one's content is
// complete, in document order, with their parent; the rest of the tree is
// what it would be without them.
TEST(SGMLReader, ElementsTakenAsTheyAreReadLeaveTheTree) {
  // The hook is a function pointer with a separate context pointer, so Take is static and reaches
  // its list through the context. Returning true takes the element out of the tree, false leaves
  // it there.
  struct Taken {
    std::vector<std::string> seen;  // "parent:element(children)"
    static bool Take(void* context, const LSGMLNode& parent, LSGMLNode& element) {
      if (std::strcmp(element.szName, "T") != 0) return false;
      static_cast<Taken*>(context)->seen.push_back(std::string(parent.szName ? parent.szName : "") + ":" +
                                                   Dump(&element));
      return true;
    }
  } taken;
  LSGMLNode root;
  // The first T ends at its own end tag, the second at </L>, which also closes the leaf A inside
  // it, and the third, a leaf with the text 5, at <M>. That last one lies directly under the
  // unnamed root, so its entry begins with a bare colon.
  LSGMLParser parser("<L><T><A>1<B>2</T><X>3<T><A>4</L><T>5<M>6");
  parser.pfnElementRead = &Taken::Take;
  parser.pElementReadContext = &taken;
  root.ParseContent(parser);
  EXPECT_EQ(Dump(root.pFirstChild), "L(X(\"3\")),M(\"6\")");
  EXPECT_EQ(taken.seen, (std::vector<std::string>{"L:T(A(\"1\"),B(\"2\"))", "L:T(A(\"4\"))", ":T(\"5\")"}));
  EXPECT_STREQ(parser.szError, "");
}

// The elements the text ended in, before anything closed them: what tells
// a statement cut short from one that only leaves its last tags unclosed.
std::string OpenAtEnd(const LSGMLNode* node) {
  // Names an element before those inside it, so an open C within an open A gives A,C. Closed
  // elements are searched as well, though their own names are left out.
  std::string s;
  for (; node; node = node->pNext) {
    if (node->szName && node->bOpenAtEnd) s += std::string(s.empty() ? "" : ",") + node->szName;
    const std::string inside = OpenAtEnd(node->pFirstChild);
    if (!inside.empty()) s += (s.empty() ? "" : ",") + inside;
  }
  return s;
}

TEST(SGMLReader, MarksTheElementsTheTextEndsIn) {
  // A lone '<' at the end already closes a leaf: <A><B>1< leaves just A open, while <A><B>1 leaves
  // both A and B.
  const struct {
    const char* text;
    const char* open;
  } cases[] = {
      {"<A><B>1</B></A>", ""},  {"<A><B>1</A>", ""},  // the leaf closed by its parent's end tag
      {"<A><B>1</B>\r\n", "A"},                       // only the trailing end tag is missing
      {"<A><B>1<C>2", "A,C"},                         // a leaf is closed by the next tag
      {"<A><B>1", "A,B"},       {"<A><B>1\n", "A,B"}, {"<A><B>1</B></A", "A"},  // an end tag cut before its '>'
      {"<A><B>1</B><C", "A,C"},                                                 // a start tag cut short
      {"<A><B>1<", "A"},        {"<A></A><B>", "B"},
  };
  for (const auto& c : cases) {
    LSGMLNode root;
    LSGMLParser parser(c.text);
    root.ParseContent(parser);
    EXPECT_EQ(OpenAtEnd(root.pFirstChild), c.open) << c.text;
  }
}

TEST(SGMLReader, RecordsTheFirstErrorAndGoesOn) {
  // The text stays in the tree unchanged in spite of the error. The position in a message can lie
  // well behind its cause: in the second row the '&' is the eighth character, but the message
  // names column 27.
  const struct {
    const char* text;
    const char* tree;
    const char* error;
  } cases[] = {
      // A '&' that starts no known entity is text.
      {"<NAME>A&B C<X>", "NAME(\"A&B C\"),X",
       "Ln 1, Col 11: Strings starting with an ampersand (&) must end with a semicolon (;). "
       "Either replace the '&' with '&amp;' or add a ';' at the end of the control string."},
      {"<NAME>1&1</NAME><MEMO>Web hosting</MEMO><FITID>9", "NAME(\"1&1\"),MEMO(\"Web hosting\"),FITID(\"9\")",
       "Ln 1, Col 27: Strings starting with an ampersand (&) must end with a semicolon (;). "
       "Either replace the '&' with '&amp;' or add a ';' at the end of the control string."},
      {"<A>\n<NAME>a &nbsp; b", "A(NAME(\"a &nbsp; b\"))",
       "Ln 2, Col 15: Invalid escaped ampersand character. Make sure you use &amp; in place of any "
       "& characters!"},
      {"<A>\n<B x=\"1\"", "A(B{x=1;})", "Ln 2, Col 9: Tag <B> does not have a closing '>'"},
  };
  for (const auto& c : cases) {
    Parsed p = Parse(c.text);
    EXPECT_EQ(p.tree, c.tree) << c.text;
    EXPECT_EQ(p.error, c.error) << c.text;
  }
  std::string deep;
  // Far beyond the limit on purpose. Dump calls itself once per level, so a tree this deep could
  // exhaust the stack.
  for (int i = 0; i < 100000; ++i) deep += "<A>";
  // Each tag takes three characters, so 256 levels fill 768 columns and the message points to the
  // next one, 769.
  EXPECT_EQ(Parse(deep).error, "Ln 1, Col 769: Elements are nested more than 256 levels deep.");
}

TEST(SGMLNode, ReadsChildTextsAsTextsAndNumbers) {
  LSGMLNode root;
  LSGMLParser parser(
      "<STMTTRN><TRNAMT>-42.50<CODE>15500<BAD>x<AGG><IN>1</AGG><BIG>99999999999"
      "<EMPTY></EMPTY><TRNAMT>7</STMTTRN>");
  root.ParseContent(parser);
  const LSGMLNode* t = root.FindChild("STMTTRN");
  ASSERT_NE(t, nullptr);
  char text[kShortTextSize];
  // Two children have this name, and the first one is read.
  t->GetChildText("TRNAMT", "none", text);
  EXPECT_STREQ(text, "-42.50");
  t->GetChildText("MISSING", "none", text);
  EXPECT_STREQ(text, "none");
  // The child exists but holds an element and no text of its own, so the result is empty and not
  // the default.
  t->GetChildText("AGG", "none", text);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(t->GetChildInt("CODE", -1), 15500);
  // An empty child gives 0 here and not the default, whereas GetChildDouble below returns its
  // default for the same child.
  EXPECT_EQ(t->GetChildInt("EMPTY", -1), 0);
  EXPECT_EQ(t->GetChildInt("MISSING", -1), -1);
  // A number too large for an int is held at the largest 32-bit value and does not wrap around.
  EXPECT_EQ(t->GetChildInt("BIG", -1), 2147483647);
  EXPECT_DOUBLE_EQ(t->GetChildDouble("TRNAMT", 1), -42.5);
  // Text that is no number gives 0, not the default of 1.
  EXPECT_DOUBLE_EQ(t->GetChildDouble("BAD", 1), 0);
  EXPECT_DOUBLE_EQ(t->GetChildDouble("EMPTY", 1), 1);
  int amounts = 0;
  for (LSGMLChildIterator it(t, "TRNAMT"); it.pCur; it.Next()) ++amounts;
  EXPECT_EQ(amounts, 2);
  LSGMLChildIterator none;
  EXPECT_FALSE(none.Start(t, "NONE"));
  // After a failed Start another Next is allowed and finds nothing either.
  EXPECT_FALSE(none.Next());
}

TEST(SGMLReader, StatementValuesAgreeWithOfxdump) {
  const char* const files[] = {"bank-crlf.ofx",       "bank-closed-leaves.ofx",   "card-lf.ofx",
                               "card-oneline.ofx",    "bank-reversed-leaves.ofx", "bank-trailing-blanks.ofx",
                               "bank-empty-leaf.ofx", "card-ampersand.ofx",       "card-ampersand-oneline.ofx"};
  for (const char* name : files) {
    const std::string path = SourceDir() + "/tests/data/ofx/" + name;
    const std::string text = pwtest::ReadFileText(path);
    ASSERT_FALSE(text.empty()) << path;
    const std::vector<std::string> ours = OurFacts(text);
    const std::vector<std::string> reference = OfxdumpFacts(path);
    // Guards against an empty agreement: if ofxdump printed nothing and our reader found nothing,
    // the two lists would be equal.
    EXPECT_GE(reference.size(), 5u) << name;
    // The lists are compared position by position, so OurFacts has to add its facts in the order
    // ofxdump prints them: status, account, statement, then the transactions.
    EXPECT_EQ(ours, reference) << name;
  }
}

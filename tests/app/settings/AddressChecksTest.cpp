// The e-mail address checks, as one table of addresses and lists with the
// answer each must get.
#include <gtest/gtest.h>

#include <string>

#include "app/settings/LAddressChecks.h"

namespace {

// Runs each text through both checks, IsValidEmailAddress for a single address and
// ValidateAddressList for a comma-separated list, and compares the answers with the two flags of
// its row. The texts at the length limits are built in code, 64 characters before '@' and 255
// after it. Null and the longest address are checked after the table.
TEST(AddressChecks, AddressesAndListsTable) {
  const std::string local64(64, 'a'), local65(65, 'a');
  // 251 characters and the 4 of ".com" make the 255. They are accepted as one label, so the 63
  // characters DNS allows a label are not enforced here.
  const std::string longDomain = "a@" + std::string(251, 'b') + ".com";  // 255 characters after '@'
  struct Case {
    std::string text;
    bool address;  // IsValidEmailAddress
    // Differs from address only for two addresses parted by one comma, with or without blanks; a
    // blank alone, a trailing comma or an empty entry fails both.
    bool list;     // ValidateAddressList
  } cases[] = {
      {"ann@example.com", true, true},
      {"first.last+tag_1@sub.example.co.uk", true, true},
      {"o'neil!#$%&*/=?^`{|}~-x@example.com", true, true},
      {local64 + "@example.com", true, true},
      {local65 + "@example.com", false, false},
      {longDomain, true, true},
      {"a@b" + std::string(254, 'c') + ".com", false, false},
      {"", false, false},
      {"ann", false, false},
      {"@example.com", false, false},
      {".ann@example.com", false, false},
      {"ann.@example.com", false, false},
      {"an..n@example.com", false, false},
      {"ann@example", false, false},
      {"ann@-example.com", false, false},
      {"ann@example.com-", false, false},
      {"ann@exa..mple.com", false, false},
      {"ann@exa_mple.com", false, false},
      {"ann@b@example.com", false, false},
      {"ann smith@example.com", false, false},
      {"ann@example.com,bob@example.org", false, true},
      {"ann@example.com, bob@example.org", false, true},
      {"ann@example.com ,  bob@example.org", false, true},
      {"ann@example.com bob@example.org", false, false},
      {"ann@example.com,", false, false},
      {"ann@example.com ", false, false},
      {"ann@example.com, ", false, false},
      {"ann@example.com,,bob@example.org", false, false},
      {"ann@example.com\t", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidEmailAddress(c.text.c_str()), c.address) << "[" << c.text << "]";
    EXPECT_EQ(ValidateAddressList(c.text.c_str()), c.list) << "[" << c.text << "]";
  }
  EXPECT_FALSE(IsValidEmailAddress(nullptr));
  EXPECT_FALSE(ValidateAddressList(nullptr));
  // The longest address: 64 characters, '@' and 255.
  const std::string longest = local64 + "@" + std::string(251, 'd') + ".com";
  EXPECT_EQ(longest.size(), 320u);
  EXPECT_TRUE(IsValidEmailAddress(longest.c_str()));
}

}  // namespace

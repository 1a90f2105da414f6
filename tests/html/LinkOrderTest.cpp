#include <gtest/gtest.h>
#include <unicode/coll.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "html/LinkCollation.h"
#include "html/LinkList.h"

namespace pictaro {
namespace {

// Sets LC_ALL for the life of the object (the collation reads it when made).
class CollationLocaleScope {
 public:
  explicit CollationLocaleScope(const std::string& locale) {
    if (const char* value = std::getenv("LC_ALL")) FSaved = value;
    setenv("LC_ALL", locale.empty() ? "C" : locale.c_str(), 1);
  }
  ~CollationLocaleScope() { FSaved ? setenv("LC_ALL", FSaved->c_str(), 1) : unsetenv("LC_ALL"); }
  CollationLocaleScope(const CollationLocaleScope&) = delete;
  CollationLocaleScope& operator=(const CollationLocaleScope&) = delete;

 private:
  std::optional<std::string> FSaved;
};

// The order the link list always had, worked out the slow way: the
// collation's own comparison of the case-folded links (two levels, punctuation
// counted), ties broken by the folded bytes, links equal after folding merged
// with the first form kept. The links must be valid UTF-8.
std::vector<std::string> CollatedOrder(const std::vector<std::string>& links,
                                       const std::string& locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(
      icu::Collator::createInstance(icu::Locale(locale.c_str()), status));
  collator->setStrength(icu::Collator::SECONDARY);
  collator->setAttribute(UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, status);
  EXPECT_TRUE(U_SUCCESS(status));
  struct Item {
    std::string Link;
    icu::UnicodeString Folded;
    std::string FoldedBytes;
  };
  std::vector<Item> items;
  for (const std::string& link : links) {
    // Each character folded on its own ("\xC3\x9F" stays, it does not become "ss").
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(link);
    Item item{link, {}, {}};
    for (std::int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
      item.Folded.append(u_foldCase(text.char32At(i), U_FOLD_CASE_DEFAULT));
    }
    item.Folded.toUTF8String(item.FoldedBytes);
    items.push_back(item);
  }
  std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    UErrorCode error = U_ZERO_ERROR;
    const UCollationResult order = collator->compare(a.Folded, b.Folded, error);
    return order != UCOL_EQUAL ? order == UCOL_LESS : a.FoldedBytes < b.FoldedBytes;
  });
  std::vector<std::string> ordered;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i == 0 || items[i].FoldedBytes != items[i - 1].FoldedBytes)
      ordered.push_back(items[i].Link);
  }
  return ordered;
}

std::vector<std::string> ListOrder(const std::vector<std::string>& links) {
  TLinkList list;
  for (std::size_t i = 0; i < links.size(); ++i) list.Add(links[i], static_cast<int>(i));
  std::vector<std::string> ordered;
  for (int i = 0; i < list.Count(); ++i) ordered.push_back(list.Url(i));
  return ordered;
}

// Every link of x, each between a and b.
std::vector<std::string> Between(const std::string& a, const std::vector<std::string>& x,
                                 const std::string& b) {
  std::vector<std::string> links;
  for (const std::string& middle : x) links.push_back(a + middle + b);
  return links;
}

std::vector<std::string> PrintableAscii() {
  std::vector<std::string> characters;
  for (char c = ' '; c <= '~'; ++c) characters.emplace_back(1, c);
  return characters;
}

// Every text of two characters from the printable ASCII ones, tab and a
// control character the collation ignores.
std::vector<std::string> AllAsciiPairs() {
  std::vector<std::string> characters = PrintableAscii();
  characters.emplace_back("\t");
  characters.emplace_back("\x01");
  std::vector<std::string> pairs;
  for (const std::string& first : characters) {
    for (const std::string& second : characters) pairs.push_back(first + second);
  }
  return pairs;
}

struct OrderCase {
  const char* Name;
  std::vector<std::string> Links;
};

const std::vector<OrderCase>& OrderCases() {
  static const std::vector<OrderCase> cases = {
      {"MixedCase",
       {"Zeta.gif", "beta.gif", "Alpha.gif", "alpha.gif", "ALPHA.GIF", "alphA.gif", "a.gif",
        "A.GIF", "http://H/Index.html", "HTTP://h/index.HTML", "http://h/Index.htm"}},
      {"EqualIgnoringCasePairs",
       {"X.GIF", "x.gif", "Page.HTML", "page.html", "dir/A/b", "DIR/a/B", "Q?A=1", "q?a=1"}},
      {"Punctuation", Between("a", PrintableAscii(), "b")},
      {"PunctuationAtTheEnd", Between("http://h/p", PrintableAscii(), "")},
      {"PathsAndQueries",
       {"http://h/d/b.html",
        "http://h/d/bg.jpg",
        "http://h/d/b-c.html",
        "http://h/d/b_c.html",
        "http://h/d/b/c.html",
        "http://h/d/b?x=1",
        "http://h/d/b#f",
        "http://h/d/b;p",
        "http://h/d/b~1",
        "http://h/d/b%20c",
        "http://h/d/b+c",
        "http://h/d/b c",
        "//h/d/b",
        "../b.html",
        "./b.html",
        "/b.html",
        "?b",
        "#b",
        "",
        " ",
        "mailto:b@h"}},
      {"Digits",
       {"file10.html", "file9.html", "file1.html", "file01.html", "file0.html", "v1.2", "v1.10",
        "v1-2", "1", "01", "0", "10", "9a", "9A", "a9", "A10", "2024/01/31", "2024/1/31"}},
      {"ControlCharacters", {"a\tb", "ab", "a\x01z", "az", "a b", "a\x1f", "a", "\x7f"}},
      {"AccentedUtf8",
       {"\xC3\xA9t\xC3\xA9.gif",
        "ete.gif",
        "\xC3\x89T\xC3\x89.gif",
        "\xC3\xAAtre",
        "etre",
        "f.gif",
        "e.gif",
        "\xC3\xA4rger",
        "aerger",
        "arger",
        "zebra",
        "\xC3\xB8re",
        "ore",
        "\xC3\xA5r",
        "aar",
        "ar",
        "stra\xC3\x9F"
        "e",
        "strasse",
        "\xC4\xB0stanbul",
        "istanbul",
        "\xC4\xB1",
        "i",
        "I",
        "\xC5\xA1kola",
        "skola",
        "tokyo",
        "\xE6\x9D\xB1\xE4\xBA\xAC"}},
      {"AccentedAmongAscii",
       {"http://h/caf\xC3\xA9.html", "http://h/cafe.html", "http://h/cafE.html",
        "http://h/Caff.html", "http://h/cafd.html", "http://h/caf%C3%A9.html"}},
      {"AllAsciiPairs", AllAsciiPairs()},
  };
  return cases;
}

// Locales with and without letters made of two ASCII characters ("ch", "aa",
// "dz"), with letters moved ("z" after "s" with caron) or told apart by accent
// only ("y" beside "i"), and with a dotless i.
const char* const Locales[] = {"",      "en_US", "de_DE", "fr_FR", "sv_SE", "fi_FI",
                               "da_DK", "cs_CZ", "hu_HU", "cy_GB", "et_EE", "lt_LT",
                               "tr_TR", "hr_HR", "es_ES", "ja_JP"};

// The list orders its links exactly as the collation has always ordered them,
// in every locale, whether it takes the ASCII keys or the collation's keys.
TEST(HtmlLinkOrder, EqualsTheCollationOrder) {
  for (const char* locale : Locales) {
    const CollationLocaleScope scope(locale);
    for (const OrderCase& c : OrderCases()) {
      EXPECT_EQ(ListOrder(c.Links), CollatedOrder(c.Links, locale))
          << c.Name << " in locale \"" << locale << "\"";
    }
  }
}

// The ASCII keys are taken where the locale orders ASCII text character by
// character, and only there.
TEST(HtmlLinkOrder, AsciiKeysWhereTheLocaleAllowsThem) {
  struct LocaleCase {
    const char* Locale;
    bool AsciiKeys;
  };
  const LocaleCase cases[] = {
      {"", true},       {"en_US", true}, {"de_DE", true}, {"sv_SE", true},
      {"et_EE", true},  {"tr_TR", true}, {"ja_JP", true}, {"cs_CZ", false},  // "ch"
      {"da_DK", false},                                                      // "aa"
      {"hu_HU", false},                                                      // "dz", "cs"...
      {"cy_GB", false},                                                      // "ll", "th"...
      {"lt_LT", false},  // "y" told apart from "i" by its second level only
  };
  for (const LocaleCase& c : cases) {
    const CollationLocaleScope scope(c.Locale);
    EXPECT_EQ(TLinkCollation().HasAsciiKeys(), c.AsciiKeys) << "locale \"" << c.Locale << "\"";
  }
}

}  // namespace
}  // namespace pictaro

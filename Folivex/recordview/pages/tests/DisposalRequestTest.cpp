// Splitting page addresses, their queries and the choice of a handler.
#include "Folivex/recordview/pages/DisposalRequest.h"

#include <gtest/gtest.h>

#include "Folivex/recordview/pages/UrlText.h"
#include "Folivex/recordview/pages/WebDisposal.h"

namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

// Flattens the parsed parameters into pairs, so one comparison covers names, values and their
// order.
Params ParamsOf(const std::string& query) {
  CDisposalRequest request;
  request.ParseQuery(query);
  Params params;
  for (const DisposalParam& p : request.Params) params.emplace_back(p.name, p.value);
  return params;
}

struct QueryCase {
  const char* label;
  const char* query;
  Params expected;
};

TEST(DisposalRequest, QueryCases) {
  // In "a=1%4G2" the three characters "%4G" vanish and "12" is left. In the U+FFFD row the
  // expected literal is split before "a", which would otherwise be read as another hex digit. The
  // NUL row gives its length because a C string would end at the zero byte.
  const QueryCase cases[] = {
      {"three kinds of pair", "a=1&b&c=x+y%41", {{"a", "1"}, {"b", ""}, {"c", "x yA"}}},
      {"bad escape dropped with its two characters", "a=1%4G2", {{"a", "12"}}},
      {"trailing percent and one character cut", "a=12%4", {{"a", "12"}}},
      {"trailing percent cut", "a=12%", {{"a", "12"}}},
      {"hash ends the query", "a=1#b=2", {{"a", "1"}}},
      {"hash first gives nothing", "#a=1", {}},
      {"hash inside a name", "a#b=1", {{"a", ""}}},
      {"escaped separators stay data", "a=%26%3D%23", {{"a", "&=#"}}},
      {"UTF-8 escapes", "q=%E4%B8%AD%E6%96%87", {{"q", "中文"}}},
      {"lower-case hex", "q=%e4%b8%ad", {{"q", "中"}}},
      {"invalid UTF-8 becomes U+FFFD", "q=%FFa%E4%B8", {{"q", "\xEF\xBF\xBD" "a\xEF\xBF\xBD"}}},
      {"NUL byte kept inside the text", "q=a%00b", {{"q", std::string("a\0b", 3)}}},
      {"empty value", "a=", {{"a", ""}}},
      {"repeated names keep order", "ID=1&id=2", {{"ID", "1"}, {"id", "2"}}},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the label names the
  // row.
  for (const QueryCase& c : cases) EXPECT_EQ(ParamsOf(c.query), c.expected) << c.label;
}

TEST(DisposalRequest, ParamsIgnoreCaseAndTheFirstAnswers) {
  CDisposalRequest request;
  // "%2012x" decodes to " 12x", which reads as 12: the blank is skipped and the letter ends the
  // number. Big does not fit an int and is held at INT_MAX. Id appears twice in different case,
  // and the first, 7, answers.
  ASSERT_TRUE(request.Parse("folivex://local/rss?id=7&ID=8&Width=%2012x&Neg=-5&Big=99999999999&Empty="));
  EXPECT_EQ(request.GetParam("Id"), "7");
  EXPECT_EQ(request.GetParamInt("ID", -1), 7);
  EXPECT_EQ(request.GetParamInt("width", 0), 12);
  EXPECT_EQ(request.GetParamInt("neg", 0), -5);
  EXPECT_EQ(request.GetParamInt("big", 0), INT_MAX);
  // A parameter that is present but empty counts as 0; the default is only for a missing one, as
  // the next line shows.
  EXPECT_EQ(request.GetParamInt("empty", 9), 0);
  EXPECT_EQ(request.GetParamInt("missing", -1), -1);
  EXPECT_EQ(request.GetParam("missing", "x"), "x");
}

TEST(DisposalRequest, SplitsTheAddress) {
  CDisposalRequest request;
  // The path keeps its "%20" undecoded. ExtraInfo holds everything from the first question mark,
  // the fragment included, yet the odd "?  ?" start and "#top" add no parameters of their own.
  ASSERT_TRUE(request.Parse("folivex://user:pw@local:8080/Literature/a%20b?  ?EdRecord=5#top"));
  EXPECT_EQ(request.Scheme, "folivex");
  EXPECT_EQ(request.HostName, "local");
  EXPECT_EQ(request.UserName, "user");
  EXPECT_EQ(request.Password, "pw");
  EXPECT_EQ(request.Port, 8080);
  EXPECT_EQ(request.UrlPath, "/Literature/a%20b");
  EXPECT_EQ(request.ExtraInfo, "?  ?EdRecord=5#top");
  ASSERT_EQ(request.Params.size(), 1u);
  EXPECT_EQ(request.Params[0].value, "5");

  CDisposalRequest bare;
  ASSERT_TRUE(bare.Parse("folivex://local"));
  // An address without a path gives an empty string, not "/".
  EXPECT_EQ(bare.UrlPath, "");
}

TEST(DisposalRequest, RefusesBadAddressesAndLongParts) {
  // The leading slash counts toward the limit, so kMaxUrlPath letters make the path one too long.
  // okPath has one letter fewer and fits exactly; the question mark does the same for longQuery.
  const std::string longPath = "folivex://local/" + std::string(CDisposalRequest::kMaxUrlPath, 'a');
  const std::string longQuery = "folivex://local/x?" + std::string(CDisposalRequest::kMaxExtraInfo, 'a');
  const std::string longHost = "folivex://" + std::string(CDisposalRequest::kMaxHostName + 1, 'h') + "/x";
  const std::string okPath = "folivex://local/" + std::string(CDisposalRequest::kMaxUrlPath - 1, 'a');
  // The port rows cover a number above 65535 and one with a letter in it. The row of 40 letters
  // has an overlong scheme.
  for (const std::string& url : {std::string(), std::string("no scheme"), std::string(":x"),
                                 std::string("folivex://local:99999/x"), std::string("folivex://local:8a/x"),
                                 std::string(40, 'a') + "://local/", longPath, longQuery, longHost}) {
    CDisposalRequest request;
    // Shortened so that a failure does not print a whole oversized address.
    EXPECT_FALSE(request.Parse(url)) << url.substr(0, 60);
  }
  CDisposalRequest request;
  EXPECT_TRUE(request.Parse(okPath));
}

// Gives the index of the first table row that matches, -1 when none does, and -2 when the address
// itself is refused, so a parse failure cannot pass for a plain file.
int RowOf(const std::string& url) {
  CDisposalRequest request;
  if (!request.Parse(url)) return -2;
  const auto table = GetDisposalTable();
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].match(request, table[i].name, table[i].length)) return static_cast<int>(i);
  return -1;  // plain file
}

// Names must match the whole first segment in any case, so "Literatures" and "Rss2" find no row.
// The NETID row needs its colon but takes anything after it, even nothing. Extra leading slashes
// and backslashes are skipped.
TEST(DisposalTable, ChoosesTheHandlerByTheFirstSegment) {
  const struct {
    const char* url;
    int row;
  } cases[] = {
      {"folivex://local/Literature?EdRecord=1", 0},
      {"folivex://local/literature?EdRecord=1", 0},
      {"folivex://local/LITERATURE/more/parts", 0},
      {"folivex://local//\\Literature", 0},
      {"folivex://local/Rss?ID=1", 1},
      {"folivex://local/rSS", 1},
      {"folivex://local/NETID:ab", 2},
      {"folivex://local/netid:0A1B2C3D/Content.htm", 2},
      {"folivex://local/NETID:", 2},
      {"folivex://local/NETIDX", -1},
      {"folivex://local/NETID", -1},
      {"folivex://local/GetIcon?File=a.pdf", 3},
      {"folivex://local/ThumbnailImage?File=a.png", 4},
      {"folivex://local/Literatures", -1},
      {"folivex://local/Rss2/x.htm", -1},
      {"folivex://local", -1},
      {"folivex://local/", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(RowOf(c.url), c.row) << c.url;
  // Asserted before the table is indexed below. The row numbers expected above rely on the table's
  // order, so a row moved or inserted there must be followed here.
  ASSERT_EQ(GetDisposalTable().size(), 5u);
  // The stored name has a leading bar that the matched addresses do not carry.
  EXPECT_STREQ(GetDisposalTable()[2].name, "|NETID:");
}

TEST(UrlText, DecodesToValidUtf8) {
  // The flag decides only whether a bare plus becomes a blank; an escaped "%2B" is a plus either
  // way.
  EXPECT_EQ(DecodeUrlText("a+b%2B", false), "a+b+");
  EXPECT_EQ(DecodeUrlText("a+b%2B", true), "a b+");
  // One replacement character stands for the whole bad sequence: these two bytes give one U+FFFD,
  // as the three and four bytes below do.
  EXPECT_EQ(ToValidUtf8("\xC0\xAF"), "\xEF\xBF\xBD");              // overlong "/"
  EXPECT_EQ(ToValidUtf8("\xED\xA0\x80x"), "\xEF\xBF\xBDx");        // surrogate
  EXPECT_EQ(ToValidUtf8("\xF4\x90\x80\x80"), "\xEF\xBF\xBD");      // above U+10FFFF
  EXPECT_EQ(ToValidUtf8("中\xE4"), "中\xEF\xBF\xBD");               // cut sequence
  EXPECT_EQ(ToValidUtf8("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");  // four bytes stay
}

}  // namespace

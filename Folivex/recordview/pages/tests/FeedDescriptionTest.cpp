// Feed descriptions keep their harmless markup and lose everything else.
#include <gtest/gtest.h>

#include "SRC/FeedDescriptionSanitizer.h"

namespace {

// The rows show two ways of losing an element. Script, style, svg, frames, objects and forms go
// with all they contain, while unknown ones such as font and blink are unwrapped and keep their
// text. A link with a refused address stays as a bare "<a>". In the malformed row the open "<b>"
// is closed before its paragraph ends.
TEST(FeedDescription, KeepsHarmlessMarkupOnly) {
  const struct {
    const char* label;
    const char* html;
    const char* expected;
  } cases[] = {
      {"formatting", "<p><b>目的</b> 探讨<i>依从性</i><br>x<sup>2</sup></p>",
       "<p><b>目的</b> 探讨<i>依从性</i><br>x<sup>2</sup></p>"},
      {"lists and tables", "<ul><li>a</li></ul><table><tr><td>1</td></tr></table>",
       "<ul><li>a</li></ul><table><tr><td>1</td></tr></table>"},
      {"plain text escaped", "a &amp; b &lt; c", "a &amp; b &lt; c"},
      {"web link", "<a href=\"https://example.org/a?x=1&amp;y=2\" onclick=\"x()\">a</a>",
       "<a href=\"https://example.org/a?x=1&amp;y=2\">a</a>"},
      {"javascript link", "<a href=\" JavaScript:alert(1)\">a</a>", "<a>a</a>"},
      {"blank before the scheme (found by fuzzing)", "<a href=\"\x08https://h/\">a</a>", "<a href=\"https://h/\">a</a>"},
      {"tab inside the scheme", "<a href=\"java\tscript:x()\">a</a><a href=\"ht\ttp://h/\">b</a>", "<a>a</a><a>b</a>"},
      {"file link", "<a href=\"file:///etc/passwd\">a</a>", "<a>a</a>"},
      {"script", "x<script>alert(1)</script>y", "xy"},
      {"upper-case script", "x<SCRIPT>alert(1)</SCRIPT>y", "xy"},
      {"style", "<style>body{background:url(http://h/)}</style>z", "z"},
      {"event attributes", "<div onmouseover=\"x()\" style=\"background:url(http://h/)\">d</div>", "<div>d</div>"},
      {"svg onload", "<svg onload=\"x()\"><text>t</text></svg>s", "s"},
      {"frame", "<iframe src=\"http://h/\">f</iframe>i", "i"},
      {"object and embed", "<object data=\"x\">o</object><embed src=\"x\"></embed>e", "e"},
      {"form", "<form action=\"http://h/\"><input name=\"q\">f</form>g", "g"},
      {"meta refresh", "<meta http-equiv=\"refresh\" content=\"0;url=http://h/\">m", "m"},
      {"base and link", "<base href=\"http://h/\"><link rel=\"stylesheet\" href=\"http://h/\">b", "b"},
      {"unknown element unwrapped", "<font color=\"red\"><blink>t</blink></font>", "t"},
      {"malformed", "<p>a<b>b</p>c<img src=x onerror=alert(1) /", "<p>a<b>b</b></p>c"},
      {"comment", "a<!-- <script>x</script> -->b", "ab"},
      {"pictures off", "<img src=\"https://h/p.png\">", ""},
  };
  // The second argument is false here, so pictures are dropped even with a web address.
  for (const auto& c : cases) EXPECT_EQ(SanitizeFeedDescription(c.html, false), c.expected) << c.label;
}

TEST(FeedDescription, PicturesOnlyFromTheWebWhenAllowed) {
  // Only the address survives on an allowed picture; both the event handler and the alt text are
  // removed.
  EXPECT_EQ(SanitizeFeedDescription("<img src=\"https://h/p.png\" onerror=\"x()\" alt=\"a\">", true),
            "<img src=\"https://h/p.png\">");
  // A picture with a refused address disappears entirely, unlike a link, which keeps its text.
  EXPECT_EQ(SanitizeFeedDescription("<img src=\"javascript:x()\"><img src=\"data:image/png;base64,AA\">", true), "");
}

TEST(FeedDescription, DeepNestingIsCut) {
  std::string html;
  // None of the 5000 elements is closed, so a parser or writer that recurses per level would be
  // put under strain.
  for (int i = 0; i < 5000; ++i) html += "<span>";
  html += "deep";
  const std::string safe = SanitizeFeedDescription(html, false);
  EXPECT_EQ(safe.find("<script"), std::string::npos);
  // The input has 5000 × 6 + 4 = 30004 characters, so the output must stay below 90012. The exact
  // depth of the cut is not fixed by this test.
  EXPECT_LT(safe.size(), html.size() * 3);
}

}  // namespace

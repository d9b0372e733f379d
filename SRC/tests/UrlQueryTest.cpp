/*
 * Checks that a query value is found by name whatever its case, with an empty text for none, and
 * that form values are percent-encoded.
 */
#include "SRC/UrlQuery.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlQueryTest, FindsTheFirstPieceOfTheNameIgnoringCase) {
  struct Case {
    const char* url;
    const char* name;
    const char* value;
  };
  // Empty pieces are passed over, a piece is split at its first "=", values stay encoded, and the
  // query ends at "#", so the "a=2" behind it is not found.
  for (const Case& c : {Case{"p?A=1&&b=2", "a", "1"}, Case{"p?A=1&&b=2", "B", "2"}, Case{"p", "a", ""},
                        Case{"p?a", "a", ""}, Case{"p?x=1&a=2&a=3", "A", "2"}, Case{"p?a=x%20y=z", "a", "x%20y=z"},
                        Case{"p?dbPrefix=scdb", "DBPREFIX", "scdb"}, Case{"p?=v", "", "v"}, Case{"p?q=1#a=2", "a", ""},
                        Case{"?a=", "a", ""}}) {
    EXPECT_EQ(GetUrlQueryValue(c.url, c.name), c.value) << c.url << " " << c.name;
  }
}

TEST(UrlQueryTest, EncodesFormValues) {
  EXPECT_EQ(UrlEncodeFormValue("a b\tc\r\n"), "a+b+c++");
  EXPECT_EQ(UrlEncodeFormValue("\xE9"), "%E9");
  EXPECT_EQ(UrlEncodeFormValue("Az09-._~"), "Az09-._~");
  EXPECT_EQ(UrlEncodeFormValue("&#+=/?%"), "%26%23%2B%3D%2F%3F%25");
  EXPECT_EQ(UrlEncodeFormValue("肺"), "%E8%82%BA");
  EXPECT_EQ(UrlEncodeFormValue(std::string("\0x", 2)), "%00x");
}

}  // namespace

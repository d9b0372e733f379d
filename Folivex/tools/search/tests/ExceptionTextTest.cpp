/*
 * Checks the two routines that turn a caught exception into text for a message box. One builds a
 * string from a CComError's code and description; the other writes a fixed text into the caller's
 * buffer. Both have to respect a length limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "Folivex/tools/search/UnknownExceptionText.h"
#include "Platform/ComError.h"
#include "SRC/CatchSite.h"

namespace {

TEST(ExceptionTextTest, ComErrorTexts) {
  struct Case {
    const char* label;
    CComError error;
    std::string text;
  };
  // The dispatch rows split at 0x80040200: 0x80040203 lies 3 above it and reads as error #3, while
  // the base itself gets the unknown-error text.
  const Case cases[] = {
      {"no error info: the system's text, no line break", CComError(E_POINTER),
       "Exception[0x80004003]:Invalid pointer"},
      {"an empty description counts as none", CComError(E_FAIL, ""), "Exception[0x80004005]:Unspecified error"},
      {"dispatch code", CComError(MakeHResult(0x80040203)), "Exception[0x80040203]:IDispatch error #3"},
      {"dispatch base", CComError(MakeHResult(0x80040200)), "Exception[0x80040200]:Unknown error 0x80040200"},
      {"description", CComError(E_FAIL, "数据库已关闭"), "Exception[0x80004005]:数据库已关闭"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(FormatComErrorText(c.error), c.text);
  }
  // The limit counts the prefix too: "Exception[0x80004005]:" takes 22 of the 255 characters.
  const std::string cut = FormatComErrorText(CComError(E_FAIL, std::string(1000, 'x')));
  EXPECT_EQ(cut.size(), 255u) << "a long description is cut to the boxes' 255 characters";
}

TEST(ExceptionTextTest, UnknownExceptionText) {
  char buffer[256] = "old";
  SetUnknownExceptionText(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "Unkonwn Exception!");
  // Eight bytes hold seven characters and the terminator, so the text ends after "Unkonwn".
  char small[8];
  SetUnknownExceptionText(small, sizeof small);
  EXPECT_STREQ(small, "Unkonwn");
  // Starts as 'x' so that the check proves the terminator was written even when nothing else fits.
  char one[1] = {'x'};
  SetUnknownExceptionText(one, 1);
  EXPECT_EQ(one[0], '\0');
}

}  // namespace

// Why a service's reply is not the document it was asked for, in the
// words the user reads: one row per kind of reply.
#include <gtest/gtest.h>

#include "SRC/XmlFault.h"

namespace {

TEST(ReplyDocumentFault, EachKindOfReplyIsToldByItsClass) {
  const struct {
    const char* label;
    std::string reply;
    std::optional<std::string> fault;
  } rows[] = {
      {"the document asked for", "<?xml version=\"1.0\"?><RAL><Records/></RAL>", std::nullopt},
      {"empty", "", "服务器返回的内容为空，不是文献数据"},
      {"only blanks", " \r\n\t", "服务器返回的内容为空，不是文献数据"},
      {"a well-formed web page", "<html><body>维护中</body></html>", "服务器返回的是网页，不是文献数据"},
      {"a web page with its namespace", "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body/></html>",
       "服务器返回的是网页，不是文献数据"},
      {"a web page that is no XML", "\xEF\xBB\xBF<!-- gw -->\n<!DOCTYPE html><p>维护中<br></p>",
       "服务器返回的是网页，不是文献数据"},
      {"an upper-case web page", "<HTML><BODY>x</HTML>", "服务器返回的是网页，不是文献数据"},
      {"cut short", "<RAL><Records><Record><Title>t</Ti", "服务器返回的文献数据的内容不完整，在第1行中断"},
      {"another document", "<Error>busy</Error>", "服务器返回的不是文献数据"},
      {"plain text", "服务器维护中", "服务器返回的文献数据不是格式正确的XML文档（第1行）"},
  };
  for (const auto& row : rows) EXPECT_EQ(ReplyDocumentFault(row.reply, "RAL", "文献数据"), row.fault) << row.label;
}

}  // namespace

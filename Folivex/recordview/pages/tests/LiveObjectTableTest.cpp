// Tokens of the objects page addresses name.
#include "Folivex/recordview/pages/LiveObjectTable.h"

#include <gtest/gtest.h>

#include "Folivex/recordview/pages/DisposalRequest.h"
#include "Folivex/recordview/pages/RecordViewUrls.h"
#include "Platform/ComObject.h"
#include "Platform/MemoryStream.h"

namespace {

// Follows two objects through registering, finding and revoking. Both are revoked at the end
// because the table is a single shared instance.
TEST(LiveObjectTable, TokensNameOnlyRegisteredObjects) {
  CLiveObjectTable& table = CLiveObjectTable::Instance();
  CComPtr<CMemoryStream> record = CMemoryStream::Create();
  CComPtr<CMemoryStream> other = CMemoryStream::Create();
  const std::uint32_t token = table.Register(record.Get());
  EXPECT_NE(token, 0u);
  // The same object through another interface pointer keeps its token, so identity does not hang
  // on the pointer type passed in.
  EXPECT_EQ(table.Register(static_cast<IStream*>(record.Get())), token);
  EXPECT_NE(table.Register(other.Get()), token);
  EXPECT_EQ(table.Find(token).Get(), static_cast<IUnknown*>(record.Get()));
  EXPECT_FALSE(table.Find(0));
  // The next number may belong to the other object, so the check is only that it does not lead to
  // this record.
  EXPECT_FALSE(table.Find(token + 1) && table.Find(token + 1).Get() == static_cast<IUnknown*>(record.Get()));
  // The address of an object is no token.
  EXPECT_FALSE(table.Find(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(record.Get()))));

  table.Revoke(record.Get());
  EXPECT_FALSE(table.Find(token));
  table.Revoke(other.Get());
  EXPECT_EQ(table.Register(nullptr), 0u);
}

TEST(LiveObjectTable, UrlBuilders) {
  CComPtr<CMemoryStream> record = CMemoryStream::Create();
  // Building the address registers the object: the token read back below is found in the table
  // without a call to Register here.
  const std::string url = BuildFormatRecordUrl(record.Get(), "{71518EA1-C6B2-4C8D-B4B3-E78B3740F9B3}");
  CDisposalRequest request;
  ASSERT_TRUE(request.Parse(url));
  EXPECT_EQ(request.UrlPath, "/Literature");
  EXPECT_EQ(request.GetParam("Format"), "{71518EA1-C6B2-4C8D-B4B3-E78B3740F9B3}");
  const auto token = static_cast<std::uint32_t>(std::stoul(request.GetParam("LTRecord")));
  EXPECT_EQ(CLiveObjectTable::Instance().Find(token).Get(), static_cast<IUnknown*>(record.Get()));
  EXPECT_EQ(BuildEditRecordUrl(record.Get()), "folivex://local/Literature?EdRecord=" + std::to_string(token));
  CLiveObjectTable::Instance().Revoke(record.Get());

  // The largest 32-bit value, which would come out as -1 if it were printed as signed.
  EXPECT_EQ(BuildRssItemUrl(4294967295u), "folivex://local/Rss?ID=4294967295");
  EXPECT_EQ(BuildLocalUrl("blank.htm"), "folivex://local/blank.htm");
  // Escaping works on UTF-8 bytes, so the one Chinese character becomes three escapes.
  EXPECT_EQ(EscapeUrlComponent("a b&c=中"), "a%20b%26c%3D%E4%B8%AD");
}

}  // namespace

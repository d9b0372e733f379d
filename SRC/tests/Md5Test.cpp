/*
 * Hashes known messages through MD5Init, MD5Update and MD5Final and compares the digests as
 * lowercase hex. Digest feeds a message in pieces of a chosen size, so one expected value checks
 * both a single call and many. The last test shows that a context can be used again after MD5Final
 * without another MD5Init.
 */
#include "SRC/Md5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string Hex(const std::uint8_t digest[16]) {
  std::string text;
  char pair[3];
  for (int i = 0; i < 16; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    text += pair;
  }
  return text;
}

std::string Digest(const std::string& message, std::size_t piece) {
  Md5Context context;
  MD5Init(context);
  // The piece must be at least 1, or the loop would not advance. An empty message makes no update
  // at all.
  for (std::size_t at = 0; at < message.size(); at += piece) {
    MD5Update(context, message.data() + at, std::min(piece, message.size() - at));
  }
  std::uint8_t digest[16];
  MD5Final(digest, context);
  return Hex(digest);
}

TEST(Md5, Rfc1321TestSuiteWholeAndInPieces) {
  const std::pair<std::string, const char*> vectors[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [message, expected] : vectors) {
    // The extra 1 keeps the piece above zero for the empty message; any other message still goes
    // in one call.
    EXPECT_EQ(Digest(message, message.size() + 1), expected) << '"' << message << '"';
    // In the 80-byte message the tenth piece covers bytes 63 to 69 and so straddles MD5's 64-byte
    // block boundary.
    EXPECT_EQ(Digest(message, 7), expected) << "in 7-byte pieces: \"" << message << '"';
  }
}

TEST(Md5, FinalClearsTheContextForTheNextDigest) {
  Md5Context context;
  MD5Init(context);
  MD5Update(context, "abc", 3);
  std::uint8_t digest[16];
  MD5Final(digest, context);
  EXPECT_FALSE(context.state);

  // Nothing of "abc" is left behind: the next digest starts afresh.
  MD5Update(context, "a", 1);
  MD5Final(digest, context);
  EXPECT_EQ(Hex(digest), "0cc175b9c0f1b6a831c399e269772661");
}

}  // namespace

/*
 * Starts the loopback server on a real port, fetches one route through httplib and checks that
 * after Stop the same client gets no answer.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <httplib.h>

#include <gtest/gtest.h>

using Folivex::Test::LoopbackHttpServer;

TEST(LoopbackHttpServer, AnswersOnLoopbackAndStops) {
  LoopbackHttpServer server;
  server.Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content("你好 " + req.get_param_value("name"), "text/plain; charset=utf-8");
  });
  server.Start();
  ASSERT_GT(server.Port(), 0);
  // rfind with position 0 can match only at the start, so 0 means the prefix is there.
  EXPECT_EQ(server.BaseUrl().rfind("http://127.0.0.1:", 0), 0u);

  httplib::Client client("127.0.0.1", server.Port());
  auto res = client.Get("/hello?name=abc");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, "你好 abc");

  server.Stop();
  EXPECT_FALSE(client.Get("/hello"));
}

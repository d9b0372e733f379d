/*
 * Routes requests to the tests' handlers through an httplib server whose accept loop runs on a
 * thread of its own. Plain routes hand the handler straight to the library; the two post routes
 * that read the body gather it chunk by chunk and call the handler once it is whole. Handlers run
 * off the thread that called Start, so state they share with it needs guarding.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <httplib.h>

#include <chrono>
#include <stdexcept>

namespace Folivex::Test {

LoopbackHttpServer::LoopbackHttpServer() : server_(std::make_unique<httplib::Server>()) {}

LoopbackHttpServer::~LoopbackHttpServer() { Stop(); }

void LoopbackHttpServer::Get(const std::string& pattern, Handler handler) {
  server_->Get(pattern, std::move(handler));
}

void LoopbackHttpServer::Post(const std::string& pattern, Handler handler) {
  server_->Post(pattern, std::move(handler));
}

void LoopbackHttpServer::PostOfAnySize(const std::string& pattern, Handler handler) {
  server_->Post(pattern, [handler = std::move(handler)](const httplib::Request& request, httplib::Response& response,
                                                        const httplib::ContentReader& read) {
    // The request comes as const with its body still unread, so the chunks gather in a copy.
    httplib::Request whole = request;
    read([&whole](const char* data, std::size_t length) {
      whole.body.append(data, length);
      return true;
    });
    handler(whole, response);
  });
}

void LoopbackHttpServer::PostForm(const std::string& pattern, FormHandler handler) {
  server_->Post(pattern, [handler = std::move(handler)](const httplib::Request& request, httplib::Response& response,
                                                        const httplib::ContentReader& read) {
    httplib::Request whole = request;
    std::vector<FormPart> parts;
    if (request.is_multipart_form_data()) {
      read(
          [&parts](const httplib::MultipartFormData& part) {
            // A part's header comes before its data, so the chunks that follow belong to the last
            // part pushed.
            parts.push_back({part.name, part.filename, part.content_type, {}});
            return true;
          },
          [&parts](const char* data, std::size_t length) {
            parts.back().content.append(data, length);
            return true;
          });
    } else {
      read([&whole](const char* data, std::size_t length) {
        whole.body.append(data, length);
        return true;
      });
    }
    handler(whole, parts, response);
  });
}

void LoopbackHttpServer::Start() {
  // Binding before the thread starts means the port is known when Start returns and a failed bind
  // throws to the caller.
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // This httplib has no wait_until_ready: poll until the accept loop runs.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void LoopbackHttpServer::Stop() {
  // Without a running thread there is nothing to end, so a second Stop, or one without Start, does
  // nothing.
  if (thread_.joinable()) {
    server_->stop();
    thread_.join();
  }
}

std::string LoopbackHttpServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

}  // namespace Folivex::Test

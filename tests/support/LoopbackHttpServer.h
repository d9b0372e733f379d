#pragma once
// A real HTTP server on 127.0.0.1 for the tests of the online services'
// protocols. It listens on a free port chosen by the system, serves on a thread
// of its own and stops when the object goes away.

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace Folivex::Test {

class LoopbackHttpServer {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  LoopbackHttpServer();
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // Routes must be added before Start.
  void Get(const std::string& pattern, Handler handler);
  void Post(const std::string& pattern, Handler handler);
  // A post route that reads the body itself: the plain route refuses a form
  // body above 8 KiB (413, a limit built into the library), which a web
  // site's server does not. The handler gets the request with its body.
  void PostOfAnySize(const std::string& pattern, Handler handler);
  // One part of a multipart form, as sent.
  struct FormPart {
    std::string name;
    std::string filename;
    std::string contentType;
    std::string content;
  };
  using FormHandler = std::function<void(const httplib::Request&, const std::vector<FormPart>&, httplib::Response&)>;
  // As PostOfAnySize, and a multipart form's parts come in the order sent
  // (the request's own map of them is sorted by name); a body of another
  // kind is the request's body, with no parts.
  void PostForm(const std::string& pattern, FormHandler handler);

  void Start();
  void Stop();

  int Port() const { return port_; }
  // "http://127.0.0.1:<port>"
  std::string BaseUrl() const;

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace Folivex::Test

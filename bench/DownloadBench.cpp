// The HTTP client against plain libcurl: 200 MB from a loopback server, as
// stored bytes and as a gzip body, into a file. CDownload writes through a
// CFileStream (and decodes gzip on the fly); the plain run is libcurl's
// easy interface writing to a file descriptor (plus zlib's inflate for the
// gzip body). The repetitions of the four benchmarks are interleaved at
// random, so that a change of the machine's load falls on both sides; the
// bodies are in memory before the first (warm). The summary prints each
// median and the speed ratio, the machine's load, the process's peak memory,
// which must not grow with the body, and a line
// "download/plain warm <kind> ratio: <time ratio>" per body.

#include "SRC/Download.h"
#include "tests/support/LoopbackHttpServer.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <random>
#include <string>
#include <sys/resource.h>
#include <vector>
#include <unistd.h>

namespace {

// Must stay a whole multiple of kBlock: GzipBody feeds whole blocks, here 200 of them, and
// CheckSize expects exactly this many bytes.
constexpr std::size_t kBodySize = 200u << 20;
constexpr std::size_t kBlock = 1u << 20;

// One megabyte of text-like bytes, repeated: it compresses about as well as
// the pages and records the program fetches.
const std::string& Block() {
  // Built on the first call; a local static is built once even when several threads ask at the
  // same time.
  static const std::string block = [] {
    static const char* const words[] = {"literature ", "record ", "journal ", "全文 ", "文献 ", "2024 ",
                                        "abstract ", "doi:10.1000/", "PMID ", "\r\n"};
    // The fixed seed gives the same bytes in each run of the program, so the gzip body does not
    // vary between runs.
    std::mt19937 random(42);
    std::string text;
    while (text.size() < kBlock)
      text += words[random() % 10] + std::to_string(random() % 100000) + ' ';
    text.resize(kBlock);
    return text;
  }();
  return block;
}

const std::string& GzipBody() {
  static const std::string body = [] {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer in place of its own.
    // Level 1 is the fastest compression.
    deflateInit2(&stream, 1, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out;
    std::string chunk(1 << 20, '\0');
    // The same block goes in again and again, so the 200 MB are never held uncompressed in memory.
    for (std::size_t done = 0; done < kBodySize; done += kBlock) {
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Block().data()));
      stream.avail_in = static_cast<uInt>(kBlock);
      // The last round, where done + kBlock reaches kBodySize, has to finish the stream; without
      // it the pending data and the gzip trailer would be missing.
      const int flush = done + kBlock >= kBodySize ? Z_FINISH : Z_NO_FLUSH;
      // A full chunk means that deflate may have more to give, so it is called again until it
      // leaves room.
      do {
        stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
        stream.avail_out = static_cast<uInt>(chunk.size());
        deflate(&stream, flush);
        out.append(chunk.data(), chunk.size() - stream.avail_out);
      } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
  }();
  return body;
}

// The server is made on the first call and kept until the process ends. Its routes are added
// before Start, so they are there for the first request.
Folivex::Test::LoopbackHttpServer& Server() {
  static auto* server = [] {
    auto* s = new Folivex::Test::LoopbackHttpServer;
    s->Get("/plain", [](const httplib::Request&, httplib::Response& response) {
      response.set_content_provider(kBodySize, "application/octet-stream",
                                    [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                      // Each call sends at most up to the end of the repeated
                                      // block, and the server asks again from the new offset. At
                                      // offset 1,572,864 the position is 524,288, which leaves
                                      // 524,288 bytes to send.
                                      const std::size_t at = offset % kBlock;
                                      sink.write(Block().data() + at, std::min(length, kBlock - at));
                                      return true;
                                    });
    });
    s->Get("/gzip", [](const httplib::Request&, httplib::Response& response) {
      response.set_header("Content-Encoding", "gzip");
      // A reference to the static body, so the provider can still use it after this handler has
      // returned.
      const std::string& body = GzipBody();
      response.set_content_provider(body.size(), "application/octet-stream",
                                    [&body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                      sink.write(body.data() + offset, std::min<std::size_t>(length, 1 << 20));
                                      return true;
                                    });
    });
    s->Start();
    return s;
  }();
  return *server;
}

std::string TargetFile() {
  return "/tmp/folivex-download-bench-" + std::to_string(::getpid());
}

// For the gzip body this is the decoded size, so a file that was stored still compressed fails
// too. The check runs inside the timed loop on both sides alike.
void CheckSize(benchmark::State& state, const std::string& path) {
  struct stat info{};
  if (::stat(path.c_str(), &info) != 0 || static_cast<std::size_t>(info.st_size) != kBodySize)
    state.SkipWithError("the file does not hold the whole body");
}

void RunCDownload(benchmark::State& state, const char* path) {
  const std::string url = Server().BaseUrl() + path;
  const std::string file = TargetFile();
  for (auto _ : state) {
    CDownload download;
    if (!download.DownloadToFile(url, file, false))
      state.SkipWithError("download failed");
    CheckSize(state, file);
  }
  ::unlink(file.c_str());
  // Counts decoded bytes, so the gzip rate is that of the file written and not of the data sent.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBodySize));
}

// Carries the state of one download from one PlainWrite call to the next. A null inflate means
// that the bytes are stored as they come.
struct PlainTarget {
  int fd = -1;
  z_stream* inflate = nullptr;
  std::string out = std::string(64 * 1024, '\0');
};

// libcurl expects the number of bytes taken as the result and ends the transfer with an error on
// any other number; that is why failures return 0. The number is that of the bytes received, not
// of the decoded ones.
size_t PlainWrite(char* data, size_t size, size_t count, void* user) {
  auto& target = *static_cast<PlainTarget*>(user);
  const size_t length = size * count;
  if (!target.inflate)
    return ::write(target.fd, data, length) == static_cast<ssize_t>(length) ? length : 0;
  target.inflate->next_in = reinterpret_cast<Bytef*>(data);
  target.inflate->avail_in = static_cast<uInt>(length);
  // A small piece of input can decode to more than the 64 KB buffer, so each round writes what was
  // produced and goes on. The z_stream keeps its state between calls, so the body may be split at
  // any byte.
  while (target.inflate->avail_in != 0) {
    target.inflate->next_out = reinterpret_cast<Bytef*>(target.out.data());
    target.inflate->avail_out = static_cast<uInt>(target.out.size());
    const int code = ::inflate(target.inflate, Z_NO_FLUSH);
    const size_t produced = target.out.size() - target.inflate->avail_out;
    if (::write(target.fd, target.out.data(), produced) != static_cast<ssize_t>(produced))
      return 0;
    if (code == Z_STREAM_END)
      break;
    // Z_BUF_ERROR says that no progress was possible in this call; zlib does not count it as
    // fatal.
    if (code != Z_OK && code != Z_BUF_ERROR)
      return 0;
  }
  return length;
}

// libcurl is not asked to decode anything, so with gzip set PlainWrite gets the compressed bytes
// and inflates them itself.
void RunPlainCurl(benchmark::State& state, const char* path, bool gzip) {
  const std::string url = Server().BaseUrl() + path;
  const std::string file = TargetFile();
  for (auto _ : state) {
    PlainTarget target;
    target.fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    z_stream stream{};
    if (gzip) {
      inflateInit2(&stream, 16 + MAX_WBITS);
      target.inflate = &stream;
    }
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &PlainWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &target);
    // Blocks until the transfer has ended, so target and stream, both local to this round, outlive
    // the callbacks that use them.
    if (curl_easy_perform(curl) != CURLE_OK)
      state.SkipWithError("libcurl failed");
    curl_easy_cleanup(curl);
    if (gzip)
      inflateEnd(&stream);
    ::close(target.fd);
    CheckSize(state, file);
  }
  ::unlink(file.c_str());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBodySize));
}

// The summary in main looks these functions up by name, so a renamed one has to be changed in both
// tables there.
void BM_CDownloadPlain(benchmark::State& state) { RunCDownload(state, "/plain"); }
void BM_PlainCurlPlain(benchmark::State& state) { RunPlainCurl(state, "/plain", false); }
void BM_CDownloadGzip(benchmark::State& state) { RunCDownload(state, "/gzip"); }
void BM_PlainCurlGzip(benchmark::State& state) { RunPlainCurl(state, "/gzip", true); }

// Each repetition is the mean of two downloads, and the median is taken over five repetitions.
// Real time is used because CPU time would leave out the waiting for the server.
BENCHMARK(BM_CDownloadPlain)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_PlainCurlPlain)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_CDownloadGzip)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_PlainCurlGzip)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5)->UseRealTime();

// Keeps the median of each benchmark for the summary.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  // Median rows exist because the benchmarks are repeated. The key is the bare function name, as
  // the full run name also carries the settings, such as the iterations. Times are in
  // milliseconds, the unit set at registration.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.aggregate_name == "median")
        medians[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> arguments(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  // Put before the user's own arguments, so that the same flag given on the command line is read
  // later and wins.
  arguments.insert(arguments.begin() + 1, interleave);
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  GzipBody();  // made before any timing
  Server();
  // ru_maxrss is the highest value so far and does not fall. Taken after the bodies are built, it
  // makes the later difference show what the downloads added.
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& m = reporter.medians;
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("\nSummary (median of 5 runs, 200 MB each, ms per download), load %.2f %.2f %.2f:\n", load[0], load[1],
              load[2]);
  // A filter on the command line can leave a benchmark out, so both medians must exist before they
  // are divided. With 400 ms for CDownload and 500 ms for libcurl the speed ratio is 1.25.
  for (const auto& [kind, mine, plain] : {std::tuple{"plain", "BM_CDownloadPlain", "BM_PlainCurlPlain"},
                                          std::tuple{"gzip", "BM_CDownloadGzip", "BM_PlainCurlGzip"}}) {
    if (m.count(mine) && m.count(plain) && m[mine] > 0)
      std::printf("  %-5s CDownload into CFileStream %8.1f ms, plain libcurl %8.1f ms: speed ratio %.2fx\n", kind,
                  m[mine], m[plain], m[plain] / m[mine]);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("  peak memory of the process: %.1f MB before the downloads (server and its bodies), %.1f MB after\n",
              before.ru_maxrss / 1024.0, usage.ru_maxrss / 1024.0);
  // The inverse of the ratio above, time over time: the same 400 and 500 ms give 0.80, and below 1
  // means that CDownload was faster.
  for (const auto& [kind, mine, plain] : {std::tuple{"plain", "BM_CDownloadPlain", "BM_PlainCurlPlain"},
                                          std::tuple{"gzip", "BM_CDownloadGzip", "BM_PlainCurlGzip"}})
    if (m.count(mine) && m.count(plain) && m[plain] > 0)
      std::printf("download/plain warm %s ratio: %.2f\n", kind, m[mine] / m[plain]);
  benchmark::Shutdown();
  return 0;
}

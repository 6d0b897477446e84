#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "fixtures/test_http_server.h"

namespace ombrix::tools {

struct XtreamPanelOptions {
  std::string username = "demo";
  std::string password = "demo";
  uint64_t seed = 1;
  uint64_t liveCount = 60;
  uint64_t movieCount = 60;
  uint64_t seriesCount = 20;
  uint64_t categoryCount = 6;
  bool ipv6 = false;
  int port = 0;  // 0: the OS picks
};

// A stand-in Xtream Codes panel on loopback: the player API (account, category
// and stream lists, series info, archive listings), the "get.php" export, a
// small XMLTV guide and the stream paths (a synthetic transport stream with
// Range support). Lists of any size are generated from the seed while they are
// sent (fixed-width records), so 10^6 items cost no memory.
//
// Faults are queued per endpoint: the action name ("get_live_streams"), ""
// for the account answer, or a path ("get.php", "xmltv.php", "live", "movie",
// "series", "timeshift", "streaming"). Each queued reply answers one request,
// then the endpoint behaves again.
class XtreamPanel {
 public:
  explicit XtreamPanel(XtreamPanelOptions options = {});
  ~XtreamPanel();

  std::string baseUrl() const { return server_->baseUrl(); }
  int port() const { return server_->port(); }
  test::TestHttpServer& server() { return *server_; }
  const XtreamPanelOptions& options() const { return options_; }

  void fail(const std::string& endpoint, test::Reply reply);
  // A 429 with "Retry-After: <seconds>".
  void rateLimit(const std::string& endpoint, int retryAfterSeconds);
  // The normal answer, cut after `bytes` body bytes.
  void cutAfter(const std::string& endpoint, uint64_t bytes);
  // Never answers (until the panel stops).
  void stall(const std::string& endpoint);
  // A JSON answer of `depth` arrays nested in one another ("[[[…]]]").
  void nestedJson(const std::string& endpoint, size_t depth);

  // Drops every queued fault.
  void clearFaults();

  size_t requestCount(const std::string& endpoint) const;

  // The exact size of a generated list body (for tests of large lists).
  uint64_t listSize(const std::string& action) const;

 private:
  test::Reply answer(const test::RecordedRequest& request);
  test::Reply api(const test::RecordedRequest& request);
  test::Reply stream(const test::RecordedRequest& request, const std::string& endpoint);
  std::optional<test::Reply> takeFault(const std::string& endpoint, bool& cut, uint64_t& cutAt);
  bool authorised(const std::string& user, const std::string& pass) const;

  XtreamPanelOptions options_;
  std::unique_ptr<test::TestHttpServer> server_;
  mutable std::mutex mutex_;
  struct Fault {
    std::optional<test::Reply> reply;
    std::optional<uint64_t> cutAt;
  };
  std::map<std::string, std::deque<Fault>> faults_;
  std::map<std::string, size_t> counts_;
};

}  // namespace ombrix::tools

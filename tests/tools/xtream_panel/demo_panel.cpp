/*
 * Performs one blocking GET and gathers status, content type and body as they arrive, so that an
 * endless stream can be cut short.
 */
#include "demo_panel.h"

#include <httplib.h>

#include <stdexcept>

namespace ombrix::test {

Fetched fetch(const std::string& baseUrl, const std::string& pathAndQuery, size_t limit,
              const std::string& range) {
  httplib::Client client(baseUrl);
  client.set_read_timeout(10);
  httplib::Headers headers;
  if (!range.empty()) headers.emplace("Range", range);
  Fetched out;
  auto result = client.Get(
      pathAndQuery, headers,
      [&](const httplib::Response& response) {
        out.status = response.status;
        out.contentType = response.get_header_value("Content-Type");
        return true;
      },
      [&](const char* data, size_t length) {
        out.body.append(data, length);
        // Checked after appending, so the body may run past `limit` by part of a chunk.
        return limit == 0 || out.body.size() < limit;
      });
  // A deliberate cut also fails the result; status 0 means no response arrived.
  if (!result && out.status == 0) throw std::runtime_error("no answer for " + pathAndQuery);
  return out;
}

}  // namespace ombrix::test

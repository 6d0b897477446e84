// The service's web pages, where the application's share links lead (the web
// host of the build points here by default): a shared list's page and a
// title's page, each with a link that opens it in the application.
#include <string>
#include <string_view>

#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "backend/standin_database.h"
#include "backend/standin_titles.h"

namespace ombrix::standin {

namespace {

// Text for HTML: the five characters with a meaning there written as
// entities.
std::string escapedHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A page with a heading, a line under it and the button that opens
// `appLink` in the application (which the desktop hands to Ombrix).
Reply page(int status, const std::string& heading, const std::string& line,
           const std::string& appLink) {
  std::string html =
      "<!doctype html><html><head><meta charset='utf-8'>"
      "<meta name='viewport' content='width=device-width, initial-scale=1'><title>" +
      escapedHtml(heading) +
      " · Ombrix</title><style>body{font-family:sans-serif;background:#101014;color:#f2f2f5;"
      "display:flex;min-height:100vh;margin:0;align-items:center;justify-content:center}"
      "main{text-align:center;padding:24px}a{display:inline-block;margin-top:24px;padding:12px "
      "24px;border-radius:24px;background:#7c5cff;color:white;text-decoration:none}</style>"
      "</head><body><main><h1>" +
      escapedHtml(heading) + "</h1><p>" + escapedHtml(line) + "</p>";
  if (!appLink.empty()) {
    html += "<a id='open' href='" + escapedHtml(appLink) + "'>Open in Ombrix</a>";
  }
  html += "</main></body></html>";
  Reply reply = Reply::raw(std::move(html), "text/html; charset=utf-8");
  reply.status = status;
  return reply;
}

}  // namespace

void registerWebPageRoutes(StandinBackend& backend) {
  StandinBackend* b = &backend;
  backend.routeOutsideApi(
      "GET", "/l/([A-Za-z0-9_-]{1,128})", StandinBackend::Auth::none, [b](Call& call) {
        Database& db = b->db();
        createCustomListSchema(db);
        const std::string token = call.param(1);
        const auto rows = db.query(
            "SELECT name, (SELECT COUNT(*) FROM custom_list_items i WHERE "
            "i.list_id = l.id) FROM custom_lists l WHERE share_token = ?",
            {token});
        if (rows.empty()) {
          return page(404, "List not found", "This link is no longer shared.", "");
        }
        const int64_t count = rows.front()[1].integer;
        return page(200, rows.front()[0].text,
                    "A list shared with you: " + std::to_string(count) +
                        (count == 1 ? " title" : " titles"),
                    "ombrix://l/" + token);
      });
  backend.routeOutsideApi(
      "GET", "/detail/(movie|series)/([0-9]{1,12})", StandinBackend::Auth::none, [b](Call& call) {
        const std::string type = call.param(1);
        const auto title = findTitle(b->db(), type, std::stoll(call.param(2)));
        if (!title) return page(404, "Title not found", "Ombrix does not know this title.", "");
        return page(200, title->title, title->overview,
                    "ombrix://detail/" + type + "/" + call.param(2));
      });
}

}  // namespace ombrix::standin

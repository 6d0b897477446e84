/*
 * Runs the add-ons that tests talk to over HTTP, either as a node process with the real add-on SDK
 * or as in-process twin servers built from the same directory's addons.json. The constructor
 * chooses the mode and records a base address for each name; the query methods work from those
 * addresses alone, so they are the same in both modes. A separate server with malformed replies is
 * started in either case. Twin handlers keep their state in shared objects behind mutexes, which
 * the tests read back through HTTP endpoints.
 */
#include "support/local_subtitle_addons.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <optional>
#include <stdexcept>

#include <QStandardPaths>
#include <nlohmann/json.hpp>

#include "base/text/percent_encoding.h"
#include "runtime/http/http_client.h"
#include "support/test_support.h"

namespace ombrix::test {
namespace {

using nlohmann::json;

const std::filesystem::path kAddonDir =
    std::filesystem::path(OMBRIX_SOURCE_DIR) / "tools" / "stremio-subtitle-addon";
constexpr const char* kVtt = "WEBVTT\n\n00:00:00.000 --> 00:00:30.000\nFrom the add-on\n";

// A missing or malformed file makes the parse throw, so the constructor fails instead of serving
// no add-ons.
json addonTable() {
  std::ifstream in(kAddonDir / "addons.json");
  return json::parse(in);
}

// The address is taken by value because the coroutine suspends, and a reference to a caller's
// temporary could be gone when it resumes.
QCoro::Task<json> fetchJson(std::string url) {
  http::HttpClient client;
  const auto response = co_await client.get(url);
  co_return response.json();
}

// The twin of a scripted add-on: its script and what it saw.
struct CatalogueScriptState {
  // Guards every field below; handlers hold it for short updates only, never while they sleep.
  std::mutex mutex;
  json script = json::object();
  // Counts requests that got past the failing check, and numbers the "start" and "end" events.
  int64_t requests = 0;
  int64_t inFlight = 0;
  int64_t maxInFlight = 0;
  json events = json::array();
  // Holds each catalogue request as "<type>/<id> <skip>", failing ones included.
  json calls = json::array();
};

// The script's own metas come first and are repeated on every page; the generated ones follow,
// numbered from skip. With skip = 20 and count = 2 the ids are tt1000020 and tt1000021, and the
// default TMDB ids are 500020 and 500021.
json scriptedCatalogueMetas(const json& script, const std::string& type, int64_t skip) {
  json metas = script.value("metas", json::array());
  const int64_t count = script.value("count", int64_t{0});
  const int64_t imdbOnly = script.value("imdbOnly", int64_t{0});
  const int64_t firstTmdbId = script.value("firstTmdbId", int64_t{500000});
  for (int64_t i = 0; i < count; ++i) {
    const int64_t n = skip + i;
    json meta = {{"id", "tt" + std::to_string(1000000 + n)},
                 {"type", type},
                 {"name", "Title " + std::to_string(n)}};
    // imdbOnly counts within the page, not across pages: with imdbOnly = 1 the first generated
    // title of every page has no TMDB id.
    if (i >= imdbOnly) meta["moviedb_id"] = firstTmdbId + n;
    metas.push_back(std::move(meta));
  }
  return metas;
}

// "skip=20&genre=Drama" → its skip (0 when absent or not a number).
int64_t catalogueSkipExtra(const std::string& extras) {
  size_t start = 0;
  while (start < extras.size()) {
    size_t end = extras.find('&', start);
    if (end == std::string::npos) end = extras.size();
    const std::string pair = extras.substr(start, end - start);
    if (pair.starts_with("skip=")) {
      try {
        // stoll reads leading digits, so "20x" gives 20; no digits or an overflow throws and gives
        // 0.
        return std::stoll(pair.substr(5));
      } catch (const std::exception&) {
        return 0;
      }
    }
    start = end + 1;
  }
  return 0;
}

// Serves a catalogue whose content and timing a test sets at run time by posting to /script, and
// reports through /stats what it was asked and how many requests overlapped. The state is shared
// by the handlers, which outlive this call.
void serveScriptedCatalogue(TestHttpServer& server, const json& spec) {
  auto state = std::make_shared<CatalogueScriptState>();
  // Comes from the add-on table and stays fixed, so a new script does not change which catalogues
  // fail.
  const json failing = spec.value("failingCatalogs", json::array());
  server.on("POST", "/script", [state](const RecordedRequest& r) {
    const std::lock_guard lock(state->mutex);
    // An empty body clears the script. The counters restart with it, so the statistics cover only
    // what came after the last script.
    state->script = r.body.empty() ? json::object() : json::parse(r.body);
    state->requests = state->inFlight = state->maxInFlight = 0;
    state->events = json::array();
    state->calls = json::array();
    return Reply::json(json::object());
  });
  server.on("GET", "/stats", [state](const RecordedRequest&) {
    const std::lock_guard lock(state->mutex);
    return Reply::json({{"requests", state->requests},
                        {"inFlight", state->inFlight},
                        {"maxInFlight", state->maxInFlight},
                        {"events", state->events},
                        {"calls", state->calls}});
  });
  TestHttpServer* serving = &server;
  server.on("GET", "/catalog/*", [state, serving, failing](const RecordedRequest& r) {
    // /catalog/<type>/<id>[/<extras>].json, as the SDK's router reads it.
    std::string rest = r.path.substr(std::string("/catalog/").size());
    if (!rest.ends_with(".json")) return Reply::withStatus(404);
    rest.resize(rest.size() - 5);
    const size_t slash = rest.find('/');
    if (slash == std::string::npos) return Reply::withStatus(404);
    const std::string type = rest.substr(0, slash);
    // For "movie/top/skip=20" this finds the second slash, giving the catalogue "movie/top" and
    // skip 20. Without extras it is npos, and the substr below then takes the whole text.
    const size_t extra = rest.find('/', slash + 1);
    const int64_t skip =
        extra == std::string::npos ? 0 : catalogueSkipExtra(rest.substr(extra + 1));
    const std::string catalogue = rest.substr(0, extra);
    {
      // Noted before the failing check, so a test can see that a failing catalogue was asked.
      const std::lock_guard lock(state->mutex);
      state->calls.push_back(catalogue + " " + std::to_string(skip));
    }
    if (std::find(failing.begin(), failing.end(), catalogue) != failing.end()) {
      return Reply::json({{"err", "handler error"}}, 500);
    }
    int64_t number = 0;
    std::chrono::milliseconds delay{0};
    json script;
    {
      const std::lock_guard lock(state->mutex);
      number = ++state->requests;
      // Copied under the lock, so a script posted during the delay does not change an answer
      // already under way.
      script = state->script;
      const json delays = script.value("delaysMs", json::array());
      // The list gives delays by request number, counted from 1, and delayMs applies after its
      // end. With delaysMs [300, 0] and delayMs 50, request 1 waits 300 ms, request 2 not at all,
      // and request 3 and later 50 ms.
      delay = std::chrono::milliseconds(number <= static_cast<int64_t>(delays.size())
                                            ? delays.at(number - 1).get<int64_t>()
                                            : script.value("delayMs", int64_t{0}));
      state->maxInFlight = std::max(state->maxInFlight, ++state->inFlight);
      state->events.push_back("start " + std::to_string(number));
    }
    // Sleeping happens outside the lock; otherwise requests would wait for each other, maxInFlight
    // could not pass 1, and /stats would block.
    if (delay.count() > 0) serving->sleepFor(delay);
    json metas = scriptedCatalogueMetas(script, type, skip);
    {
      const std::lock_guard lock(state->mutex);
      --state->inFlight;
      state->events.push_back("end " + std::to_string(number));
    }
    return Reply::json({{"metas", std::move(metas)}});
  });
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that contains the pattern is not
  // replaced again. The pattern must not be empty, or the loop would not end.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// "/<resource>/<type>/<id>[/<extras>].json" → "<type>/<id>", as the SDK's
// router reads it; none for another form.
std::optional<std::string> twinResourceKey(const std::string& path, const std::string& resource) {
  const std::string prefix = "/" + resource + "/";
  if (!path.starts_with(prefix) || !path.ends_with(".json")) return std::nullopt;
  std::string rest = path.substr(prefix.size(), path.size() - prefix.size() - 5);
  const size_t slash = rest.find('/');
  if (slash == std::string::npos) return std::nullopt;
  // Extras are cut off, so "/stream/movie/tt1/a=b.json" and "/stream/movie/tt1.json" share the key
  // "movie/tt1".
  if (const size_t extra = rest.find('/', slash + 1); extra != std::string::npos)
    rest.resize(extra);
  return rest;
}

// The catalogue table of an add-on, as addon.js answers it, and the search
// values it received.
void serveTwinCatalogueAnswers(TestHttpServer& server, const json& spec) {
  // Each pair joins a list with its mutex, and shared ownership keeps both alive in the handlers
  // after this function returns.
  auto searches = std::make_shared<std::pair<std::mutex, json>>();
  searches->second = json::array();
  auto requests = std::make_shared<std::pair<std::mutex, json>>();
  requests->second = json::array();
  server.on("GET", "/searches", [searches](const RecordedRequest&) {
    const std::lock_guard lock(searches->first);
    return Reply::json(searches->second);
  });
  server.on("GET", "/requests", [requests](const RecordedRequest&) {
    const std::lock_guard lock(requests->first);
    return Reply::json(requests->second);
  });
  TestHttpServer* serving = &server;
  // Here the delays are an object from "<type>/<id>" to milliseconds, unlike the numbered list of
  // a scripted catalogue.
  const json delays = spec.value("delaysMs", json::object());
  server.on(
      "GET", "/catalog/*", [spec, searches, requests, serving, delays](const RecordedRequest& r) {
        const auto key = twinResourceKey(r.path, "catalog");
        if (!key) return Reply::withStatus(404);
        {
          const std::lock_guard lock(requests->first);
          // Recorded before the delay and the failure, so slow and failing requests are listed as
          // soon as they arrive.
          requests->second.push_back(*key);
        }
        if (const auto it = delays.find(*key); it != delays.end())
          serving->sleepFor(std::chrono::milliseconds(it->get<int64_t>()));
        const json failing = spec.value("failingCatalogs", json::array());
        if (std::find(failing.begin(), failing.end(), *key) != failing.end())
          return Reply::json({{"err", "handler error"}}, 500);
        const json& table = spec.at("catalogAnswers");
        // An unknown catalogue is an empty list, not an error.
        json metas = table.contains(*key) ? table.at(*key) : json::array();
        // The extras segment: "/catalog/<type>/<id>/search=<text>.json", split on
        // its '&' before decoding, so an escaped '&' stays inside the text.
        std::string rest = r.rawPath.substr(0, r.rawPath.size() - 5);
        const size_t at = rest.find("/search=");
        if (at != std::string::npos) {
          std::string value = rest.substr(at + 8);
          // For "search=tom%26co&skip=20" the cut leaves "tom%26co", which decodes to "tom&co";
          // decoding first would have cut it to "tom".
          if (const size_t amp = value.find('&'); amp != std::string::npos) value.resize(amp);
          value = percentDecode(value, false);
          {
            const std::lock_guard lock(searches->first);
            // The text is kept in the case it was sent; only the copy used for matching is
            // lowered.
            searches->second.push_back(value);
          }
          std::string lowered = value;
          std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
          json kept = json::array();
          for (const json& meta : metas) {
            std::string name = meta.value("name", "");
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (name.find(lowered) != std::string::npos) kept.push_back(meta);
          }
          metas = std::move(kept);
        }
        return Reply::json({{"metas", std::move(metas)}});
      });
}

// The stream and meta tables of an add-on, as addon.js answers them.
void serveTwinStreamsAndMetas(TestHttpServer& server, const json& spec, const std::string& base) {
  TestHttpServer* serving = &server;
  const json delays = spec.value("delaysMs", json::object());
  // Captures the table by value, so every handler that copies this lambda has its own delays.
  auto delayFor = [delays, serving](const std::string& key) {
    if (const auto it = delays.find(key); it != delays.end())
      serving->sleepFor(std::chrono::milliseconds(it->get<int64_t>()));
  };
  if (spec.contains("streams")) {
    server.on("GET", "/stream/*", [spec, base, delayFor](const RecordedRequest& r) {
      const auto key = twinResourceKey(r.path, "stream");
      if (!key) return Reply::withStatus(404);
      delayFor(*key);
      const json& table = spec.at("streams");
      json streams = json::array();
      if (auto it = table.find(*key); it != table.end())
        streams = json::parse(replaced(it->dump(), "{base}", base));
      return Reply::json({{"streams", streams}});
    });
  }
  if (spec.contains("metas")) {
    server.on("GET", "/meta/*", [spec, delayFor](const RecordedRequest& r) {
      const auto key = twinResourceKey(r.path, "meta");
      if (!key) return Reply::withStatus(404);
      const json& table = spec.at("metas");
      const auto it = table.find(*key);
      // An unknown title is a server error here and comes without delay, whereas an unknown stream
      // key gives an empty list.
      if (it == table.end()) return Reply::json({{"err", "handler error"}}, 500);
      delayFor(*key);
      return Reply::json(*it);
    });
  }
}

// The add-on faults the SDK cannot serve: JSON as plain text, 5.0 for an
// integer, a missing manifest, a blank name and a reply that drips.
std::unique_ptr<TestHttpServer> faultyAddonServer() {
  auto server = std::make_unique<TestHttpServer>();
  const json manifest = {{"id", "org.ombrix.test.faulty"},
                         {"name", "Faulty"},
                         {"version", "1.0.0"},
                         {"resources", {"catalog", "stream", "subtitles"}},
                         {"types", {"movie"}},
                         {"catalogs", {{{"type", "movie"}, {"id", "top"}}}}};
  server->json("/manifest.json", manifest);
  server->on("GET", "/plain/manifest.json", Reply::text(manifest.dump(), 200, "text/plain"));
  server->on("GET", "/plain/catalog/movie/top.json",
             Reply::text(R"({"metas":[]})", 200, "text/plain"));
  server->on(
      "GET", "/float/stream/movie/tt1.json",
      Reply::json(
          {{"streams",
            {{{"url", "http://s.example/1.mp4"}, {"behaviorHints", {{"videoSize", 5.0}}}}}}}));
  server->on("GET", "/missing/manifest.json", Reply::withStatus(404));
  server->json("/blank/manifest.json", {{"id", "org.ombrix.test.blank"}, {"name", "  "}});
  // The subtitles are an object here, where the other replies hold a list.
  server->json("/odd/subtitles/movie/tt1.json",
               {{"subtitles", {{"url", "http://s.example/x.srt"}}}});
  Reply drip = Reply::text(R"({"subtitles":[{"url":"http://s.example/x.srt","lang":"eng"}]})", 200,
                           "application/json");
  // One byte every 200 ms makes the 61 bytes take about 12 seconds. Data keeps arriving, so a
  // limit on silence longer than 200 ms does not end it; a limit on the whole reply can.
  drip.chunked = true;
  drip.chunkSize = 1;
  drip.chunkDelay = std::chrono::milliseconds(200);
  server->on("GET", "/drip/subtitles/movie/tt1.json", drip);
  return server;
}

}  // namespace

LocalSubtitleAddons::LocalSubtitleAddons(std::filesystem::path mediaDir)
    : mediaDir_(std::move(mediaDir)) {
  auto faulty = faultyAddonServer();
  bases_["faulty"] = faulty->baseUrl();
  twins_["faulty"] = std::move(faulty);
  // The SDK mode needs both node on the path and the installed package; if either is absent, the
  // twins serve instead.
  const bool haveSdk = !QStandardPaths::findExecutable("node").isEmpty() &&
                       std::filesystem::exists(kAddonDir / "node_modules" / "stremio-addon-sdk");
  if (haveSdk)
    startSdk();
  else
    startTwin();
}

LocalSubtitleAddons::~LocalSubtitleAddons() {
  if (sdk_) {
    sdk_->closeWriteChannel();  // the script ends when its input closes
    // The process gets 5 seconds to end by itself and is killed after that; the second wait lets
    // it finish before the QProcess is destroyed. In twin mode there is no process.
    if (!sdk_->waitForFinished(5000)) {
      sdk_->kill();
      sdk_->waitForFinished(2000);
    }
  }
}

void LocalSubtitleAddons::startSdk() {
  sdk_ = std::make_unique<QProcess>();
  sdk_->setProcessChannelMode(QProcess::SeparateChannels);
  sdk_->setWorkingDirectory(QString::fromStdString(kAddonDir.string()));
  if (!mediaDir_.empty()) {
    // Starts from the system environment because setting one replaces the whole inherited set,
    // including the search path.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("OMBRIX_ADDON_MEDIA", QString::fromStdString(mediaDir_.string()));
    sdk_->setProcessEnvironment(environment);
  }
  // The script name is relative and resolves against the working directory set above.
  sdk_->start("node", {"addon.js"});
  if (!sdk_->waitForStarted(10000)) throw std::runtime_error("node did not start");
  // One JSON line of base addresses once every add-on listens.
  QByteArray line;
  // Output may come in pieces, so it is gathered until a newline. The wait also ends when the
  // process exits, so an early crash is reported at once rather than after 30 seconds.
  const bool ready = processEventsUntil(
      [&] {
        line += sdk_->readAllStandardOutput();
        return line.contains('\n') || sdk_->state() == QProcess::NotRunning;
      },
      std::chrono::seconds(30));
  // The wait also counts as ready when the process has exited, so the newline must be checked
  // again.
  if (!ready || !line.contains('\n'))
    throw std::runtime_error("the SDK add-ons did not start: " +
                             sdk_->readAllStandardError().toStdString());
  const json bases = json::parse(line.left(line.indexOf('\n')).toStdString());
  for (const auto& [name, base] : bases.items()) bases_[name] = base.get<std::string>();
}

// Starts one server for each entry of the add-on table and registers only the routes that the
// entry calls for.
void LocalSubtitleAddons::startTwin() {
  const json table = addonTable();
  for (const auto& item : table.items()) {
    const std::string& name = item.key();
    const json& spec = item.value();
    auto server = std::make_unique<TestHttpServer>();
    const std::string base = server->baseUrl();
    server->json("/manifest.json", spec.at("manifest"));
    server->on("GET", "/files/*", Reply::text(kVtt, 200, "text/vtt"));
    if (!mediaDir_.empty()) {
      server->on("GET", "/media/*", [dir = mediaDir_](const RecordedRequest& r) {
        // Only the last part of the path is used, so "/media/a/b.mp4" looks for b.mp4 directly in
        // the media directory.
        const auto file = dir / std::filesystem::path(r.path).filename();
        if (!std::filesystem::is_regular_file(file)) return Reply::withStatus(404);
        Reply reply = Reply::bytes(BodySource::file(file), "video/mp4");
        reply.ranges = true;
        return reply;
      });
    }
    // A resource may be a plain string or an object that names it; searching the serialized list
    // finds both, and the quotes keep longer words from matching.
    if (spec.at("manifest").at("resources").dump().find("\"subtitles\"") != std::string::npos) {
      server->on("GET", "/subtitles/*", [spec, base](const RecordedRequest& r) {
        if (spec.value("fails", false)) return Reply::json({{"err", "handler error"}}, 500);
        // /subtitles/<type>/<id>[/<extras>].json, as the SDK's router reads it.
        std::string rest = r.path.substr(std::string("/subtitles/").size());
        if (!rest.ends_with(".json")) return Reply::withStatus(404);
        rest.resize(rest.size() - 5);
        const size_t slash = rest.find('/');
        if (slash == std::string::npos) return Reply::withStatus(404);
        const std::string type = rest.substr(0, slash);
        std::string id = rest.substr(slash + 1);
        if (const size_t extra = id.find('/'); extra != std::string::npos) id.resize(extra);
        json subtitles = json::array();
        const json& answers = spec.value("subtitles", json::object());
        if (auto it = answers.find(type + "/" + id); it != answers.end())
          subtitles = json::parse(replaced(it->dump(), "{base}", base));
        return Reply::json({{"subtitles", subtitles}});
      });
    }
    if (spec.contains("catalogAnswers")) {
      serveTwinCatalogueAnswers(*server, spec);
    } else if (spec.value("scripted", false)) {
      serveScriptedCatalogue(*server, spec);
    }
    serveTwinStreamsAndMetas(*server, spec, base);
    bases_[name] = base;
    // Moving the pointer leaves the server at its address, which the handlers hold as a raw
    // pointer. twins_ keeps it alive.
    twins_[name] = std::move(server);
  }
}

// Fetches the manifest from the running add-on and waits for it; a manifest without a name gets
// the table's name.
SubtitleAddon LocalSubtitleAddons::addon(const std::string& name) const {
  const std::string transport = base(name) + "/manifest.json";
  json manifest = await(fetchJson(transport));
  return SubtitleAddon{manifest.value("name", name), transport, manifest};
}

// The state lives in the server, so this can be const. Posting also resets the counters that
// catalogueStats returns.
void LocalSubtitleAddons::scriptCatalogue(const std::string& name, const json& script) const {
  http::HttpClient client;
  await(client.post(base(name) + "/script", script));
}

// Lists "<type>/<id>" keys in order of arrival, for an add-on with an answer table.
json LocalSubtitleAddons::catalogueRequests(const std::string& name) const {
  return await(fetchJson(base(name) + "/requests"));
}

json LocalSubtitleAddons::catalogueSearches(const std::string& name) const {
  return await(fetchJson(base(name) + "/searches"));
}

json LocalSubtitleAddons::catalogueStats(const std::string& name) const {
  return await(fetchJson(base(name) + "/stats"));
}

}  // namespace ombrix::test

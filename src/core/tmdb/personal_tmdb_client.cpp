/*
 * Fetches film, series and season data from TMDB and reshapes detail replies into the
 * application's own record. A detail or season call goes through `get`, which adds the credential
 * and turns HTTP failures into PersonalTmdbException; a second, English request may then fill
 * blank texts, and its failure leaves the first reply in use. The helpers at the top read JSON
 * leniently: a missing member or a wrong type reads as null or as an empty list, so incomplete
 * replies still produce a record. The credential is sorted into key or token once, in the
 * constructor.
 */
#include "core/tmdb/personal_tmdb_client.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <utility>
#include <vector>

#include "base/text/percent_encoding.h"
#include "runtime/http/http_client.h"

namespace ombrix {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// The result points into `text`, so it must not outlive the string behind it. Blank input gives an
// empty view.
std::string_view trimmedView(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n\f\v");
  return text.substr(first, last - first + 1);
}

// A text with something besides blanks in it.
bool present(const json& object, const std::string& key) {
  // `find` returns end() for a value that is not an object, so such a value simply counts as
  // having no text.
  auto it = object.find(key);
  return it != object.end() && it->is_string() &&
         !trimmedView(it->get_ref<const std::string&>()).empty();
}

const json& member(const json& object, const char* key) {
  // One shared null stands for every missing member. That lets calls be nested, as in
  // member(member(reply, "images"), "logos"), without checking each level. A found member is
  // returned by reference and lives only as long as `object`.
  static const json none;
  if (!object.is_object()) return none;
  auto it = object.find(key);
  return it == object.end() ? none : *it;
}

// The objects of an array; anything else has none.
std::vector<const json*> objectsOf(const json& value) {
  // The pointers refer to elements inside `value`, so it must stay alive and unchanged while they
  // are used.
  std::vector<const json*> out;
  if (!value.is_array()) return out;
  for (const json& e : value) {
    if (e.is_object()) out.push_back(&e);
  }
  return out;
}

std::string languageCode(std::string_view tag) {
  // "fr-FR" gives "fr"; a tag without a separator is returned whole, because substr accepts npos
  // as the length.
  return std::string(tag.substr(0, tag.find_first_of("-_")));
}

// Splits at "-" and "_": "zh-Hant-TW" gives "zh", "Hant" and "TW". There is at least one part,
// even for an empty tag.
std::vector<std::string> tagParts(std::string_view tag) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t end = tag.find_first_of("-_", start);
    parts.emplace_back(tag.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

json yearOf(const json& date) {
  if (!date.is_string()) return nullptr;
  const std::string& text = date.get_ref<const std::string&>();
  // "YYYY-MM-DD", optionally followed by a time.
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return nullptr;
  int year = 0;
  int month = 0;
  int day = 0;
  auto digits = [&](size_t from, size_t count, int& out) {
    const auto [end, ec] = std::from_chars(text.data() + from, text.data() + from + count, out);
    // The number must fill its whole field: for "20x4" from_chars stops after "20", and the date
    // is rejected.
    return ec == std::errc() && end == text.data() + from + count;
  };
  if (!digits(0, 4, year) || !digits(5, 2, month) || !digits(8, 2, day)) return nullptr;
  if (month < 1 || month > 12 || day < 1 || day > 31) return nullptr;
  return year;
}

// The logo in the page's language, else one without text, else the English one.
const json* chosenLogo(const json& reply, const std::string& code) {
  // Each pass below scans the whole list, so the language preference outranks TMDB's order, which
  // only decides between logos of equal standing.
  const std::vector<const json*> logos = objectsOf(member(member(reply, "images"), "logos"));
  for (const json* l : logos) {
    const json& lang = member(*l, "iso_639_1");
    if (lang.is_string() && lang.get_ref<const std::string&>() == code) return l;
  }
  for (const json* l : logos) {
    // A logo that lacks the language member altogether also matches, since `member` reads it as
    // null.
    if (member(*l, "iso_639_1").is_null()) return l;
  }
  for (const json* l : logos) {
    const json& lang = member(*l, "iso_639_1");
    if (lang.is_string() && lang.get_ref<const std::string&>() == "en") return l;
  }
  return nullptr;
}

}  // namespace

PersonalTmdbException::PersonalTmdbException(std::optional<int> statusCode)
    : std::runtime_error(statusCode ? "TMDB request failed (" + std::to_string(*statusCode) + ")"
                                    : std::string("TMDB request failed")),
      statusCode_(statusCode) {}

bool PersonalTmdbClient::isApiKey(std::string_view credential) {
  const std::string_view key = trimmedView(credential);
  // The cast matters: isxdigit is undefined for negative values, which a plain char can hold for
  // bytes outside ASCII.
  return key.size() == 32 && std::all_of(key.begin(), key.end(), [](char c) {
           return std::isxdigit(static_cast<unsigned char>(c));
         });
}

PersonalTmdbClient::PersonalTmdbClient(std::string_view credential, PersonalTmdbHosts hosts)
    : hosts_(std::move(hosts)) {
  http::HttpClientOptions options;
  options.baseUrl = hosts_.api + "/3";
  options.connectTimeout = std::chrono::seconds(10);
  options.receiveTimeout = std::chrono::seconds(20);
  options.headers = {{"Accept", "application/json"}};
  std::string_view trimmed = trimmedView(credential);
  if (isApiKey(trimmed)) {
    apiKey_ = std::string(trimmed);
  } else {
    // A credential shorter than seven characters is fine here, as substr from 0 just returns what
    // there is.
    std::string lower(trimmed.substr(0, 7));
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Drops a prefix the user pasted along with the token, in any letter case, so that "BEARER
    // abc" is sent as "Bearer abc" and the word is not doubled.
    if (lower == "bearer ") trimmed = trimmedView(trimmed.substr(7));
    options.headers.set("Authorization", "Bearer " + std::string(trimmed));
  }
  http_ = std::make_unique<http::HttpClient>(options);
}

// Defined here because the header only forward-declares HttpClient, and unique_ptr needs the
// complete type to delete it.
PersonalTmdbClient::~PersonalTmdbClient() = default;

void PersonalTmdbClient::close() { http_->close(); }

// The parameters are taken by value so that they live in the coroutine's frame and don't depend on
// the caller's temporaries across the suspension.
QCoro::Task<json> PersonalTmdbClient::get(std::string path, http::QueryParams query) {
  if (apiKey_) query.emplace_back("api_key", *apiKey_);
  http::HttpRequest request = http::HttpRequest::get(std::move(path), std::move(query));
  request.followRedirects = false;
  http::HttpResponse response;
  try {
    auto asking = http_->send(std::move(request));
    response = co_await std::move(asking);
  } catch (const http::HttpException& e) {
    // The status is passed on only if the reply had a body; an empty error reply looks the same to
    // callers as a failed connection.
    const bool withBody = e.response() && !e.response()->body.empty();
    throw PersonalTmdbException(withBody ? std::optional<int>(e.status()) : std::nullopt);
  }
  // A successful reply without a body is also a failure, as there is nothing to parse.
  if (response.body.empty()) throw PersonalTmdbException(std::nullopt);
  co_return response.json();
}

std::optional<std::string> PersonalTmdbClient::image(const json& path,
                                                     std::string_view size) const {
  // The path is appended directly after the size, so it must bring its own slash: "/a.jpg" at
  // "w500" ends in "/t/p/w500/a.jpg". Null or any other value means no image.
  if (!path.is_string() || !path.get_ref<const std::string&>().starts_with('/')) {
    return std::nullopt;
  }
  return hosts_.images + "/t/p/" + std::string(size) + path.get<std::string>();
}

json personalTmdbCertification(const json& reply, bool film, std::string_view language) {
  const std::vector<std::string> parts = tagParts(language);
  std::string region;
  if (parts.size() >= 2) {
    // The last part is taken as the region, so a script in the middle is skipped: "zh-Hant-TW"
    // gives "TW". A bare "fr" leaves the region empty.
    region = parts.back();
    std::transform(region.begin(), region.end(), region.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  }
  std::vector<std::string> candidates;
  for (std::string c : {region, std::string("US"), std::string("GB"), std::string("FR")}) {
    // Drops repeats but keeps the order: "en-us" tries US, GB, FR, while "de-DE" tries DE, US, GB,
    // FR.
    if (std::find(candidates.begin(), candidates.end(), c) == candidates.end()) {
      candidates.push_back(std::move(c));
    }
  }
  const std::vector<const json*> rows =
      objectsOf(member(member(reply, film ? "release_dates" : "content_ratings"), "results"));
  // Candidates form the outer loop so that their order decides, not the order of TMDB's rows. A
  // country whose entries are all blank doesn't end the search; the next candidate is tried.
  for (const std::string& candidate : candidates) {
    for (const json* row : rows) {
      const json& country = member(*row, "iso_3166_1");
      if (!country.is_string() || country.get_ref<const std::string&>() != candidate) continue;
      if (film) {
        // A film's country row holds a list of releases, and the first one with a certification
        // wins. A series row carries its rating directly.
        for (const json* date : objectsOf(member(*row, "release_dates"))) {
          if (present(*date, "certification")) return (*date)["certification"];
        }
      } else if (present(*row, "rating")) {
        return (*row)["rating"];
      }
    }
  }
  return nullptr;
}

QCoro::Task<ordered_json> PersonalTmdbClient::fetchDetail(int64_t tmdbId, std::string type,
                                                          std::string language) {
  const bool film = type == "movie";
  const std::string code = languageCode(language);
  const std::string path = std::string(film ? "/movie/" : "/tv/") + std::to_string(tmdbId);
  std::vector<std::string> imageLanguages;
  // The text "null" asks TMDB for images without a language. "fr-FR" leads to "fr,null,en", and
  // "en-US" to "en,null" because the repeat is dropped. `chosenLogo` relies on these three groups
  // being requested.
  for (const std::string& l : {code, std::string("null"), std::string("en")}) {
    if (std::find(imageLanguages.begin(), imageLanguages.end(), l) == imageLanguages.end()) {
      imageLanguages.push_back(l);
    }
  }
  std::string joined;
  for (const std::string& l : imageLanguages) joined += (joined.empty() ? "" : ",") + l;
  json reply;
  {
    auto asking =
        get(path, {{"language", language},
                   {"append_to_response", std::string("credits,videos,images,") +
                                              (film ? "release_dates" : "content_ratings")},
                   {"include_image_language", joined}});
    reply = co_await std::move(asking);
  }
  // An empty object lets the assignments below work, since indexing an array or a number by key
  // would throw. The record then comes out with blank texts and nulls.
  if (!reply.is_object()) reply = json::object();
  const std::string titleKey = film ? "title" : "name";
  // English pages skip the second request, as it could bring nothing new. For other languages, one
  // blank text is enough to trigger it.
  if (code != "en" && (!present(reply, "overview") || !present(reply, titleKey))) {
    try {
      auto asking = get(path, {{"language", "en-US"}});
      const json english = co_await std::move(asking);
      for (const std::string& key : {titleKey, std::string("overview")}) {
        // Only blank fields are filled, so a translated title stays even when the overview comes
        // from the English reply.
        if (!present(reply, key) && english.is_object() && present(english, key)) {
          reply[key] = english[key];
        }
      }
    } catch (const PersonalTmdbException&) {
      // The untranslated reply stands.
    }
  }
  // Last resort after the English attempt: a film takes "original_title", a series
  // "original_name". If that is absent too, null is stored and `detailRecord` turns it into an
  // empty text.
  if (!present(reply, titleKey)) {
    reply[titleKey] = member(reply, ("original_" + titleKey).c_str());
  }

  co_return detailRecord(reply, tmdbId, film, code, language);
}

ordered_json PersonalTmdbClient::detailRecord(const json& reply, int64_t tmdbId, bool film,
                                              const std::string& code,
                                              const std::string& language) const {
  const std::string titleKey = film ? "title" : "name";
  auto textOr = [&](const char* key) -> json {
    const json& v = member(reply, key);
    return v.is_null() ? json("") : v;
  };
  auto nullable = [](const std::optional<std::string>& v) -> json {
    return v ? json(*v) : json(nullptr);
  };
  json genres = json::array();
  for (const json* g : objectsOf(member(reply, "genres"))) {
    if (member(*g, "name").is_string()) genres.push_back((*g)["name"]);
  }
  json logo = nullptr;
  if (const json* chosen = chosenLogo(reply, code)) {
    logo = nullable(image(member(*chosen, "file_path"), "w500"));
  }
  // These six values are computed once and written four times below, under differently suffixed
  // keys.
  const json base[6][2] = {
      {"title", textOr(titleKey.c_str())},
      {"overview", textOr("overview")},
      {"poster_url", nullable(image(member(reply, "poster_path"), "w500"))},
      {"backdrop_url", nullable(image(member(reply, "backdrop_path"), "original"))},
      {"logo_url", logo},
      {"genres", genres}};

  // ordered_json keeps insertion order, so the sequence of assignments from here on is the key
  // order of the record. Moving a line changes the output.
  ordered_json out = ordered_json::object();
  if (!film) out["seasons"] = member(reply, "seasons");
  out["tmdb_id"] = tmdbId;
  out["type"] = film ? "movie" : "series";
  // The record has a field per language, and all of them receive the text of the one requested:
  // "title", "title_fr", "title_es" and "title_tr" are equal.
  for (const char* suffix : {"", "_fr", "_es", "_tr"}) {
    for (const auto& entry : base) {
      out[entry[0].get<std::string>() + suffix] = entry[1];
    }
  }
  const json& date = member(reply, film ? "release_date" : "first_air_date");
  out["release_date"] = date;
  out["year"] = yearOf(date);
  json runtime = member(reply, "runtime");
  // Series may give a list of episode lengths instead of one runtime; the first is used, so [45,
  // 60] becomes 45. An empty list leaves null.
  if (runtime.is_null()) {
    const json& perEpisode = member(reply, "episode_run_time");
    if (perEpisode.is_array() && !perEpisode.empty()) runtime = perEpisode[0];
  }
  out["runtime"] = runtime;
  const json& vote = member(reply, "vote_average");
  out["rating"] = vote;
  out["certification"] = personalTmdbCertification(reply, film, language);

  addCredits(out, member(reply, "credits"));
  out["videos"] = youtubeVideos(reply);
  json ratings = json::array();
  // Without a numeric vote the list of ratings stays empty, though the key is still written. The
  // score is already out of 10, so the normalized score is the same number.
  if (vote.is_number()) {
    const json& count = member(reply, "vote_count");
    ratings.push_back(
        {{"provider", "tmdb"},
         {"label", "TMDB"},
         {"kind", "audience"},
         {"score", vote},
         {"scale", 10},
         {"normalized_score", vote},
         {"vote_count", count.is_null() ? json(0) : count},
         {"link", hosts_.website + (film ? "/movie/" : "/tv/") + std::to_string(tmdbId)}});
  }
  out["ratings"] = ratings;
  return out;
}

void PersonalTmdbClient::addCredits(ordered_json& out, const json& credits) const {
  auto nullable = [](const std::optional<std::string>& v) -> json {
    return v ? json(*v) : json(nullptr);
  };
  json cast = json::array();
  for (const json* person : objectsOf(member(credits, "cast"))) {
    // Works on a copy, which keeps all of TMDB's fields and adds the portrait address, or null
    // when there is none.
    json copy = *person;
    copy["profile_url"] = nullable(image(member(*person, "profile_path"), "w185"));
    cast.push_back(std::move(copy));
  }
  json directors = json::array();
  json crew = json::array();
  for (const json* person : objectsOf(member(credits, "crew"))) {
    json copy = *person;
    copy["profile_url"] = nullable(image(member(*person, "profile_path"), "w185"));
    const json& job = member(*person, "job");
    // Copied before "role" is set, so entries under "directors" lack that key. A director is also
    // listed in the crew, with it.
    if (job.is_string() && job.get_ref<const std::string&>() == "Director")
      directors.push_back(copy);
    copy["role"] = job.is_string() ? job : json("");
    crew.push_back(std::move(copy));
  }
  out["cast"] = cast;
  out["directors"] = directors;
  out["crew"] = crew;
}

json PersonalTmdbClient::youtubeVideos(const json& reply) const {
  json videos = json::array();
  for (const json* video : objectsOf(member(member(reply, "videos"), "results"))) {
    const json& site = member(*video, "site");
    const json& key = member(*video, "key");
    // The key is needed for both addresses below, so a video without a text key is left out, as
    // are those hosted elsewhere.
    if (!site.is_string() || site.get_ref<const std::string&>() != "YouTube" || !key.is_string()) {
      continue;
    }
    const std::string k = key.get<std::string>();
    json copy = *video;
    copy["youtube_key"] = k;
    copy["url"] = hosts_.youtube + "/watch?v=" + percentEncode(k);
    copy["thumbnail_url"] = hosts_.youtubeImages + "/vi/" + k + "/hqdefault.jpg";
    videos.push_back(std::move(copy));
  }
  return videos;
}

QCoro::Task<json> PersonalTmdbClient::fetchSeason(int64_t tmdbId, int64_t season,
                                                  std::string language) {
  // Season 2 of series 10 is read from "/tv/10/season/2".
  const std::string path = "/tv/" + std::to_string(tmdbId) + "/season/" + std::to_string(season);
  json reply;
  {
    auto asking = get(path, {{"language", language}});
    reply = co_await std::move(asking);
  }
  // Returned as received when the season is already in English or has no list of episodes to
  // complete.
  if (language.starts_with("en") || !reply.is_object() || !reply.contains("episodes") ||
      !reply["episodes"].is_array()) {
    co_return reply;
  }
  // A reference into `reply`, so the texts filled in below end up in the value returned at the
  // end.
  json& episodes = reply["episodes"];
  const bool missing = std::any_of(episodes.begin(), episodes.end(), [](const json& e) {
    return e.is_object() && (!present(e, "overview") || !present(e, "name"));
  });
  // A fully translated season costs no second request.
  if (!missing) co_return reply;
  try {
    auto asking = get(path, {{"language", "en-US"}});
    const json english = co_await std::move(asking);
    // Episodes are paired by number rather than by position, so a differing order or length
    // between the two replies does no harm. The pointers refer into `english`, which must outlive
    // the loop below. If a number repeats, the later episode replaces the earlier one.
    std::map<int64_t, const json*> byNumber;
    for (const json* e : objectsOf(member(english, "episodes"))) {
      const json& n = member(*e, "episode_number");
      if (n.is_number_integer()) byNumber[n.get<int64_t>()] = e;
    }
    for (json& e : episodes) {
      if (!e.is_object()) continue;
      const json& n = member(e, "episode_number");
      if (!n.is_number_integer()) continue;
      auto twin = byNumber.find(n.get<int64_t>());
      // An episode without an English counterpart keeps its blanks.
      if (twin == byNumber.end()) continue;
      for (const char* key : {"name", "overview"}) {
        // Name and synopsis are handled separately: an episode with a translated name but a blank
        // synopsis gets only the English synopsis.
        if (!present(e, key) && present(*twin->second, key)) e[key] = (*twin->second)[key];
      }
    }
  } catch (const PersonalTmdbException&) {
    // The untranslated season stands.
  }
  co_return reply;
}

}  // namespace ombrix

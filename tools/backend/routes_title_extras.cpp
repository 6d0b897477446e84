// What the title page and the person page read about TMDB titles beside
// their detail records, from the title table:
//   GET /profiles/{p}/tmdb/{movie|series}/{id}/videos ("lang")
//   GET /profiles/{p}/tmdb/{movie|series}/{id}/credits
//   GET /profiles/{p}/actors/{person id} ("lang", "include_unowned")
//   GET /profiles/{p}/coming-soon ("limit", 20 by default)
//   GET /images/person/{w185|w780}/{person id}.jpg (outside "/api")
// and the related fields of the detail records ("similar_items",
// "similar", "collection" and the outside ratings).
//
// People follow the TMDB id of each title: its lead is person
// 1 + id % 40, its second role 100 + id % 31 and its director 500 + id % 17;
// every third title credits its director in the cast too. A person's page
// lists every title of the table they are credited in (owned or not), its
// first title once more, and a few entries that name no title.

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <httplib.h>

#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "backend/standin_database.h"
#include "backend/standin_titles.h"

namespace ombrix::standin {

namespace {
// The order is part of the result: moving, adding or removing a name in either table renames
// people everywhere, since names are computed from ids and stored nowhere.
constexpr std::array<const char*, 12> kPersonFirstNames{"Ada",  "Bruno", "Chloé", "Dario",
                                                        "Elif", "Farid", "Greta", "Hugo",
                                                        "Inès", "Jonas", "Kaya",  "Lena"};
constexpr std::array<const char*, 9> kPersonLastNames{
    "Marlowe", "Okafor", "Petrov", "Quintana", "Rossi", "Sato", "Tanaka", "Umar", "Vidal"};
}  // namespace

std::string standinPersonName(int64_t personId) {
  // The remainder picks the first name and the quotient the last name. Person 1 is first name 1
  // and last name 0, "Bruno Marlowe"; person 100 is 4 and 8, "Elif Vidal". The pairs repeat after
  // 12 * 9 = 108 ids, so person 109 is "Bruno Marlowe" too: tell people apart by id, not by name.
  return std::string(kPersonFirstNames[personId % kPersonFirstNames.size()]) + " " +
         kPersonLastNames[(personId / kPersonFirstNames.size()) % kPersonLastNames.size()];
}

// Always names the small size; the picture route also serves the same person under w780.
std::string standinPersonPicture(const std::string& origin, int64_t personId) {
  return origin + "/images/person/w185/" + std::to_string(personId) + ".jpg";
}

// Leads start at 1, second roles at 100 and directors at 500. With counts of 40, 31 and 17 that is
// 1 to 40, 100 to 130 and 500 to 516. The ranges must not meet, because titlesOfPerson reads the
// role from the range alone: a lead count above 99 would run into the second roles.
std::vector<int64_t> standinPersonIds() {
  std::vector<int64_t> ids;
  for (int64_t id = 1; id <= kLeadPeopleCount; ++id) ids.push_back(id);
  for (int64_t id = 100; id < 100 + kSecondPeopleCount; ++id) ids.push_back(id);
  for (int64_t id = 500; id < 500 + kDirectorCount; ++id) ids.push_back(id);
  return ids;
}

namespace {

constexpr int64_t kLeadPeople = kLeadPeopleCount;
constexpr int64_t kSecondPeople = kSecondPeopleCount;
constexpr int64_t kDirectors = kDirectorCount;

// Addresses are built on the host the client asked, so they stay reachable under whatever name or
// port it used.
std::string extrasOrigin(const Call& call) {
  return "http://" + call.request.get_header_value("Host");
}

// False both for an unknown profile and for one of another account; the routes turn either into
// the same 404.
bool extrasProfileOwned(Database& db, const std::string& userId, const std::string& profileId) {
  return !db.query("SELECT 1 FROM profiles WHERE id = ? AND user_id = ?", {profileId, userId})
              .empty();
}

std::string personName(int64_t personId) { return standinPersonName(personId); }

std::string personPicture(const std::string& origin, int64_t personId) {
  return standinPersonPicture(origin, personId);
}

// Credits are computed from the title's id and not stored. Title 603 has lead 1 + 3 = 4, second
// role 100 + 14 = 114 and director 500 + 8 = 508. titlesOfPerson inverts these three formulas, so
// a change here needs the same change there.
int64_t leadOf(int64_t tmdbId) { return 1 + tmdbId % kLeadPeople; }
int64_t secondOf(int64_t tmdbId) { return 100 + tmdbId % kSecondPeople; }
int64_t directorOf(int64_t tmdbId) { return 500 + tmdbId % kDirectors; }

// The titles a person is credited in, by TMDB id; none for an unknown person.
std::vector<StandinTitle> titlesOfPerson(Database& db, int64_t personId, int64_t limit) {
  std::string condition;
  int64_t modulus = 0;
  int64_t rest = 0;
  // Turns the person back into the remainder their titles share. Person 114 gives modulus 31 and
  // rest 14, which finds title 603 again. The first range includes its upper bound since it starts
  // at 1; the other two exclude theirs.
  if (personId >= 1 && personId <= kLeadPeople) {
    modulus = kLeadPeople, rest = personId - 1;
  } else if (personId >= 100 && personId < 100 + kSecondPeople) {
    modulus = kSecondPeople, rest = personId - 100;
  } else if (personId >= 500 && personId < 500 + kDirectors) {
    modulus = kDirectors, rest = personId - 500;
  } else {
    // An id between or beyond the ranges has no titles, which the person route reports as 404.
    return {};
  }
  std::vector<StandinTitle> out;
  // A director's cameo needs no query of its own, as it is always in a title they direct. The
  // order by id and then type keeps the first title the same from call to call; the person route
  // relies on there being a first one.
  const auto rows = db.query(
      "SELECT type, tmdb_id FROM tmdb_titles WHERE tmdb_id % ? = ? ORDER BY tmdb_id, type LIMIT ?",
      {modulus, rest, limit});
  for (const auto& row : rows) {
    // The query yields only keys, and findTitle loads the full record. A key it cannot load is
    // dropped after the limit was applied, so the result may be shorter than the limit.
    if (auto title = findTitle(db, row[0].text, row[1].integer)) out.push_back(std::move(*title));
  }
  return out;
}

// A missing poster is sent as null, while a missing French title or year leaves its key out.
nlohmann::json relatedItem(const std::string& origin, const StandinTitle& t) {
  nlohmann::json item = {
      {"tmdb_id", t.tmdbId},
      {"type", t.type},
      {"title", t.title},
      {"poster_url",
       t.posterPath.empty() ? nlohmann::json() : nlohmann::json(origin + t.posterPath)},
      {"rating", t.rating}};
  if (!t.titleFr.empty()) item["title_fr"] = t.titleFr;
  if (t.year > 0) item["year"] = t.year;
  return item;
}

nlohmann::json filmographyItem(const std::string& origin, const StandinTitle& t) {
  nlohmann::json item = relatedItem(origin, t);
  // Filmography entries name the kind of title "media_type", so the key set by relatedItem is
  // replaced rather than kept beside it.
  item.erase("type");
  item["media_type"] = t.type;
  item["genres"] = t.genres;
  item["overview"] = t.overview;
  // Left out when missing, unlike poster_url, which is null.
  if (!t.backdropPath.empty()) item["backdrop_url"] = origin + t.backdropPath;
  // Every third title is rated for adults, every fifth marked kids-safe.
  item["certification_age"] = t.tmdbId % 3 == 0 ? 16 : 6;
  // Independent of the age above: title 10 is kids-safe with age 6, title 15 is kids-safe with age
  // 16. The key is absent, never false, for the other titles.
  if (t.tmdbId % 5 == 0) item["is_kids_safe"] = true;
  return item;
}

// A title in the backend's item form (what `Channel.fromJson` reads).
nlohmann::json channelItem(const std::string& origin, const StandinTitle& t,
                           const std::string& idPrefix) {
  // The prefix keeps entries of different lists apart: 603 becomes "tmdb:603" on the person page
  // and "coming_soon_603" in the coming list. Source and stream address are present but empty, as
  // the item stands for a title and not for something playable. The fixed creation time keeps
  // replies repeatable.
  nlohmann::json item = {{"id", idPrefix + std::to_string(t.tmdbId)},
                         {"source_id", ""},
                         {"name", t.title},
                         {"stream_url", ""},
                         {"type", t.type},
                         {"tmdb_id", t.tmdbId},
                         {"tmdb_title", t.title},
                         {"tmdb_rating", t.rating},
                         {"tmdb_genres", t.genres},
                         {"created_at", "1970-01-01T00:00:00Z"}};
  if (!t.posterPath.empty()) item["tmdb_poster_url"] = origin + t.posterPath;
  if (t.year > 0) item["tmdb_year"] = t.year;
  return item;
}

nlohmann::json castEntry(const std::string& origin, int64_t personId, const std::string& role,
                         int64_t order) {
  // Every person whose id divides by 6, such as 6 or 102, has no picture here and sends null. The
  // person route applies the same rule.
  return {{"id", personId},
          {"name", personName(personId)},
          {"character", role},
          {"order", order},
          {"profile_url",
           personId % 6 == 0 ? nlohmann::json() : nlohmann::json(personPicture(origin, personId))}};
}

nlohmann::json creditsOfTitle(const std::string& origin, const StandinTitle& t) {
  const int64_t director = directorOf(t.tmdbId);
  nlohmann::json cast = nlohmann::json::array({castEntry(origin, leadOf(t.tmdbId), "Lead", 0),
                                               castEntry(origin, secondOf(t.tmdbId), "Second", 1)});
  // The director then appears in both lists under one id: title 603 has person 508 as director and
  // as third cast member.
  if (t.tmdbId % 3 == 0) cast.push_back(castEntry(origin, director, "Cameo", 2));
  return {
      {"directors", nlohmann::json::array({{{"id", director},
                                            {"name", personName(director)},
                                            {"profile_url", personPicture(origin, director)}}})},
      {"cast", cast}};
}

nlohmann::json videosOfTitle(const std::string& origin, const StandinTitle& t,
                             const std::string& lang) {
  nlohmann::json videos = nlohmann::json::array();
  // Every seventh title has no video.
  if (t.tmdbId % 7 == 0) return videos;
  // The type is part of the key because a film and a series may share a number. The thumbnail
  // below uses it as file name, and the still's route accepts just this form, such as "movie-603".
  const std::string key = t.type + "-" + std::to_string(t.tmdbId);
  // The language only changes the name shown, with "en" when none was asked; id, key and address
  // stay the same.
  videos.push_back({{"id", key + "-trailer"},
                    {"name", t.title + " – Trailer (" + (lang.empty() ? "en" : lang) + ")"},
                    {"type", "Trailer"},
                    {"site", "YouTube"},
                    {"key", key},
                    {"official", true},
                    {"url", "https://videos.example/watch?v=" + key},
                    {"thumbnail_url", origin + "/images/video/" + key + ".jpg"}});
  // Even ids get a second video that has a null type and lacks site, key, official and thumbnail,
  // so readers must cope with sparse entries. Title 602 has no video (602 = 7 * 86), 603 only the
  // trailer, 604 both.
  if (t.tmdbId % 2 == 0) {
    videos.push_back({{"id", key + "-teaser"},
                      {"name", t.title + " – Teaser"},
                      {"type", nullptr},
                      {"url", "https://videos.example/watch?v=" + key + "-t"}});
  }
  return videos;
}

Reply artworkReply(const std::string& seed, int width, int height) {
  Reply reply = Reply::raw(generatedArtworkJpeg(seed, width, height), "image/jpeg");
  // Clients may reuse the picture for 86400 seconds, one day, before asking again.
  reply.headers.emplace_back("Cache-Control", "public, max-age=86400");
  return reply;
}

void registerPersonPictureRoute(StandinBackend& backend) {
  // Lies outside the API prefix and needs no sign-in. The number is not checked against the
  // credited people, so any id of up to nine digits gets a picture.
  backend.routeOutsideApi("GET", "/images/person/(w185|w780)/([0-9]{1,9})\\.jpg",
                          StandinBackend::Auth::none, [](Call& call) {
                            const bool large = call.param(1) == "w780";
                            // The seed leaves the size out, so both sizes of a person are drawn
                            // from the same one. 185 by 278 and 780 by 1170 are both 2:3, the
                            // smaller one rounded up from 277.5.
                            return artworkReply("person:" + call.param(2), large ? 780 : 185,
                                                large ? 1170 : 278);
                          });
  // A trailer's still, drawn from its key like the other stand-in artwork.
  backend.routeOutsideApi(
      "GET", "/images/video/((movie|series)-[0-9]{1,9})\\.jpg", StandinBackend::Auth::none,
      [](Call& call) { return artworkReply("video:" + call.param(1), 480, 270); });
}

}  // namespace

// Extends a record made by detailRecord in place. Its ratings are kept and appended to, while the
// similar and collection fields are set anew.
void addRelatedDetailFields(Database& db, const StandinTitle& t, const std::string& host,
                            nlohmann::json& record) {
  const std::string origin = "http://" + host;
  TitleQuery query;
  query.type = t.type;
  // Only the first genre narrows the search; a title without genres is matched by type alone.
  if (!t.genres.empty()) query.genreId = t.genres.front();
  // One more than the six kept, since the title itself may be among the results and is skipped
  // below.
  query.limit = 7;
  nlohmann::json items = nlohmann::json::array();
  nlohmann::json ids = nlohmann::json::array();
  for (const StandinTitle& other : queryTitles(db, query)) {
    if (other.tmdbId == t.tmdbId || items.size() >= 6) continue;
    items.push_back(relatedItem(origin, other));
    ids.push_back(other.tmdbId);
  }
  // The two lists are filled together: the id at a position in "similar" belongs to the item at
  // that position here.
  record["similar_items"] = items;
  record["similar"] = ids;
  // Every fifth film belongs to a collection of itself and the next films.
  if (t.type == "movie" && t.tmdbId % 5 == 0) {
    // Film 600 gets collection 900000 + 120 = 900120 with films 600, 601 and 602, as far as the
    // table has them. Film 601 carries no collection of its own, though it is a part of this one.
    nlohmann::json parts = nlohmann::json::array();
    for (int64_t id = t.tmdbId; id < t.tmdbId + 3; ++id) {
      if (auto part = findTitle(db, "movie", id)) {
        nlohmann::json item = relatedItem(origin, *part);
        item.erase("type");
        parts.push_back(std::move(item));
      }
    }
    record["collection"] = {
        {"id", 900000 + t.tmdbId / 5}, {"name", t.title + " Collection"}, {"parts", parts}};
  }
  // Indexing creates a null entry when the record has no ratings, and the next line makes that a
  // list, so the appends below work either way.
  nlohmann::json& ratings = record["ratings"];
  if (!ratings.is_array()) ratings = nlohmann::json::array();
  // Derived from the TMDB rating and capped at the top of the scale: 7.4 becomes 7.7, while 9.8
  // becomes 10 and not 10.1.
  const double imdb = std::min(10.0, t.rating + 0.3);
  ratings.push_back({{"provider", "imdb"},
                     {"label", "IMDb"},
                     {"kind", "audience"},
                     {"score", imdb},
                     {"scale", 10},
                     {"normalized_score", imdb},
                     {"vote_count", t.voteCount * 3}});
  if (t.type == "movie") {
    // The cast cuts off the fraction, so a rating of 7.25 gives 72 of 100. The normalized score is
    // computed from that whole number and is 7.2, not 7.25. Series get no critics' entry.
    const int64_t tomato = static_cast<int64_t>(t.rating * 10);
    ratings.push_back({{"provider", "rotten_tomatoes"},
                       {"label", "Rotten Tomatoes"},
                       {"kind", "critics"},
                       {"score", tomato},
                       {"scale", 100},
                       {"normalized_score", static_cast<double>(tomato) / 10.0}});
  }
}

void registerTitleExtraRoutes(StandinBackend& backend) {
  StandinBackend* b = &backend;
  registerPersonPictureRoute(backend);

  backend.route(
      "GET", "/profiles/([^/]+)/tmdb/(movie|series)/([0-9]+)/(videos|credits)",
      StandinBackend::Auth::required, [b](Call& call) {
        // The profile is checked before the title, so a foreign profile gets the same answer
        // whether or not the title exists.
        if (!extrasProfileOwned(b->db(), *call.userId, call.param(1))) {
          return Reply::error(404, "profile not found");
        }
        const std::optional<StandinTitle> title =
            findTitle(b->db(), call.param(2), std::stoll(call.param(3)));
        if (!title) return Reply::error(404, "title not found");
        // One route serves both resources; the last group of the pattern selects which. "lang" is
        // read for videos only.
        if (call.param(4) == "credits") {
          return Reply::json(creditsOfTitle(extrasOrigin(call), *title));
        }
        return Reply::json({{"videos", videosOfTitle(extrasOrigin(call), *title,
                                                     call.request.get_param_value("lang"))}});
      });

  backend.route(
      "GET", "/profiles/([^/]+)/actors/([0-9]{1,9})", StandinBackend::Auth::required,
      [b](Call& call) {
        const std::string profile = call.param(1);
        if (!extrasProfileOwned(b->db(), *call.userId, profile)) {
          return Reply::error(404, "profile not found");
        }
        const int64_t personId = std::stoll(call.param(2));
        // At most 400 titles are read. An empty result covers both an id outside the ranges and a
        // person with no title in the table, and the 404 it causes is what makes the front() calls
        // below valid.
        const std::vector<StandinTitle> titles = titlesOfPerson(b->db(), personId, 400);
        if (titles.empty()) return Reply::error(404, "person not found");
        const std::string origin = extrasOrigin(call);
        // Only echoed in the reply. It does not filter: "filmography_items" always lists all
        // titles read and "filmography" the owned ones.
        const bool unowned = call.request.get_param_value("include_unowned") == "1";
        nlohmann::json items = nlohmann::json::array();
        nlohmann::json owned = nlohmann::json::array();
        for (const StandinTitle& t : titles) {
          items.push_back(filmographyItem(origin, t));
          if (!ownedTmdbIds(b->db(), profile, t.type, {t.tmdbId}).empty()) {
            owned.push_back(channelItem(origin, t, "tmdb:"));
          }
        }
        // Five entries follow the real ones: a repeat of the first, one with id 0, one of media
        // type "person", one without an id and a bare string. A person with 3 titles thus sends 8
        // entries, and a reader has to drop duplicates and entries that name no title.
        items.push_back(items.front());
        items.push_back({{"tmdb_id", 0}, {"media_type", "movie"}, {"title", "Untitled"}});
        items.push_back({{"tmdb_id", titles.front().tmdbId}, {"media_type", "person"}});
        items.push_back({{"title", "No id"}, {"media_type", "series"}});
        items.push_back("not an item");
        // All facts follow from the id, so they are the same on each call. The year of birth runs
        // from 1950 to 1994, always two digits after the "19": person 114 gives 50 + 24, so 1974.
        // Ids that divide by 9, such as 117, have a date of death; the others send null.
        nlohmann::json person = {
            {"id", personId},
            {"name", personName(personId)},
            {"biography", personName(personId) + " works in film and television."},
            {"profile_url", personId % 6 == 0 ? nlohmann::json()
                                              : nlohmann::json(personPicture(origin, personId))},
            {"birthday", "19" + std::to_string(50 + personId % 45) + "-04-12"},
            {"deathday", personId % 9 == 0 ? nlohmann::json("2020-01-02") : nlohmann::json()},
            {"place_of_birth", personId % 2 == 0 ? "Lyon, France" : "Izmir"},
            {"known_for", personId >= 500 ? "Directing" : "Acting"}};
        return Reply::json({{"person", person},
                            {"include_unowned", unowned},
                            {"filmography_items", items},
                            {"filmography", owned}});
      });

  backend.route("GET", "/profiles/([^/]+)/coming-soon", StandinBackend::Auth::required,
                [b](Call& call) {
                  if (!extrasProfileOwned(b->db(), *call.userId, call.param(1))) {
                    return Reply::error(404, "profile not found");
                  }
                  // Stays at 20 unless the text is one to three digits. "0" is raised to 1 and
                  // "250" lowered to 100, while "1000" and "-5" are ignored and leave 20. The
                  // length test also keeps the number within what stoll can parse.
                  int64_t limit = 20;
                  const std::string text = call.request.get_param_value("limit");
                  if (!text.empty() && text.size() < 4 &&
                      text.find_first_not_of("0123456789") == std::string::npos) {
                    limit = std::clamp<int64_t>(std::stoll(text), 1, 100);
                  }
                  // The newest films and series, as if still to come.
                  TitleQuery query;
                  query.sort = "year_desc";
                  query.limit = limit;
                  const std::string origin = extrasOrigin(call);
                  nlohmann::json channels = nlohmann::json::array();
                  // The limit covers both types together and films come first, so series only fill
                  // what is left: with a limit of 20 and 15 films, five series follow; with 20
                  // films, none.
                  for (const char* type : {"movie", "series"}) {
                    query.type = type;
                    for (const StandinTitle& t : queryTitles(b->db(), query)) {
                      if (static_cast<int64_t>(channels.size()) >= limit) break;
                      channels.push_back(channelItem(origin, t, "coming_soon_"));
                    }
                  }
                  return Reply::json({{"channels", channels}});
                });
}

}  // namespace ombrix::standin

// The community ratings and reviews of titles, per profile and title, in the
// stand-in's database (see routes.h).
#include <httplib.h>

#include <cstdlib>
#include <string>
#include <variant>

#include "backend/routes.h"
#include "backend/standin_backend.h"

namespace ombrix::standin {

namespace {

using Auth = StandinBackend::Auth;
using nlohmann::json;

// Capture groups: 1 is the profile, 2 the type and 3 the numeric title id. The pattern admits two
// types and digits only, so titleCall need not check either. Suffixes such as "/rating" add no
// group, so the numbering holds for the routes built from it.
constexpr const char* kTitle = "/profiles/([^/]+)/ombrixpoint/(movie|series)/([0-9]+)";
// Group 1 is the voting or reporting profile, not the review's author; group 2 is the review's id.
constexpr const char* kComment = "/profiles/([^/]+)/ombrixpoint/comments/([^/]+)";

bool knownLanguage(const std::string& code) {
  for (const char* c : {"en", "fr", "de", "es", "pt", "pl", "tr", "bg", "ar", "other"}) {
    if (code == c) return true;
  }
  return false;
}

// Counts UTF-8 characters by skipping continuation bytes, whose top two bits are 10. "é" is C3 A9:
// C3 masked gives C0 and counts, A9 masked gives 80 and does not, so the result is 1.
size_t codePoints(const std::string& text) {
  size_t n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The profile of the path, when it belongs to the caller: its kids flag.
std::optional<bool> profileKids(Database& db, const std::string& profileId,
                                const std::string& userId) {
  const auto rows =
      db.query("SELECT is_kids FROM profiles WHERE id = ? AND user_id = ?", {profileId, userId});
  // nullopt means unknown or owned by another account; it must not be confused with false, which
  // means an owned profile that is not for kids.
  if (rows.empty()) return std::nullopt;
  return rows[0][0].integer != 0;
}

// What a title route needs once its path is accepted. kids keeps its default until titleCall has
// looked the profile up, so build this through titleCall.
struct TitleCall {
  std::string profileId;
  std::string type;
  int64_t tmdbId = 0;
  bool kids = false;
};

// The profile and title of a title route, or the refusal to answer.
std::variant<TitleCall, Reply> titleCall(Database& db, Call& call, bool reviewRoute) {
  // Fills three members in declaration order, so reordering the struct would break this line.
  TitleCall t{call.segment(1), call.param(2), std::stoll(call.param(3))};
  const std::optional<bool> kids = profileKids(db, t.profileId, *call.userId);
  if (!kids) return Reply::error(404, "profile not found");
  t.kids = *kids;
  // Only review routes refuse kids. Ratings and the summary stay open to them, which is why
  // callers pass reviewRoute as false there.
  if (reviewRoute && t.kids) return Reply::error(403, "reviews are not available to kids");
  return t;
}

// Reads the row by position, so the SELECT of the list route must keep the column order noted
// below. viewer is the profile that asks, not the author.
json commentJson(const SqlRow& row, const std::string& viewer, Database& db) {
  // id, profile_id, author_name, rating, text, contains_spoilers, base_helpful, seq
  const std::string id = row[0].text;
  // Votes are found by review id alone, so seeded reviews that share an id also share their votes.
  const auto votes =
      db.query("SELECT COUNT(*) FROM community_votes WHERE comment_id = ?", {id})[0][0].integer;
  const bool voted = !db.query(
                            "SELECT 1 FROM community_votes WHERE comment_id = ? AND "
                            "profile_id = ?",
                            {id, viewer})
                          .empty();
  // The shown helpful count is the seeded base plus real votes: a base of 12 with 3 votes gives
  // 15. A NULL author or rating is sent as JSON null, not as an empty string or 0.
  json c = {
      {"id", id},
      {"author_name", row[2].kind == SqlValue::Kind::null ? json(nullptr) : json(row[2].text)},
      {"rating", row[3].kind == SqlValue::Kind::null ? json(nullptr) : json(row[3].integer)},
      {"text", row[4].text},
      {"contains_spoilers", row[5].integer != 0},
      {"helpful_count", row[6].integer + votes},
      {"viewer_voted_helpful", voted},
      {"is_own", row[1].text == viewer}};
  return c;
}

}  // namespace

// Can be called repeatedly, and the seeding functions do so to work before the routes are
// registered. No constraint limits a profile to one review per title; the PUT comment route keeps
// that rule by looking for a row before it inserts.
void createCommunitySchema(Database& db) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS community_ratings ("
      "  profile_id TEXT NOT NULL, type TEXT NOT NULL, tmdb_id INTEGER NOT NULL,"
      "  value INTEGER NOT NULL, PRIMARY KEY (profile_id, type, tmdb_id));"
      "CREATE TABLE IF NOT EXISTS community_prompts ("
      "  profile_id TEXT NOT NULL, type TEXT NOT NULL, tmdb_id INTEGER NOT NULL,"
      "  PRIMARY KEY (profile_id, type, tmdb_id));"
      // Reviews in list order; seeded ids may repeat (a profile's own review
      // has its profile id and is one per title).
      "CREATE TABLE IF NOT EXISTS community_reviews ("
      "  seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL, profile_id TEXT NOT NULL,"
      "  type TEXT NOT NULL, tmdb_id INTEGER NOT NULL, author_name TEXT, rating INTEGER,"
      "  text TEXT NOT NULL DEFAULT '', language TEXT NOT NULL DEFAULT 'en',"
      "  contains_spoilers INTEGER NOT NULL DEFAULT 0, base_helpful INTEGER NOT NULL DEFAULT 0,"
      "  revision INTEGER NOT NULL DEFAULT 1, status TEXT NOT NULL DEFAULT 'published');"
      "CREATE TABLE IF NOT EXISTS community_votes ("
      "  comment_id TEXT NOT NULL, profile_id TEXT NOT NULL, PRIMARY KEY (comment_id, profile_id));"
      "CREATE TABLE IF NOT EXISTS community_reports ("
      "  comment_id TEXT NOT NULL, profile_id TEXT NOT NULL, reason TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS community_permissions ("
      "  type TEXT NOT NULL, tmdb_id INTEGER NOT NULL, can_write_comment INTEGER NOT NULL,"
      "  show_average_on_detail INTEGER NOT NULL, PRIMARY KEY (type, tmdb_id));");
}

// Inserts or overwrites, so a profile has at most one rating per title. The value is stored
// unchecked; the rating route, which also ends here, tests the range first.
void seedCommunityRating(Database& db, const std::string& profileId, const std::string& type,
                         int64_t tmdbId, int value) {
  createCommunitySchema(db);
  db.run(
      "INSERT INTO community_ratings (profile_id, type, tmdb_id, value) VALUES (?, ?, ?, ?) "
      "ON CONFLICT DO UPDATE SET value = excluded.value",
      {profileId, type, tmdbId, value});
}

// Adds a row on each call, even for an id already seeded. comment must be a JSON object, because
// value() throws on other types. Author and rating become NULL unless they are a string and a
// number, and a missing language becomes "en".
void seedCommunityReview(Database& db, const std::string& type, int64_t tmdbId,
                         const json& comment) {
  createCommunitySchema(db);
  const std::string id = jsonText(comment, "id");
  const json author = comment.value("author_name", json(nullptr));
  db.run(
      "INSERT INTO community_reviews (id, profile_id, type, tmdb_id, author_name, rating, text, "
      "language, contains_spoilers, base_helpful) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {id, "seed:" + id, type, tmdbId,
       author.is_string() ? SqlValue(author.get<std::string>()) : SqlValue(),
       comment.value("rating", json(nullptr)).is_number()
           ? SqlValue(comment["rating"].get<int64_t>())
           : SqlValue(),
       jsonText(comment, "text"),
       comment.contains("language") ? jsonText(comment, "language") : std::string("en"),
       comment.value("contains_spoilers", false) ? 1 : 0,
       comment.value("helpful_count", int64_t{0})});
}

// Changes an existing review and does nothing if the profile has none for the title. A status
// other than 'published' hides it from the public list, while its author can still fetch it;
// saving the review again sets 'published'.
void setCommunityReviewStatus(Database& db, const std::string& profileId, const std::string& type,
                              int64_t tmdbId, const std::string& status) {
  createCommunitySchema(db);
  db.run(
      "UPDATE community_reviews SET status = ? WHERE profile_id = ? AND type = ? AND tmdb_id = ?",
      {status, profileId, type, tmdbId});
}

// Applies to a title for all profiles. The insert names no columns, so the bound values must
// follow the table's column order.
void setCommunityPermissions(Database& db, const std::string& type, int64_t tmdbId,
                             bool canWriteComment, bool showAverageOnDetail) {
  createCommunitySchema(db);
  db.run(
      "INSERT INTO community_permissions VALUES (?, ?, ?, ?) ON CONFLICT DO UPDATE SET "
      "can_write_comment = excluded.can_write_comment, "
      "show_average_on_detail = excluded.show_average_on_detail",
      {type, tmdbId, canWriteComment ? 1 : 0, showAverageOnDetail ? 1 : 0});
}

void registerCommunityRoutes(StandinBackend& backend) {
  StandinBackend* b = &backend;
  createCommunitySchema(backend.db());

  backend.route("GET", kTitle, Auth::required, [b](Call& call) {
    Database& db = b->db();
    auto parsed = titleCall(db, call, false);
    if (auto* refusal = std::get_if<Reply>(&parsed)) return *refusal;
    const TitleCall t = std::get<TitleCall>(parsed);
    const auto ratings = db.query(
        "SELECT value, COUNT(*) FROM community_ratings WHERE type = ? AND tmdb_id = ? GROUP BY "
        "value",
        {t.type, t.tmdbId});
    // Rebuilds sum and count from the groups. Two ratings of 5 and one of 3 give the distribution
    // {"3": 1, "5": 2}, count 3 and total 13, hence an average of about 4.33. Values nobody chose
    // are absent from the distribution.
    int64_t count = 0;
    int64_t total = 0;
    json distribution = json::object();
    for (const SqlRow& row : ratings) {
      distribution[std::to_string(row[0].integer)] = row[1].integer;
      count += row[1].integer;
      total += row[0].integer * row[1].integer;
    }
    const auto permissions = db.query(
        "SELECT can_write_comment, show_average_on_detail FROM community_permissions WHERE "
        "type = ? AND tmdb_id = ?",
        {t.type, t.tmdbId});
    // A title without a permissions row allows both; emptiness is tested first because the row is
    // indexed right after.
    const bool canWrite = permissions.empty() || permissions[0][0].integer != 0;
    const bool showAverage = permissions.empty() || permissions[0][1].integer != 0;
    // Stays null until the profile has rated the title; the review's status is reported only as
    // part of that rating, with "none" when there is no review.
    json mine = nullptr;
    const auto own = db.query(
        "SELECT value FROM community_ratings WHERE profile_id = ? AND type = ? AND tmdb_id = ?",
        {t.profileId, t.type, t.tmdbId});
    if (!own.empty()) {
      const auto review = db.query(
          "SELECT status FROM community_reviews WHERE profile_id = ? AND type = ? AND tmdb_id = ?",
          {t.profileId, t.type, t.tmdbId});
      mine = {{"value", own[0][0].integer},
              {"comment_status", review.empty() ? std::string("none") : review[0][0].text}};
    }
    const bool seen =
        !db.query(
               "SELECT 1 FROM community_prompts WHERE profile_id = ? AND type = ? AND "
               "tmdb_id = ?",
               {t.profileId, t.type, t.tmdbId})
             .empty();
    // The average is null without ratings, which also avoids dividing zero by zero.
    json summary = {
        {"average",
         count > 0 ? json(static_cast<double>(total) / static_cast<double>(count)) : json()},
        {"count", count},
        {"distribution", distribution},
        {"show_average_on_detail", showAverage}};
    // A kids profile is told it cannot write whatever the title allows, in line with the 403 it
    // would get from the review routes.
    return Reply::json({{"summary", summary},
                        {"my_rating", mine},
                        {"permissions", {{"can_write_comment", canWrite && !t.kids}}},
                        {"prompt_seen", seen}});
  });

  backend.route("PUT", std::string(kTitle) + "/prompt", Auth::required, [b](Call& call) {
    Database& db = b->db();
    auto parsed = titleCall(db, call, false);
    if (auto* refusal = std::get_if<Reply>(&parsed)) return *refusal;
    const TitleCall t = std::get<TitleCall>(parsed);
    // The primary key lets one insert through per profile and title, so the first call answers
    // claimed true and later ones false. Checking and marking are a single statement, so two
    // devices cannot both claim the prompt.
    const int inserted = db.run(
        "INSERT OR IGNORE INTO community_prompts (profile_id, type, tmdb_id) VALUES (?, ?, ?)",
        {t.profileId, t.type, t.tmdbId});
    return Reply::json({{"claimed", inserted > 0}});
  });

  backend.route("PUT", std::string(kTitle) + "/rating", Auth::required, [b](Call& call) {
    Database& db = b->db();
    auto parsed = titleCall(db, call, false);
    if (auto* refusal = std::get_if<Reply>(&parsed)) return *refusal;
    const TitleCall t = std::get<TitleCall>(parsed);
    // A missing member or a body that is no object becomes JSON null, which then fails the integer
    // test. Fractions such as 4.5 are refused too, not rounded.
    const json value = call.body.is_object() ? call.body.value("value", json()) : json();
    if (!value.is_number_integer() || value.get<int64_t>() < 1 || value.get<int64_t>() > 5) {
      return Reply::error(422, "value must be 1 to 5");
    }
    seedCommunityRating(db, t.profileId, t.type, t.tmdbId, value.get<int>());
    return Reply::json({{"ok", true}});
  });

  backend.route("DELETE", std::string(kTitle) + "/rating", Auth::required, [b](Call& call) {
    Database& db = b->db();
    auto parsed = titleCall(db, call, false);
    if (auto* refusal = std::get_if<Reply>(&parsed)) return *refusal;
    const TitleCall t = std::get<TitleCall>(parsed);
    // Removing a rating that does not exist succeeds as well, unlike the review's DELETE. A review
    // of the title is left in place.
    db.run("DELETE FROM community_ratings WHERE profile_id = ? AND type = ? AND tmdb_id = ?",
           {t.profileId, t.type, t.tmdbId});
    return Reply::empty();
  });

  backend.route("GET", std::string(kTitle) + "/comment", Auth::required, [b](Call& call) {
    Database& db = b->db();
    auto parsed = titleCall(db, call, true);
    if (auto* refusal = std::get_if<Reply>(&parsed)) return *refusal;
    const TitleCall t = std::get<TitleCall>(parsed);
    // Status is not filtered here, so authors see their own review even when it is hidden from the
    // list.
    const auto rows = db.query(
        "SELECT revision, text, language, contains_spoilers, status FROM community_reviews "
        "WHERE profile_id = ? AND type = ? AND tmdb_id = ?",
        {t.profileId, t.type, t.tmdbId});
    if (rows.empty()) return Reply::error(404, "no review");
    return Reply::json({{"revision", rows[0][0].integer},
                        {"text", rows[0][1].text},
                        {"language", rows[0][2].text},
                        {"contains_spoilers", rows[0][3].integer != 0},
                        {"status", rows[0][4].text}});
  });

  // Creates or edits the profile's review under a revision check. Without a review,
  // expected_revision must be null or missing, and the answer is 1. Afterwards it must equal the
  // stored number: sending 1 against revision 1 gives 2, and sending 1 once more gets 409, so an
  // edit based on an old copy cannot overwrite a newer one.
  backend.route("PUT", std::string(kTitle) + "/comment", Auth::required, [b](Call& call) {
    Database& db = b->db();
    auto parsed = titleCall(db, call, true);
    if (auto* refusal = std::get_if<Reply>(&parsed)) return *refusal;
    const TitleCall t = std::get<TitleCall>(parsed);
    const json& body = call.body;
    const std::string text = jsonText(body, "text");
    const std::string language = jsonText(body, "language");
    // The limit is 500 characters, not bytes, so accented or non-Latin text is not cut short.
    if (text.empty() || codePoints(text) > 500) return Reply::error(422, "invalid text");
    if (!knownLanguage(language)) return Reply::error(422, "invalid language");
    const json expected = body.is_object() ? body.value("expected_revision", json()) : json();
    const auto rows = db.query(
        "SELECT revision FROM community_reviews WHERE profile_id = ? AND type = ? AND tmdb_id = ?",
        {t.profileId, t.type, t.tmdbId});
    const bool spoilers = body.is_object() && body.value("contains_spoilers", false) == true;
    if (rows.empty()) {
      if (!expected.is_null()) return Reply::error(409, "stale revision");
      // The profile's name and rating are copied into the new row; the update branch below leaves
      // both columns as they were.
      const auto names = db.query("SELECT name FROM profiles WHERE id = ?", {t.profileId});
      const auto rating = db.query(
          "SELECT value FROM community_ratings WHERE profile_id = ? AND type = ? AND tmdb_id = ?",
          {t.profileId, t.type, t.tmdbId});
      // The id is composed from profile, type and title, for example "rv-p1-movie-603", so it is
      // distinct for each such combination. revision and status are left to the column defaults, 1
      // and 'published', which the answer relies on.
      db.run(
          "INSERT INTO community_reviews (id, profile_id, type, tmdb_id, author_name, rating, "
          "text, language, contains_spoilers) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
          {"rv-" + t.profileId + "-" + t.type + "-" + std::to_string(t.tmdbId), t.profileId, t.type,
           t.tmdbId, names.empty() ? SqlValue() : SqlValue(names[0][0].text),
           rating.empty() ? SqlValue() : SqlValue(rating[0][0].integer), text, language,
           spoilers ? 1 : 0});
      return Reply::json({{"revision", 1}});
    }
    // The integer test comes first, so null is refused here: once a review exists, the client has
    // to name the revision it edited.
    if (!expected.is_number_integer() || expected.get<int64_t>() != rows[0][0].integer) {
      return Reply::error(409, "stale revision");
    }
    db.run(
        "UPDATE community_reviews SET text = ?, language = ?, contains_spoilers = ?, revision = "
        "revision + 1, status = 'published' WHERE profile_id = ? AND type = ? AND tmdb_id = ?",
        {text, language, spoilers ? 1 : 0, t.profileId, t.type, t.tmdbId});
    return Reply::json({{"revision", rows[0][0].integer + 1}});
  });

  backend.route("DELETE", std::string(kTitle) + "/comment", Auth::required, [b](Call& call) {
    Database& db = b->db();
    auto parsed = titleCall(db, call, true);
    if (auto* refusal = std::get_if<Reply>(&parsed)) return *refusal;
    const TitleCall t = std::get<TitleCall>(parsed);
    // The count of deleted rows tells whether there was a review, which saves a look-up. After
    // deletion the next PUT counts as a first one and starts again at revision 1.
    if (db.run("DELETE FROM community_reviews WHERE profile_id = ? AND type = ? AND tmdb_id = ?",
               {t.profileId, t.type, t.tmdbId}) == 0) {
      return Reply::error(404, "no review");
    }
    return Reply::empty();
  });

  backend.route("GET", std::string(kTitle) + "/comments", Auth::required, [b](Call& call) {
    Database& db = b->db();
    auto parsed = titleCall(db, call, true);
    if (auto* refusal = std::get_if<Reply>(&parsed)) return *refusal;
    const TitleCall t = std::get<TitleCall>(parsed);
    // language and sort have no default: a missing one arrives as an empty string and is refused
    // with 400 below.
    const std::string language = call.request.get_param_value("language");
    const std::string sort = call.request.get_param_value("sort");
    int64_t limit = 20;
    int64_t offset = 0;
    if (call.request.has_param("limit"))
      limit = std::atoll(call.request.get_param_value("limit").c_str());
    if (call.request.has_param("cursor")) {
      offset = std::atoll(call.request.get_param_value("cursor").c_str());
    }
    // Page sizes outside 1 to 50 are refused, not adjusted. atoll gives 0 for text that is no
    // number, so a limit like "abc" ends here as well.
    if (limit < 1 || limit > 50 || offset < 0) return Reply::error(400, "invalid page");
    if (sort != "helpful" && sort != "recent") return Reply::error(400, "invalid sort");
    if (language != "all" && !knownLanguage(language)) return Reply::error(400, "invalid language");
    // ORDER BY terms cannot be bound, so the text is chosen from two literals and nothing from the
    // request enters it. The tie-break on seq gives equal helpful counts a fixed order, without
    // which a review could repeat or vanish between pages.
    const std::string order = sort == "recent"
                                  ? "seq DESC"
                                  : "(base_helpful + (SELECT COUNT(*) FROM community_votes v WHERE "
                                    "v.comment_id = r.id)) DESC, seq ASC";
    // Asks for one row more than the page holds, to learn whether another page follows without
    // counting. With limit 20 and offset 0, 21 rows mean 20 reviews and next_cursor "20"; 20 rows
    // or fewer mean null. language is bound twice because it is compared with 'all' and with the
    // column.
    const auto rows = db.query(
        "SELECT id, profile_id, author_name, rating, text, contains_spoilers, base_helpful, seq "
        "FROM community_reviews r WHERE type = ? AND tmdb_id = ? AND status = 'published' AND "
        "(? = 'all' OR language = ?) ORDER BY " +
            order + " LIMIT ? OFFSET ?",
        {t.type, t.tmdbId, language, language, limit + 1, offset});
    json comments = json::array();
    for (size_t i = 0; i < rows.size() && static_cast<int64_t>(i) < limit; ++i) {
      comments.push_back(commentJson(rows[i], t.profileId, db));
    }
    const bool more = static_cast<int64_t>(rows.size()) > limit;
    return Reply::json({{"comments", comments},
                        {"next_cursor", more ? json(std::to_string(offset + limit)) : json()}});
  });

  for (const char* method : {"PUT", "DELETE"}) {
    // One handler serves both methods: PUT casts the vote and DELETE withdraws it. The flag is
    // captured by value because the handler outlives this loop.
    const bool vote = std::string(method) == "PUT";
    backend.route(
        method, std::string(kComment) + "/helpful", Auth::required, [b, vote](Call& call) {
          Database& db = b->db();
          const std::string profileId = call.segment(1);
          const std::optional<bool> kids = profileKids(db, profileId, *call.userId);
          if (!kids) return Reply::error(404, "profile not found");
          if (*kids) return Reply::error(403, "reviews are not available to kids");
          const std::string id = call.segment(2);
          if (vote) {
            // Voting twice changes nothing, thanks to the primary key on review and profile. The
            // values must stay in the table's column order, as none are named.
            db.run("INSERT OR IGNORE INTO community_votes VALUES (?, ?)", {id, profileId});
          } else {
            db.run("DELETE FROM community_votes WHERE comment_id = ? AND profile_id = ?",
                   {id, profileId});
          }
          return Reply::empty();
        });
  }

  backend.route("POST", std::string(kComment) + "/reports", Auth::required, [b](Call& call) {
    Database& db = b->db();
    const std::string profileId = call.segment(1);
    const std::optional<bool> kids = profileKids(db, profileId, *call.userId);
    if (!kids) return Reply::error(404, "profile not found");
    if (*kids) return Reply::error(403, "reviews are not available to kids");
    const std::string reason = jsonText(call.body, "reason");
    if (reason != "harassment" && reason != "spam" && reason != "unmarked_spoiler" &&
        reason != "other") {
      return Reply::error(422, "invalid reason");
    }
    // The table has no key, so a second report by the same profile adds another row. Here too the
    // values follow the column order: review, profile, reason.
    db.run("INSERT INTO community_reports VALUES (?, ?, ?)", {call.segment(2), profileId, reason});
    return Reply::json({{"ok", true}});
  });
}

}  // namespace ombrix::standin

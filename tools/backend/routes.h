#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace ombrix::standin {

class Database;
class StandinBackend;

// Every route family of the stand-in. To add one: write
// `routes_<family>.cpp` with `register<Family>Routes(StandinBackend&)` (and
// its schema in `create<Family>Schema(Database&)` when it keeps data),
// declare both here and call them from registerRoutes / the constructor.
void registerRoutes(StandinBackend& backend);

// Generated artwork outside "/api": GET /images/poster/{id}.jpg (500×750) and
// /images/backdrop/{id}.jpg (1280×720), an id of 1 to 64 letters, digits,
// '-' or '_'; the same id always gives the same picture.
void registerImageRoutes(StandinBackend& backend);
// The service's web pages outside "/api", where share links lead: GET
// /l/{token} (a shared list: its name, its number of items and a link that
// opens it in the application, "ombrix://l/{token}") and GET
// /detail/{movie|series}/{tmdb id} (a title, opened the same way).
void registerWebPageRoutes(StandinBackend& backend);
enum class ArtworkKind { poster, backdrop };
// The path of a piece of artwork on the stand-in ("/images/poster/7.jpg").
std::string standinArtworkPath(ArtworkKind kind, std::string_view id);
// A JPEG of `width` × `height` pixels drawn from `seed` (a gradient, a disc
// and bands in the seed's colours). Throws std::invalid_argument for an
// empty size.
std::string generatedArtworkJpeg(std::string_view seed, int width, int height);
// The avatar service's picture of a style and a seed, as the avatar service
// would draw it (GET /9.x/{style}/svg?seed=… and /10.x/…, outside "/api"):
// an SVG face whose colours and features follow the seed.
std::string generatedAvatarSvg(std::string_view style, std::string_view seed);

void createAccountSchema(Database& db);
void registerAuthRoutes(StandinBackend& backend);  // /auth/*
// Creates an account as a sign-up would (no profile, no source) unless one
// with that e-mail exists; whether it was created. Throws std::invalid_argument
// for an implausible e-mail or a password under 8 characters.
bool seedAccount(StandinBackend& backend, const std::string& email, const std::string& password);
// /auth/password-reset/request (requests kept in password_reset_requests)
void registerPasswordRoutes(StandinBackend& backend);
void registerAccountRoutes(StandinBackend& backend);  // /health, /settings, /account*

void createSourceSchema(Database& db);
// GET /users/me/sources and /profiles/*/sources (full records, received
// shares with their lease), /profiles/*/sources/*/credentials,
// GET /users/me/sources/*/shares and DELETE /users/me/source-shares/*.
void registerSourceRoutes(StandinBackend& backend);
// The schedule columns of the sources and the read-only marks.
void createSourceScheduleSchema(Database& db);
// Stores the automatic refresh of a PUT ".../auto-sync" body: the four
// intervals and the three start-up flags as sent; all cleared when off.
void storeSourceSchedule(Database& db, const std::string& sourceId, const nlohmann::json& body);
// Adds the stored schedule, the read-only mark and the number of profiles
// the source is linked to onto a source record.
void overlaySourceRecord(Database& db, nlohmann::json& source);
// Marks an own source read-only (tests), or clears the mark.
void setSourceReadOnly(Database& db, const std::string& sourceId, bool readOnly);
void registerDebugLogRoutes(StandinBackend& backend);  // /debug/logs
// /streams/start, /streams/heartbeat, /streams/stop (slots in memory, at most
// kStandinStreamsPerAccount devices per account; a start on a source another
// device plays moves to the first of its alternatives on a source none plays,
// answered as "switched" with that "alternative") and /skip-segments.
inline constexpr size_t kStandinStreamsPerAccount = 2;
void registerStreamRoutes(StandinBackend& backend);
// POST, GET and DELETE /profiles/*/history/* (one record per profile and
// title, in memory; the latest report's episode becomes the record's last
// episode).
void registerHistoryRoutes(StandinBackend& backend);
// The number of history records of a profile (0 before the routes serve).
size_t standinHistoryCount(StandinBackend& backend, const std::string& userId,
                           const std::string& profileId);
// The history record of one title (by the channel id it was written under)
// of a user's profile, as stored; null when there is none.
nlohmann::json standinHistoryRecord(StandinBackend& backend, const std::string& userId,
                                    const std::string& profileId, const std::string& titleId);
// GET /profiles/*/history/*/episodes/watched, POST .../episodes/mark-watched-batch
// and .../total-episode-count (in memory).
void registerSeriesRoutes(StandinBackend& backend);
// The community ratings under /profiles/<id>/ombrixpoint/ (404 for a profile
// of another account), stored per profile and title: GET <type>/<tmdb id>
// (the summary over every stored rating, the profile's "my_rating" with its
// review's "comment_status", "permissions", "prompt_seen"), PUT and DELETE
// .../rating ({"value" 1 … 5}), PUT .../prompt ("claimed" true once per
// profile and title), and the review routes, which refuse a kids profile
// with 403: GET, PUT ({"text", "language", "contains_spoilers",
// "expected_revision"}; 409 for a stale revision, 422 for an empty or
// over-long text) and DELETE .../comment (404 without one), GET .../comments
// ("language" a code or "all", "sort" "helpful" or "recent", "limit" 1 to
// 50, "cursor"; published reviews only, {"comments", "next_cursor"}), PUT
// and DELETE comments/<id>/helpful, POST comments/<id>/reports
// ({"reason"}). A written review is "published" until a test sets another
// status.
void createCommunitySchema(Database& db);
void registerCommunityRoutes(StandinBackend& backend);
// Tests and seeds: another profile's rating of a title; another profile's
// published review (members of a comment object: "id", "author_name",
// "rating", "text", "language", "contains_spoilers", "helpful_count"; ids
// may repeat, so that pages repeat them), in list order; a profile's
// review status ("published", "under_review", "removed"); the title's
// "can_write_comment" and "show_average_on_detail" (true and true until
// set).
void seedCommunityRating(Database& db, const std::string& profileId, const std::string& type,
                         int64_t tmdbId, int value);
void seedCommunityReview(Database& db, const std::string& type, int64_t tmdbId,
                         const nlohmann::json& comment);
void setCommunityReviewStatus(Database& db, const std::string& profileId, const std::string& type,
                              int64_t tmdbId, const std::string& status);
void setCommunityPermissions(Database& db, const std::string& type, int64_t tmdbId,
                             bool canWriteComment, bool showAverageOnDetail);
// POST /profiles/*/history/*/resume-pointer (guarded by the expected fields,
// "applied") and /profiles/*/series-freshness/*/catch-up ("changed" when a
// key is new), in memory (routes_title_page.cpp).
void registerTitlePageRoutes(StandinBackend& backend);
// GET /profiles/*/detail/{movie|series}/* and POST /addons/resolve, from the
// title table (routes_title_detail.cpp).
void registerTitleDetailRoutes(StandinBackend& backend);
// Videos, credits, person pages, coming soon and person pictures, from the
// title table (routes_title_extras.cpp).
void registerTitleExtraRoutes(StandinBackend& backend);
struct StandinTitle;
// Adds "similar_items", "similar", "collection" and the outside ratings to
// a title's detail record.
void addRelatedDetailFields(Database& db, const StandinTitle& title, const std::string& host,
                            nlohmann::json& record);
// Stores a source (the members of a credentials answer, "id", "name",
// "epg_url", "auto_sync_every_days" and "catalog_version" optional) for an
// account; its id.
std::string insertSource(Database& db, const std::string& userId, const nlohmann::json& source);
// Whether the account already holds the source of a form: the same playlist
// address, or the same Xtream server and user.
bool accountHasSource(Database& db, const std::string& userId, const nlohmann::json& form);
// Stores the source of a form ("name", "url", the Xtream fields when it is
// one) for an account; its id.
std::string insertSourceForm(Database& db, const std::string& userId, const nlohmann::json& form);

// Profiles of an account (UUID ids; PINs kept as salted hashes, only
// "has_pin" is sent; at most kStandinProfilesPerAccount): GET and POST
// /profiles (with "source", "source_id" or "extensions_only"; a repeated
// Idempotency-Key replays the first reply), POST /profiles/duplicate,
// PUT /profiles/*,
// POST /profiles/*/unlock (401 {"error":"invalid pin"} for a wrong PIN, 429
// after five wrong PINs within 15 minutes), POST /profiles/*/pin/reset
// (403 {"code":"invalid_account_password"} for a wrong password), GET and PATCH
// /profiles/*/preferences, PUT and DELETE /profiles/*/preferences/sync,
// PUT /profiles/*/catalogue/channel-orders (bodies kept in
// profile_channel_orders) and GET (the newest body of each category).
inline constexpr int64_t kStandinProfilesPerAccount = 6;
void createProfileSchema(Database& db);
void registerProfileRoutes(StandinBackend& backend);
// Stores a profile (the members of a profile answer, "id" and "sort_order"
// optional, "pin" in clear) for an account; its id.
std::string insertProfile(Database& db, const std::string& userId, const nlohmann::json& profile,
                          int passwordIterations);
// Makes the preference routes refuse these keys with 400, as a backend that
// does not know them (tests); an empty list accepts every key again.
void refuseProfilePreferenceKeys(Database& db, const std::vector<std::string>& keys);

// Managing profiles and the account's add-ons: PUT /profiles/reorder
// ({"profile_ids": every profile of the account once}; sets "sort_order"),
// DELETE /profiles/* (its preferences, source links and per-profile data go
// with it) and GET /profiles/*/stremio-addons (the account's add-ons with
// the profile's "is_enabled" and "priority_order"). Registered before the
// profile routes, whose PUT /profiles/* would take "/profiles/reorder".
void createProfileManagementSchema(Database& db);
void registerProfileManagementRoutes(StandinBackend& backend);
// Installs an add-on on the account (tests, seeds; the table of the add-on
// routes); its installation id.
std::string installStremioAddon(Database& db, const std::string& userId,
                                const nlohmann::json& manifest, const std::string& transportUrl);
// Switches an installed add-on on or off for one profile.
void setStremioAddonEnabled(Database& db, const std::string& profileId,
                            const std::string& installId, bool enabled);

void createSyncSchema(Database& db);
// /profiles/*/hidden-categories (each entry with "category_id", "name",
// "type", "source_id" and "local_category_id"), /profiles/*/sources/*/{user_catalog/sync_v3,
// tmdb-resolve, catchup-mode}, /profiles/*/history/{migrate-tmdb,rekey}
void registerSyncRoutes(StandinBackend& backend);
// Shares an account's source with another account until `expiresAt` (ISO
// 8601); the share's id.
std::string shareSource(Database& db, const std::string& sourceId,
                        const std::string& recipientUserId, const std::string& expiresAt);

// POST /users/me/sources/*/shares {"pairing_code", "duration_hours"}: adds
// the source to the account that shows the code with a lease of that many
// hours and marks the code "linked"; a repeated Idempotency-Key of the
// owner answers the same share. Refusals carry "error":
// "invalid_pairing_code" (unknown or used code), "pairing_code_expired",
// "self_share" and "share_already_exists".
void registerSourceShareRoutes(StandinBackend& backend);
// GET, PUT ({"source_ids": [...]}, first ranked first) and DELETE
// /profiles/*/source-priorities.
void registerSourcePriorityRoutes(StandinBackend& backend);
// A profile's live organisation: POST and DELETE
// /profiles/*/hidden-categories/by-local ({"source_id", "local_category_id"},
// POST also "type" and "name"), GET /profiles/*/category-orders, PUT
// ({"orders": [{"category_id", "custom_order", "name", "source_id"}]}, the
// type's whole order) and DELETE /profiles/*/category-orders/<type>, GET and
// PUT /profiles/*/channel-state ({"states": [{"source_id", "channel_key",
// "is_hidden", "rename"}]}, stored one by one; a malformed state refuses the
// whole body with 422).
void registerLiveOrganisationRoutes(StandinBackend& backend);

// Browsing the TMDB title table (standin_titles.h) for a profile of the
// account (404 for another):
// GET /profiles/*/catalogue/browse_v3 ("type" movie or series, "limit" 1 to
// 200, default 60, "sort" as TitleQuery::sort, "genre" a genre name in any
// language of the genre table, "provider_id" with "country" (default "US"),
// "cursor", "include_unowned"): {"items", "next_cursor" (null on the last
// page), "total"}. Pages run over every title of the filter, owned or not;
// "total" counts the profile's own titles (rows of user_catalog), or every
// title with "include_unowned" 1.
// GET /profiles/*/genres_v3 ("type", "lang"): {"genres": names in that
// language}, and GET /profiles/*/providers ("country", "type" optional):
// {"providers": [{"id", "name", "logo_path", "count"}]}, raw names with
// tier and store suffixes, most titles first; both over the profile's own
// titles, or the whole table for a profile that owns none.
struct BrowseQuirks {
  // Every page after the first names its own cursor as the next one.
  bool repeatCursor = false;
  // The three routes answer empty lists (and "total" 0).
  bool emptyLists = false;
};
void registerBrowseRoutes(StandinBackend& backend);
void setBrowseQuirks(Database& db, const BrowseQuirks& quirks);

// /auth/device/{code,poll/*,confirm/*} and /pairing/{code,status/*}.
void registerDeviceRoutes(StandinBackend& backend);
// The other side of pairing (tests): sets a pairing code's status
// ("linked", "consumed", …); false for an unknown code.
bool setPairingStatus(Database& db, const std::string& code, const std::string& status);
// Makes a device code expired (tests); false for an unknown code.
bool expireDeviceCode(Database& db, const std::string& code);

// /account/email/preferences (GET, PUT) and /account/email/verification.
// Verification mails are off until enabled.
void registerEmailRoutes(StandinBackend& backend);
void setEmailVerificationEnabled(Database& db, bool enabled);
bool markEmailVerified(Database& db, const std::string& userId);

// POST and GET /users/me/stremio-addons (the account's installed add-ons;
// the same add-on may be installed twice).
void createAddonSchema(Database& db);
void registerAddonRoutes(StandinBackend& backend);
// PUT /profiles/*/stremio-addons/reorder and /profiles/*/stremio-addons/*
// (the profile's order and switch), DELETE /users/me/stremio-addons/*.
void registerAddonManagementRoutes(StandinBackend& backend);

// GET /profiles/*/catalogue-config: {"config": the profile's stored
// configuration}, 404 when it has none. Tests store one (any JSON) with
// setCatalogueConfig (none removes it) and force statuses and delays with
// `StandinBackend::script`.
void registerCatalogueConfigRoutes(StandinBackend& backend);
void setCatalogueConfig(Database& db, const std::string& profileId,
                        const std::optional<nlohmann::json>& config);

// GET /announcement: the stored announcement, or 204 without a body.
void registerAnnouncementRoutes(StandinBackend& backend);
// Sets what GET /announcement serves: `body` as it is (any JSON, so tests
// can serve malformed notices); none clears it. Failures are scripted with
// `StandinBackend::script`.
void setAnnouncement(Database& db, const std::optional<nlohmann::json>& body);

// The release host: GET /releases/version-linux-appimage.json (the stored
// manifest, else one naming this build's own version: up to date) and the
// generated artifacts GET /releases/Ombrix-<version>-x86_64.AppImage and
// /releases/ombrix-linux-x64-<version>.tar.gz, with byte ranges. A "url"
// starting with "/" is served as an address on the host that was asked.
void registerReleaseRoutes(StandinBackend& backend);
// Sets the manifest the host serves (any JSON, so tests can serve malformed
// ones); none restores the default.
void setReleaseManifest(Database& db, const std::optional<nlohmann::json>& manifest);
enum class ReleaseArtifact { appImage, tarball };
// Publishes the next patch version with the next build number, whose "url"
// names the generated AppImage or tarball, with its "size" and "sha256"; the
// manifest as stored.
nlohmann::json publishNewerRelease(Database& db, ReleaseArtifact artifact);

// The home feed's data over the title table: GET /profiles/*/popular_v3
// (?type, limit, include_unowned; by popularity, only titles of the
// profile's pushed catalogue otherwise), GET /profiles/*/recommendations
// (?type, limit; best-rated first, without dismissed titles), POST
// /profiles/*/tmdb/metadata (artwork of the table's titles), POST
// /profiles/*/recommendations/dismiss
// ({"tmdb_id", "content_type"}) and DELETE .../dismiss/<tmdb id>
// ?content_type=, kept in recommendation_dismissals; GET
// /public/showcase-posters ({"source":
// "tmdb_trending", "posters": addresses on the host that was asked, in TMDB's
// image form}) and the images GET /t/p/{size}/{file} outside "/api"
// (generated from the file name; point TmdbImageService at the stand-in).
void createHomeSchema(Database& db);
void registerHomeRoutes(StandinBackend& backend);
// The (TMDB id, content type) pairs a profile dismissed, in id order.
std::vector<std::pair<int64_t, std::string>> dismissedTitles(Database& db,
                                                             const std::string& profileId);
// A profile's favourites: GET /profiles/*/favorites?limit= ({"channels": the
// favourites stored with a "channel" record, each with "favorite_id" and
// "favorite_position"; "virtual_favorites": the others, each with its identity,
// "id", "profile_id", "channel_id", "created_at" and "position"}), GET
// .../favorites/ids ({"ids": channel ids}), POST .../favorites/by-tmdb
// {tmdb_id, content_type}, DELETE .../favorites/by-tmdb/<id>?content_type=, and the
// toggle POST .../favorites/<channel id> (with an identity body or none). Its
// And GET
// /addons/find?imdb_id= ({tmdb_id, type} of the title table, else of the
// lookup table below; 404 for an unknown id).
void createFavoriteSchema(Database& db);
void registerFavoriteRoutes(StandinBackend& backend);
// PUT /profiles/*/favorites/reorder with {"favorite_ids"} or {"channel_ids"}: the
// favourites named take the first positions in that order (400 without either).
void registerFavoriteReorderRoutes(StandinBackend& backend);
// Adds a favourite to a profile (tests): `identity` holds the identity keys,
// and a "channel" record for a favourite the reply lists among its channels;
// the position follows the last one unless given. Its favourite id.
std::string insertFavorite(Database& db, const std::string& userId, const std::string& profileId,
                           const std::string& channelId, const nlohmann::json& identity,
                           std::optional<int64_t> position = std::nullopt);
// A profile's custom lists (routes_lists.cpp): GET /profiles/*/lists/
// ({"lists", "reorder_supported": true, "order_token"}), POST (create
// {name, description?, icon?}, answer {list}), PUT and DELETE .../lists/<id>
// (an absent "description" keeps it, "" clears it); PUT .../lists/reorder
// {"list_ids", "order_token"} and .../lists/<id>/items/reorder {"item_ids",
// "order_token"} (409 for a stale token; each reorder and item write renews
// the token); GET .../lists/<id>/items?limit&page&v= in the protocol set by
// `setListItemProtocol` (4: {"version" 4, "items", "total", "order_token"};
// older: {"channels", "virtual_items", "total", "virtual_total"}); POST and
// DELETE .../items/<item id | "extension">; GET .../lists/channel/<id |
// "extension"> (lists holding the item by id or by the query's identity);
// POST and DELETE .../lists/<id>/share; GET, POST {"share_token"} and DELETE
// /profiles/*/subscriptions/ and GET .../subscriptions/<list>/items; GET
// /public/lists/shared/<token> without authentication (404 for an unknown or
// revoked token). List reads carry a cacheable "Cache-Control".
void createCustomListSchema(Database& db);
void registerCustomListRoutes(StandinBackend& backend);
// Adds a list to a profile (tests: read-only lists, lists made elsewhere); its id.
std::string insertCustomList(Database& db, const std::string& userId, const std::string& profileId,
                             const std::string& name, bool readOnly);
// Adds an item to a list (tests, benchmarks): `channelKey` names it to the
// membership lookup, `body` holds its identity keys and optionally a
// "channel" record; its item id.
std::string insertCustomListItem(Database& db, const std::string& listId,
                                 const std::string& channelKey, const nlohmann::json& body);
// Which item protocol the lists answer: 4 as asked (the default), 3 to a
// request for 4, or 3 without "virtual_total".
enum class ListItemProtocol { v4, v3, v3WithoutVirtualTotal };
void setListItemProtocol(Database& db, ListItemProtocol protocol);
// What "/addons/find" answers for an IMDb id.
void setImdbTitle(Database& db, const std::string& imdbId, int64_t tmdbId, const std::string& type);

// The stand-in's people: leads 1 to 40, second roles 100 to 130 and
// directors 500 to 516 (routes_title_extras.cpp), their names and pictures.
inline constexpr int64_t kLeadPeopleCount = 40;
inline constexpr int64_t kSecondPeopleCount = 31;
inline constexpr int64_t kDirectorCount = 17;
std::vector<int64_t> standinPersonIds();
std::string standinPersonName(int64_t personId);
std::string standinPersonPicture(const std::string& origin, int64_t personId);

// Search over the title table and the people for a profile of the account
// (404 for another): GET /profiles/*/search_v3 ("q", "type" movie or series,
// "limit" 1 to 100, default 30, "offset"): {"items" (titles whose title,
// French title or name holds "q", without regard to ASCII case, most
// popular first), "actors" (people whose name holds "q", first page only),
// "has_more"}; GET /profiles/*/search/actors ("q"): {"actors"}.
void registerSearchRoutes(StandinBackend& backend);
// Discovery over the title table (routes_discover.cpp): GET
// /profiles/*/discover ("type" any, movie or series; "limit" default 20,
// "page" from 1, "kids" (no horror, thriller, crime or war), "genres" and
// "exclude_genres" (ids joined with ","), "year" recent (2015 on) or classic
// (before 1990), "good_only" (rating 6 and above); "runtime", "lang_origin",
// "exclude_watched", "reco_boost" and "include_unowned" are accepted as
// they are): {"items", "page", "total"}. POST /profiles/*/smart-search
// ({"query"}): canned criteria for the four suggestions and a few word
// patterns, up to 50 titles ("truncated" beyond), "limit" 20 and a daily
// count per account in "remaining"; past it 429 {"error":
// "smart_search_daily_limit"}.
void registerDiscoverRoutes(StandinBackend& backend);
// The followed series of a profile (routes_series_freshness.cpp): GET
// /profiles/*/series-freshness ({"items": the followed, not ignored series in
// follow order, each with its origins and their episode keys}), POST
// .../reconcile ({"observations": [{"tmdb_id", "origin", "episode_keys"}]}:
// the keys kept per origin, keys new to an already observed series counted
// as new episodes, the next check 6 h ahead; answered with every record),
// PUT and DELETE .../<tmdb>/ignored and GET .../<tmdb>/preference
// ({"ignored", "eligible"}).
void createSeriesFreshnessSchema(Database& db);
void registerSeriesFreshnessRoutes(StandinBackend& backend);
struct FollowedSeriesOrigin {
  std::string kind;
  std::string id;
  std::string seriesRef;
  std::vector<std::string> episodeKeys;  // what the backend already holds
};
// Makes a profile follow a series (tests, seeds): its title, next check
// (ISO 8601; none: due at once) and the origins it already knows.
void followSeriesForTests(Database& db, const std::string& profileId, int64_t tmdbId,
                          const std::string& title, const std::optional<std::string>& nextCheckAt,
                          const std::vector<FollowedSeriesOrigin>& origins = {});
// An episode the release calendar announces for every profile that follows
// the series; `airDate` as the backend sends it ("2026-03-05", or a
// date-time).
struct AnnouncedEpisode {
  int64_t tmdbId = 0;
  int64_t seasonNumber = 0;
  int64_t episodeNumber = 0;
  std::string airDate;
  std::optional<std::string> episodeName;
  std::optional<std::string> posterUrl;
};
void announceSeriesEpisodeForTests(Database& db, const AnnouncedEpisode& episode);
// The calendar's counters of a profile: series still refreshing, series
// whose refresh failed (0 and 0 until set).
void setSeriesCalendarStatusForTests(Database& db, const std::string& profileId,
                                     int64_t refreshingCount, int64_t failedCount);
// The keys the backend holds for one origin of a followed series.
std::set<std::string> observedEpisodeKeys(Database& db, const std::string& profileId,
                                          int64_t tmdbId, const std::string& kind,
                                          const std::string& originId);

// The account's personal TMDB credential (routes_tmdb_api_key.cpp): GET
// /users/me/tmdb-api-key ({"credential": the stored text, null without
// one}), PUT ({"credential": a non-empty text}, else 422) and DELETE.
void registerTmdbApiKeyRoutes(StandinBackend& backend);
// What the backend holds for an account (tests, seeds); none removes it.
std::optional<std::string> storedTmdbApiKey(Database& db, const std::string& userId);
void setStoredTmdbApiKey(Database& db, const std::string& userId,
                         const std::optional<std::string>& credential);
// Makes the three key routes answer 405, as a backend without the resource.
void setTmdbApiKeyResourceUnsupported(Database& db, bool unsupported);

// "2026-12-17T09:42:29Z".
std::string isoNow();
// The system time in whole seconds since the Unix epoch, and such a time as
// isoNow writes it.
int64_t unixNowSeconds();
std::string isoAtUnixSeconds(int64_t seconds);

// The string under `key` of a JSON object; empty when it is absent or not a
// string.
std::string jsonText(const nlohmann::json& body, const char* key);
// `s` with its ASCII letters lowered.
std::string asciiLower(std::string s);

// The outside tracking services (routes_tracking_services.cpp), per profile of
// the caller's account (404 for another's):
//  - Trakt under "/profiles/*/trakt/": GET status, POST device-code, POST
//    device/poll {"device_code"}, PUT auto-sync {"auto_sync"}, DELETE
//    disconnect, POST sync ({"synced": the profile's history records,
//    "pulled": 0}), sync-watchlist ({"pushed": its favourites, "pulled": 0})
//    and sync-lists (empty parts); the syncs answer 409 without a link.
//  - SIMKL and Seenr under "/profiles/*/simkl/" and ".../seenr/": the same
//    status, device-code, device/poll {"auth_session_id"}, auto-sync and
//    disconnect, POST sync ({"trigger"} optional; {"job_id"}) and GET
//    sync/<job>: "running" until the set number of reads (2 unless set), whose
//    last answers "completed" with "pushed" the history records and "pulled"
//    the favourites counted when the job started.
// A device code polls 202 until settled (by `settleTrackingDevice` or on the
// page GET "/activate/<user code>" with its approve and deny buttons, outside
// "/api"), then 200 {"username"} (linking the profile with automatic sync
// on), 403 or 410. Every service is configured unless switched off.
void createTrackingServiceSchema(Database& db);
void registerTrackingServiceRoutes(StandinBackend& backend);
enum class TrackingDeviceOutcome { approved, denied, expired };
// Settles the pending device code with that user code; whether there was one.
bool settleTrackingDevice(Database& db, const std::string& userCode, TrackingDeviceOutcome outcome,
                          const std::string& username = "");
// "trakt", "simkl" or "seenr" configured at the backend (device codes answer
// 409 and statuses read not configured when off).
void setTrackingServiceConfigured(Database& db, const std::string& service, bool configured);
// Every Seenr route answers 404 while set.
void setSeenrMissing(Database& db, bool missing);
// Result reads until a job completes (the last one answers it); below 0:
// never.
void setTrackingJobReads(Database& db, int reads);
// Links a profile to a service as if a device code had been approved:
// "username", "auto_sync", "auth_invalid", "last_synced_at" of `link`.
void setTrackingLink(Database& db, const std::string& service, const std::string& userId,
                     const std::string& profileId, const nlohmann::json& link);
// The triggers of the jobs started for a service ("foreground" or
// "manual"), oldest first.
std::vector<std::string> trackingJobTriggers(Database& db, const std::string& service);

}  // namespace ombrix::standin

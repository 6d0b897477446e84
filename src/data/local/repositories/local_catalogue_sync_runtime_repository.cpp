/*
 * Decides which runner may sync and publish the catalogue, by reading small text rows, judging
 * them in C++ and writing the lease back only if its text is still the one that was read. A runner
 * takes the lease with `acquire`, keeps it with `renew`, proves it inside the publishing
 * transaction with `assertPublicationOwner` and closes it with `finish`; the token from `acquire`
 * ties these calls together. Each lease also records the session generation it was taken under, so
 * writing a new generation makes older leases fail renewal and the publication check even while
 * their row remains. A live foreground request for another account or profile blocks publication
 * too.
 */
#include "data/local/repositories/local_catalogue_sync_runtime_repository.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include <QDebug>

#include "base/crypto/secure_random.h"
#include "base/errors/errors.h"
#include "base/logging/log_categories.h"
#include "data/local/app_database.h"
#include "runtime/http/http_exception.h"

namespace ombrix {
namespace {

using Json = nlohmann::ordered_json;

const std::string kLeaseKey = "catalogue_sync_runtime";
const std::string kGenerationKey = "catalogue_sync_generation";
const std::string kForegroundKey = "catalogue_sync_foreground";
const std::string kRuntimeTable = "local_app_meta";

constexpr const char* kSelectValue = "SELECT * FROM \"local_app_meta\" WHERE \"key\" = ?";
// The changed-row count tells the outcome: 1 when the key had no row and this taker now owns it, 0
// when a row was already there, which stays untouched.
constexpr const char* kFirstTaking =
    "INSERT OR IGNORE INTO local_app_meta(key, value) VALUES(?, ?)";
constexpr const char* kCompareAndSet =
    "UPDATE local_app_meta SET value = ? WHERE key = ? AND value = ?";
// A stored NULL needs a statement of its own, since in SQL `value = NULL` is never true and the
// plain compare-and-set would match no row.
constexpr const char* kCompareAndSetNull =
    "UPDATE local_app_meta SET value = ? WHERE key = ? AND value IS NULL";
// Changes nothing in the row, but as an UPDATE it makes SQLite take the write lock, which a SELECT
// would not.
constexpr const char* kLockTouch = "UPDATE local_app_meta SET value = value WHERE key = ?";
constexpr const char* kDeleteIfUnchanged = "DELETE FROM local_app_meta WHERE key = ? AND value = ?";
constexpr const char* kDeleteIfNull = "DELETE FROM local_app_meta WHERE key = ? AND value IS NULL";

// Compact output with keys in insertion order. Bytes that are not valid UTF-8, for instance in a
// source name, are replaced instead of making `dump` throw.
std::string encode(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// "<microseconds since the epoch>-<secure random below 2^32>"
std::string freshIdentity(const DateTime& now) {
  // Serves for lease tokens and for session generations. The random part keeps two identities
  // apart when they are made in the same microsecond.
  return std::to_string(now.microsecondsSinceEpoch()) + "-" + std::to_string(secureRandomUint32());
}

http::HttpException syncCancelled(const std::string& reason) {
  auto e = http::HttpException::cancelled(reason);
  e.setRequest(std::make_shared<http::HttpRequest>());  // an empty request path
  return e;
}

// The decoded object and snapshot of a stored lease text; none when the text
// is not a lease (malformed JSON, wrong value types, unknown mode).
struct DecodedLease {
  // The whole stored object is kept beside the snapshot, so that `renew`, `finish` and the
  // publication check can change single fields and write the others back as they were.
  Json object;
  SyncRuntimeSnapshot snapshot;
};

std::optional<DecodedLease> decodeLease(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  try {
    Json object = Json::parse(*text);
    // The snapshot must be built before `object` is moved into the result below.
    SyncRuntimeSnapshot snapshot = SyncRuntimeSnapshot::fromJson(object);
    return DecodedLease{std::move(object), std::move(snapshot)};
  } catch (const nlohmann::json::exception&) {
  } catch (const TypeError&) {
  } catch (const std::invalid_argument&) {
  }
  // Reached only from the three handlers above, whose empty bodies fall through to here. Other
  // exception types propagate.
  qCDebug(lcCatalogue).noquote() << "[syncRuntime] stored lease is unreadable; treated as lapsed";
  return std::nullopt;
}

struct ForegroundRequest {
  std::string accountId;
  std::string profileId;
  int64_t expiresAtMs = 0;
};

// None for a text that is not a foreground request; such a request counts as
// lapsed.
std::optional<ForegroundRequest> decodeForeground(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  // With exceptions turned off, malformed text gives a discarded value, which is not an object, so
  // the next line rejects it along with arrays and plain values.
  Json j = Json::parse(*text, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  auto account = j.find("accountId");
  auto profile = j.find("profileId");
  auto expires = j.find("expiresAt");
  // All three fields must be present with the right type. A fractional number such as 1.5 is
  // refused as an expiry, so the `get` calls below cannot throw on a type mismatch.
  if (account == j.end() || !account->is_string() || profile == j.end() || !profile->is_string() ||
      expires == j.end() || !expires->is_number_integer()) {
    qCDebug(lcCatalogue).noquote()
        << "[syncRuntime] stored foreground request is unreadable; ignored";
    return std::nullopt;
  }
  return ForegroundRequest{account->get<std::string>(), profile->get<std::string>(),
                           expires->get<int64_t>()};
}

// The end is exclusive: with an expiry of 160000, a lease is live at 159999 and lapsed at 160000.
bool isLive(int64_t expiresAtMs, int64_t nowMs) { return nowMs < expiresAtMs; }

// A lease whose generation is missing or not a string matches no session, not even the default
// "0", and raises no error.
bool generationMatches(const Json& lease, const std::string& generation) {
  auto it = lease.find("generation");
  return it != lease.end() && it->is_string() && it->get<std::string>() == generation;
}

// The ownership rule shared by the publication check.
void assertOwner(const SyncRuntimeLease& lease, const std::optional<DecodedLease>& stored,
                 const std::optional<ForegroundRequest>& foreground, const std::string& generation,
                 int64_t nowMs) {
  // A live foreground request admits only a lease of the same account and profile. A lapsed one
  // has no say, and the check goes on to the lease itself.
  if (foreground && isLive(foreground->expiresAtMs, nowMs)) {
    if (!stored || foreground->accountId != stored->snapshot.accountId ||
        foreground->profileId != stored->snapshot.profileId) {
      throw syncCancelled("sync ownership revoked");
    }
  }
  // The expiry is deliberately absent from this condition: a lapsed lease still passes as long as
  // its token and generation stand, because nobody has taken it over. `renew` is stricter and
  // refuses a lapsed lease.
  if (!stored || !generationMatches(stored->object, generation) ||
      stored->snapshot.token != lease.token || stored->snapshot.finished) {
    throw syncCancelled("sync ownership revoked");
  }
}

// Value of one app-meta row read on `c`: none without a row, an empty
// optional for a stored NULL.
std::optional<std::optional<std::string>> valueOn(db::Connection& c, const std::string& key) {
  db::ResultSet rs = c.select(kSelectValue, db::args(key));
  if (rs.empty()) return std::nullopt;
  return rs[0].at("value").optText();
}

bool isBusyOrLocked(const db::SqliteException& e) {
  // Compares primary codes, so SQLite's extended variants of these two results count as well.
  return e.primaryCode() == 5 || e.primaryCode() == 6;
}

// Inside the publishing transaction: takes the write lock by touching the
// lease row, checks that `lease` still owns the run and extends it.
void assertOwnerOn(db::Connection& c, const SyncRuntimeLease& lease, int64_t now) {
  // Must come before the reads. Once the write lock is held, no other connection can change the
  // lease, the foreground request or the generation between the checks and the update below.
  c.execute(kLockTouch, db::args(kLeaseKey));
  auto leaseValue = valueOn(c, kLeaseKey);
  std::optional<DecodedLease> stored = leaseValue ? decodeLease(*leaseValue) : std::nullopt;
  auto foregroundValue = valueOn(c, kForegroundKey);
  auto foreground = foregroundValue ? decodeForeground(*foregroundValue) : std::nullopt;
  auto generationValue = valueOn(c, kGenerationKey);
  // The same default as in `sessionGeneration`; if the two differed, a lease taken before any
  // generation was stored could not be published.
  const std::string generation =
      generationValue && *generationValue ? **generationValue : std::string("0");
  assertOwner(lease, stored, foreground, generation, now);

  Json next = stored->object;
  next["expiresAt"] = now + LocalCatalogueSyncRuntimeRepository::kLeaseValidity.count();
  // Dereferencing `leaseValue` twice is valid here: `assertOwner` has thrown unless a lease was
  // decoded, and only an existing, non-NULL text can be decoded.
  const int64_t changed =
      c.execute(kCompareAndSet, db::args(encode(next), kLeaseKey, **leaseValue));
  if (changed != 1) throw StateError("Publication owner changed inside write transaction");
}

}  // namespace

// Keeps the exact text next to its decoded form, because the compare-and-set must match what is
// stored byte for byte. `decoded` stays empty for a NULL or unreadable text, which can still be
// replaced or deleted through `text`.
struct LocalCatalogueSyncRuntimeRepository::StoredLease {
  std::optional<std::string> text;  // empty: a stored NULL
  std::optional<DecodedLease> decoded;
};

LocalCatalogueSyncRuntimeRepository::LocalCatalogueSyncRuntimeRepository(AppDatabase& db,
                                                                         Clock& clock)
    : db_(db), clock_(clock) {}

int64_t LocalCatalogueSyncRuntimeRepository::nowMs() const {
  return clock_.now().millisecondsSinceEpoch();
}

// Read on the writer, where this repository's compare-and-set writes go. The
// writer may be inside a transaction that another task keeps open (a
// source's catalogue write), and a write made meanwhile lands inside it: a
// reader would show the value from before it until that transaction commits,
// and a run that had just taken the lease would read it as taken by nobody
// and stop as revoked.
QCoro::Task<std::optional<std::optional<std::string>>>
LocalCatalogueSyncRuntimeRepository::readValue(const std::string& key) {
  auto read = [key](db::Connection& c) { return valueOn(c, key); };
  auto task = db_.write(std::move(read));
  co_return co_await std::move(task);
}

QCoro::Task<std::optional<LocalCatalogueSyncRuntimeRepository::StoredLease>>
LocalCatalogueSyncRuntimeRepository::_read() {
  auto value = co_await readValue(kLeaseKey);
  if (!value) co_return std::nullopt;
  StoredLease stored;
  stored.text = *value;
  stored.decoded = decodeLease(stored.text);
  co_return stored;
}

// True only when the row still held `expected`. False means that it was changed or deleted since
// it was read, and the caller must read again or give up.
QCoro::Task<bool> LocalCatalogueSyncRuntimeRepository::_replace(
    const std::optional<std::string>& expected, const std::string& next) {
  db::SqlArgs a = expected ? db::args(next, kLeaseKey, *expected) : db::args(next, kLeaseKey);
  std::string sql = expected ? kCompareAndSet : kCompareAndSetNull;
  auto task = db_.execute(std::move(sql), std::move(a), db::tables(kRuntimeTable));
  const int64_t changed = co_await std::move(task);
  co_return changed == 1;
}

// Deleting nothing is not reported: if the value changed since it was read, the newer one stays.
QCoro::Task<void> LocalCatalogueSyncRuntimeRepository::deleteIfUnchanged(
    const std::string& key, const std::optional<std::string>& expected) {
  db::SqlArgs a = expected ? db::args(key, *expected) : db::args(key);
  std::string sql = expected ? kDeleteIfUnchanged : kDeleteIfNull;
  auto task = db_.execute(std::move(sql), std::move(a), db::tables(kRuntimeTable));
  co_await std::move(task);
}

// Overwrites without comparing, so the last writer wins. It serves the generation and the
// foreground request; the lease is written by compare-and-set.
QCoro::Task<void> LocalCatalogueSyncRuntimeRepository::putValue(const std::string& key,
                                                                const std::string& value) {
  LocalAppMetaRowPatch row = LocalAppMetaRowPatch::insert(key);
  row.value = value;
  auto task = db_.localAppMeta().insertOnConflictUpdate(row);
  co_await std::move(task);
}

QCoro::Task<void> LocalCatalogueSyncRuntimeRepository::_revokeGeneration() {
  const std::string generation = freshIdentity(clock_.now());
  co_await putValue(kGenerationKey, generation);
}

QCoro::Task<std::string> LocalCatalogueSyncRuntimeRepository::sessionGeneration() {
  auto value = co_await readValue(kGenerationKey);
  if (!value || !*value) co_return std::string("0");
  co_return std::move(**value);
}

QCoro::Task<std::optional<SyncRuntimeLease>> LocalCatalogueSyncRuntimeRepository::acquire(
    SyncRuntimeClaim claim) {
  bool busy = false;
  try {
    const std::string generation = co_await sessionGeneration();
    // The cancelled error thrown here is not a database error, so the handler at the end of this
    // method does not catch it and it reaches the caller.
    if (claim.expectedGeneration && *claim.expectedGeneration != generation) {
      throw syncCancelled("sync session revoked");
    }

    const DateTime now = clock_.now();
    const std::string token = freshIdentity(now);
    Json lease = Json::object();
    // Records the generation read above. Should the session be revoked before the lease is stored,
    // the lease carries the old generation and fails at its first renewal or publication check.
    lease["generation"] = generation;
    lease["token"] = token;
    lease["ownerId"] = claim.ownerId;
    lease["accountId"] = claim.accountId;
    lease["profileId"] = claim.profileId;
    lease["sourceId"] = claim.sourceId;
    lease["sourceName"] = claim.sourceName ? Json(*claim.sourceName) : Json(nullptr);
    lease["mode"] = std::string(toName(claim.mode));
    lease["contentTypes"] = Json::array();
    for (const auto& type : claim.contentTypes) lease["contentTypes"].push_back(type);
    // Taken at 1000000 ms, the lease runs to 1060000: another taker is refused at 1059999 and may
    // replace it at 1060000.
    lease["expiresAt"] = now.millisecondsSinceEpoch() + kLeaseValidity.count();
    lease["progress"] = Json::object();
    lease["finished"] = false;
    lease["published"] = false;
    std::string text = encode(lease);

    auto insert = db_.execute(kFirstTaking, db::args(kLeaseKey, text), db::tables(kRuntimeTable));
    if (co_await std::move(insert) == 1) co_return SyncRuntimeLease{token};

    auto stored = co_await _read();
    if (!stored) co_return std::nullopt;  // deleted in between
    // A finished lease can be replaced at once, without waiting for its expiry, and so can an
    // unreadable one.
    if (stored->decoded && !stored->decoded->snapshot.finished &&
        isLive(stored->decoded->snapshot.expiresAt.millisecondsSinceEpoch(),
               now.millisecondsSinceEpoch())) {
      co_return std::nullopt;  // a live lease blocks every other taker
    }
    // Two takers may both find the same lapsed text, but only the first replacement matches it;
    // the other changes no row and leaves without a lease.
    if (co_await _replace(stored->text, text)) co_return SyncRuntimeLease{token};
    co_return std::nullopt;
  } catch (const db::SqliteException& e) {
    if (!isBusyOrLocked(e)) throw;
    busy = true;
  }
  if (busy) qCDebug(lcCatalogue).noquote() << "[syncRuntime] database busy; lease not taken";
  co_return std::nullopt;
}

QCoro::Task<bool> LocalCatalogueSyncRuntimeRepository::renew(SyncRuntimeLease lease,
                                                             nlohmann::ordered_json progress) {
  // The text can change between the read and the replacement, for example when the publication
  // check extends the same lease. Each round therefore reads and judges everything anew, and the
  // loop ends with a successful write or a lost lease.
  for (;;) {
    auto stored = co_await _read();
    if (!stored || !stored->decoded) co_return false;
    const std::string generation = co_await sessionGeneration();
    const int64_t now = nowMs();
    const auto& snapshot = stored->decoded->snapshot;
    if (!generationMatches(stored->decoded->object, generation) || snapshot.token != lease.token ||
        snapshot.finished || !isLive(snapshot.expiresAt.millisecondsSinceEpoch(), now)) {
      co_return false;
    }
    Json next = stored->decoded->object;
    next["expiresAt"] = now + kLeaseValidity.count();
    // Replaces the previous progress as a whole; nothing is merged.
    next["progress"] = progress;
    const std::string nextText = encode(next);
    if (co_await _replace(stored->text, nextText)) co_return true;
  }
}

QCoro::Task<void> LocalCatalogueSyncRuntimeRepository::finish(SyncRuntimeLease lease,
                                                              std::optional<std::string> error,
                                                              bool published) {
  for (;;) {
    auto stored = co_await _read();
    if (!stored || !stored->decoded) co_return;
    const auto& snapshot = stored->decoded->snapshot;
    // The first result stands: a second call finds the lease finished and returns without touching
    // its error or published flag. Neither expiry nor generation is checked here.
    if (snapshot.token != lease.token || snapshot.finished) co_return;
    Json next = stored->decoded->object;
    // The row is kept, not deleted, so `observe` can still report the outcome until another runner
    // takes the lease.
    next["finished"] = true;
    next["error"] = error ? Json(*error) : Json(nullptr);
    next["published"] = published;
    const std::string nextText = encode(next);
    if (co_await _replace(stored->text, nextText)) co_return;
  }
}

QCoro::Task<void> LocalCatalogueSyncRuntimeRepository::assertPublicationOwner(
    SyncRuntimeLease lease, db::Transaction& tx) {
  const int64_t now = nowMs();
  // One job on the writer inside the caller's transaction: the touch takes the
  // write lock, so the check and the extension see a row nobody else can change.
  auto job = [lease = std::move(lease), now](db::Connection& c) { assertOwnerOn(c, lease, now); };
  auto task = tx.run(std::move(job), db::tables(kRuntimeTable));
  co_await std::move(task);
}

QCoro::Task<void> LocalCatalogueSyncRuntimeRepository::assertPublicationOwner(
    SyncRuntimeLease lease) {
  const int64_t now = nowMs();
  auto job = [lease = std::move(lease), now](db::Connection& c) {
    // Outside a transaction the touch would commit by itself and give up the write lock at once,
    // leaving the check without protection for the writes that follow.
    if (!c.inTransaction()) throw StateError("assertPublicationOwner needs an open transaction");
    assertOwnerOn(c, lease, now);
  };
  auto task = db_.write(std::move(job), db::tables(kRuntimeTable));
  co_await std::move(task);
}

QCoro::Task<void> LocalCatalogueSyncRuntimeRepository::revokeSession(
    std::optional<std::string> accountId, std::optional<std::string> profileId) {
  auto stored = co_await _read();
  // With no lease to compare against, the generation is renewed whatever account or profile was
  // given.
  if (!stored) {
    co_await _revokeGeneration();
  } else {
    if (stored->decoded) {
      const auto& snapshot = stored->decoded->snapshot;
      // An argument left out matches anything. On a mismatch the method returns before the
      // foreground request is cleared as well.
      if ((accountId && *accountId != snapshot.accountId) ||
          (profileId && *profileId != snapshot.profileId)) {
        co_return;
      }
    }
    // An unreadable lease belongs to nobody: it goes like a matching one.
    co_await _revokeGeneration();
    // Runs after the new generation is stored. If a renewal changes the text in between, this
    // deletes nothing, but the surviving lease is of the old generation and can no longer be
    // renewed or published.
    co_await deleteIfUnchanged(kLeaseKey, stored->text);
  }
  auto clear = clearForeground(std::move(accountId), std::move(profileId));
  co_await std::move(clear);
}

QCoro::Task<void> LocalCatalogueSyncRuntimeRepository::markForeground(std::string accountId,
                                                                      std::string profileId) {
  auto lease = co_await observe();
  // Expiry is not considered: an unfinished lease of another account or profile is revoked even
  // when it has lapsed. A lease of the same account and profile goes on undisturbed.
  if (lease && !lease->finished &&
      (lease->accountId != accountId || lease->profileId != profileId)) {
    // Passes the identity of the observed lease, not the new one, so that `revokeSession` does
    // nothing if a lease of someone else has been stored meanwhile.
    std::optional<std::string> leaseAccount = lease->accountId;
    std::optional<std::string> leaseProfile = lease->profileId;
    auto revoke = revokeSession(std::move(leaseAccount), std::move(leaseProfile));
    co_await std::move(revoke);
  }
  Json request = Json::object();
  request["accountId"] = accountId;
  request["profileId"] = profileId;
  request["expiresAt"] = nowMs() + kLeaseValidity.count();
  const std::string requestText = encode(request);
  co_await putValue(kForegroundKey, requestText);
}

QCoro::Task<void> LocalCatalogueSyncRuntimeRepository::clearForeground(
    std::optional<std::string> accountId, std::optional<std::string> profileId) {
  auto value = co_await readValue(kForegroundKey);
  if (!value || !*value) co_return;
  auto request = decodeForeground(*value);
  // An unreadable request belongs to nobody and is cleared like a matching one.
  if (request && ((accountId && *accountId != request->accountId) ||
                  (profileId && *profileId != request->profileId))) {
    co_return;
  }
  // Compares with the text read above, so a request marked in the meantime survives.
  co_await deleteIfUnchanged(kForegroundKey, *value);
}

QCoro::Task<bool> LocalCatalogueSyncRuntimeRepository::hasForegroundRequest() {
  auto value = co_await readValue(kForegroundKey);
  if (!value || !*value) co_return false;
  auto request = decodeForeground(*value);
  // A lapsed request is only ignored here; its row stays until it is cleared or overwritten.
  co_return request&& isLive(request->expiresAtMs, nowMs());
}

QCoro::Task<std::optional<SyncRuntimeSnapshot>> LocalCatalogueSyncRuntimeRepository::observe() {
  auto stored = co_await _read();
  if (!stored || !stored->decoded) co_return std::nullopt;
  // Lapsed and finished leases are returned too, so a caller that needs a running sync must look
  // at `finished` and `expiresAt` itself.
  co_return std::move(stored->decoded->snapshot);
}

}  // namespace ombrix

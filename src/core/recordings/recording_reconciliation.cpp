// Reconciliation of the recorder's jobs with the local guide: the rule pass
// plans every upcoming airing of a followed title, the one-off pass keeps a
// single job on its programme.
#include <algorithm>
#include <chrono>
#include <unordered_map>

#include "base/errors/errors.h"
#include "core/recordings/recording_notifier.h"
#include "core/recordings/recording_rules.h"
#include "data/local/channel_from_local.h"

namespace ombrix {

namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// Milliseconds in a minute: offsets are kept in minutes, job times in epoch milliseconds.
constexpr int64_t kMinute = 60000;

// `createdAt` is filled with the start time, so it does not tell when the guide row was stored.
EpgProgram programmeOf(const LocalEpgProgram& row) {
  EpgProgram p;
  p.id = row.id;
  p.tvgId = row.tvgId;
  p.title = row.title;
  p.startTime = row.startTime;
  p.endTime = row.endTime;
  p.sourceId = row.sourceId;
  p.createdAt = row.startTime;
  return p;
}

// Every job save in this file passes these options, which mark the write as coming from
// reconciliation.
RecordingSaveOptions asReconciliation() {
  RecordingSaveOptions options;
  options.reconcile = true;
  return options;
}

std::string tvgIdOf(const RecordingMap& map) { return map.text("tvgId"); }

// The programmes a rule's title or aliases match, their titles' answers
// once per distinct title, and the titles close enough to ask about.
struct RuleTitleMatches {
  // Keyed by the title as the guide spells it, not by its folded key.
  std::unordered_map<std::string, bool> matchesByTitle;
  std::vector<std::string> candidates;
  std::vector<EpgProgram> matched;
};

// Builds one key for the rule's title and one per alias, then tests each programme against them.
// `matched` keeps every airing in guide order, while `candidates` lists a title once however often
// it airs.
RuleTitleMatches matchRuleTitles(const RecordingRule& rule,
                                 const std::vector<EpgProgram>& programmes) {
  std::vector<std::string> ruleKeys{recordingTitleKey(rule.title())};
  for (const auto& alias : rule.aliases()) ruleKeys.push_back(recordingTitleKey(alias));
  RuleTitleMatches out;
  for (const auto& p : programmes) {
    // `fresh` is true only for the first airing of a title; later airings reuse the stored answer
    // and cannot add the title to `candidates` again.
    auto [it, fresh] = out.matchesByTitle.try_emplace(p.title, false);
    if (fresh) {
      const std::string key = recordingTitleKey(p.title);
      it->second = recordingTitleKeyMatches(ruleKeys, key);
      // The front key is the rule's own title, so closeness is measured against the title alone,
      // whereas a match may also come from an alias.
      if (recordingTitleKeysNeedReview(ruleKeys.front(), key, it->second)) {
        out.candidates.push_back(p.title);
      }
    }
    if (it->second) out.matched.push_back(p);
  }
  return out;
}

// What a rule's recording of programme `m` takes from the rule and the programme.
void addOccurrenceFields(Json& map, const RecordingRule& rule, const std::string& profileId,
                         const EpgProgram& m) {
  map["profileId"] = profileId;
  map["profileName"] = rule.text("profileName");
  map["sourceId"] = rule.sourceId();
  map["channelId"] = rule.text("channelId");
  map["title"] = m.title;
  map["epgId"] = m.id;
  // The value is copied as stored, so a null stays null. The `contains` test is required because
  // `[]` on a const JSON object must not be given a missing key.
  map["tvgId"] = rule.map().contains("tvgId") ? rule.map()["tvgId"] : Json();
  map["ruleId"] = rule.id();
}

}  // namespace

QCoro::Task<std::vector<EpgProgram>> RecordingNotifier::guide(std::string sourceId,
                                                              std::string tvgId, DateTime from,
                                                              DateTime to) {
  auto reading = deps_.programmes(std::move(sourceId), std::move(tvgId), from, to);
  std::vector<LocalEpgProgram> rows = co_await std::move(reading);
  std::vector<EpgProgram> out;
  out.reserve(rows.size());
  for (const auto& row : rows) out.push_back(programmeOf(row));
  co_return out;
}

// `self` keeps the notifier alive while the task waits for the mutex, since the lambda holds only
// a bare `this`.
QCoro::Task<void> RecordingNotifier::reconcile() {
  auto self = shared_from_this();
  auto reconcileTask = mutex_.protect([this] { return reconcileLocked(); });
  co_await std::move(reconcileTask);
}

// Must run with the mutex held, which `reconcile` sees to. Rules go first because their passes
// replace `jobs`, and the one-off jobs are then chosen from that newer list. All passes share one
// `at`, so they agree on which airings are over.
QCoro::Task<void> RecordingNotifier::reconcileLocked() {
  auto self = shared_from_this();
  auto bridge = deps_.bridge;
  auto currentProfileTask = deps_.currentProfile();
  const RecordingProfile profile = co_await std::move(currentProfileTask);
  const DateTime at = now();
  auto jobsTask = bridge->jobs();
  std::vector<RecordingJob> jobs = co_await std::move(jobsTask);
  auto rulesTask = bridge->rules();
  const std::vector<RecordingRule> rules = co_await std::move(rulesTask);
  for (const auto& rule : rules) {
    if (rule.profileId() != profile.id || rule.paused()) continue;
    auto rulePassTask = rulePass(rule, profile.id, at, jobs);
    co_await std::move(rulePassTask);
  }
  // The one-off jobs as the rule passes left them.
  std::vector<RecordingJob> oneOffs;
  for (const auto& job : jobs) {
    const std::string status = job.status();
    // A job without an `epgId` has no programme to follow. Paused jobs are left out as well,
    // although `isPlanned` counts them as planned, so a paused one-off job is not moved.
    if (job.profileId() == profile.id && !job.ruleId() && !job.epgId().empty() &&
        (status == "scheduled" || status == "blocked" || status == "conflict" ||
         status == "waitingEpg")) {
      oneOffs.push_back(job);
    }
  }
  // `jobs` is not read again between these passes, so each one-off job is paired from the same
  // snapshot, even after an earlier pass has moved another job.
  for (const auto& job : oneOffs) {
    auto pass = oneOffPass(job, profile.id, at, jobs);
    co_await std::move(pass);
  }
}

// Checks channel and stream access first, so a rule that cannot record returns before anything is
// written. After that it parks jobs that lost their airing, stores the rule's new status, and
// writes one job per matched airing. `jobs` belongs to the caller and is replaced after each job
// save.
QCoro::Task<void> RecordingNotifier::rulePass(const RecordingRule& rule,
                                              const std::string& profileId, DateTime now,
                                              std::vector<RecordingJob>& jobs) {
  auto bridge = deps_.bridge;
  auto findChannelTask = deps_.findChannel(rule.text("channelId"));
  std::optional<LocalChannel> row = co_await std::move(findChannelTask);
  if (!row) co_return;
  Json access;
  try {
    auto captureAccessTask = captureAccess(channelFromLocal(*row), profileId);
    access = co_await std::move(captureAccessTask);
  } catch (const std::exception&) {
    co_return;  // inactive or shared source, no usable stream: left as it is
  }
  // Reaching 12 hours back keeps programmes that have already begun, or whose end margin is still
  // running, in the list; the window ends seven days ahead.
  auto reading = guide(rule.sourceId(), tvgIdOf(rule), now.subtract(12h), now.add(24h * 7));
  const std::vector<EpgProgram> programmes = co_await std::move(reading);

  RuleTitleMatches titles = matchRuleTitles(rule, programmes);
  std::unordered_map<std::string, bool>& matchesByTitle = titles.matchesByTitle;
  const std::vector<std::string>& candidates = titles.candidates;
  const std::vector<EpgProgram>& matched = titles.matched;

  const std::string ruleId = rule.id();
  std::vector<RecordingJob> ruleJobs;
  for (const auto& job : jobs) {
    if (job.ruleId() == ruleId) ruleJobs.push_back(job);
  }
  // The title test only looks up the answer for the programme and ignores the job's own title, so
  // a job stays paired when its airing now matches through an alias. Every programme in `matched`
  // has an entry, so `[]` adds none.
  const RecordingOccurrences occurrences = matchRecordingOccurrences(
      ruleJobs, matched,
      [&](const RecordingJob&, const EpgProgram& p) { return matchesByTitle[p.title]; });

  // Parking comes before the new jobs are saved: "waitingEpg" does not reserve the capture slot,
  // so a job whose airing vanished no longer holds the time that another airing may need. Jobs
  // already recording or finished are not touched.
  for (const auto& job : ruleJobs) {
    const std::string status = job.status();
    if ((status == "scheduled" || status == "blocked" || status == "conflict") &&
        !occurrences.containsJob(job.id())) {
      const RecordingJob parked = job.withValues({{"status", "waitingEpg"}, {"reason", ""}});
      auto saveTask = bridge->save(parked, asReconciliation());
      co_await std::move(saveTask);
    }
  }

  // "review" wins even when some airings match; those are still scheduled below.
  const char* ruleStatus = !candidates.empty() ? "review"
                           : !matched.empty()  ? "active"
                                               : "waitingEpg";
  const RecordingRule reviewed =
      rule.withValues({{"status", ruleStatus}, {"candidates", candidates}});
  auto saveRuleTask = bridge->saveRule(reviewed, true);
  co_await std::move(saveRuleTask);

  const int64_t before = rule.startOffsetMinutes();
  const int64_t after = rule.endOffsetMinutes();
  const int64_t nowMs = recording::wholeMillis(now);
  for (const auto& m : matched) {
    const int64_t epgStart = recording::wholeMillis(m.startTime);
    const int64_t epgEnd = recording::wholeMillis(m.endTime);
    const int64_t end = epgEnd + after * kMinute;
    // The margin counts: an airing ending at 21:00 with `after` 2 is planned until 21:02.
    if (end <= nowMs) continue;
    const RecordingJob* existing = occurrences.find(m.id);
    // A job that is recording or finished keeps its record; only a planned one is rewritten for
    // its airing.
    if (existing && !recording::isPlanned(existing->status())) continue;
    // Offsets are signed and added, so -2 starts a 20:00 programme at 19:58.
    const int64_t start = epgStart + before * kMinute;
    // Offsets can cancel the airing out: 40 and -30 on 20:00 to 21:00 give a start of 20:40 and an
    // end of 20:30.
    if (start >= end) continue;

    // Each job starts from its own copy of the capture access, and the fields set below replace
    // any key of the same name.
    Json map = access;
    map["id"] = existing ? existing->id() : deps_.newId();
    addOccurrenceFields(map, rule, profileId, m);
    map["startMs"] = start;
    map["endMs"] = end;
    map["epgStartMs"] = epgStart;
    map["epgEndMs"] = epgEnd;
    map["beforeMinutes"] = before;
    map["afterMinutes"] = after;
    // The first creation time survives a rewrite, because `recordingConflict` ranks overlapping
    // jobs by it.
    map["createdMs"] = existing ? existing->number("createdMs", nowMs) : nowMs;
    map["status"] = "scheduled";
    map["path"] = "";
    map["bytes"] = 0;
    map["reason"] = "";
    auto saveJobTask = bridge->save(RecordingJob(std::move(map)), asReconciliation());
    co_await std::move(saveJobTask);
    auto jobsTask = bridge->jobs();
    // Later rules and the one-off selection see this newer list. `existing` was found among the
    // pairs made from `ruleJobs`, so replacing `jobs` does not disturb it.
    jobs = co_await std::move(jobsTask);
  }
}

// Finds the programme that now stands for the job and moves the job onto it, parking the job when
// there is none. The guide is read around the job's last known airing, not around `now`: for 20:00
// to 21:00 that is 08:00 to 09:00 the next day.
QCoro::Task<void> RecordingNotifier::oneOffPass(const RecordingJob& job,
                                                const std::string& profileId, DateTime now,
                                                std::vector<RecordingJob>& jobs) {
  auto bridge = deps_.bridge;
  const int64_t epgStart = job.number("epgStartMs");
  const int64_t epgEnd = job.number("epgEndMs");
  auto guideTask = guide(job.sourceId(), tvgIdOf(job),
                         DateTime::fromMillisecondsSinceEpoch(epgStart).subtract(12h),
                         DateTime::fromMillisecondsSinceEpoch(epgEnd).add(12h));
  const std::vector<EpgProgram> programmes = co_await std::move(guideTask);
  std::vector<RecordingJob> channelJobs;
  const std::string channelId = job.channelId();
  for (const auto& other : jobs) {
    // All one-off jobs of the channel are paired together, whatever their status, so that two jobs
    // cannot claim the same programme.
    if (other.profileId() == profileId && other.channelId() == channelId && !other.ruleId()) {
      channelJobs.push_back(other);
    }
  }
  const RecordingOccurrences occurrences = matchRecordingOccurrences(channelJobs, programmes);
  const EpgProgram* m = nullptr;
  for (const auto& p : programmes) {
    const RecordingJob* paired = occurrences.find(p.id);
    if (paired && paired->id() == job.id()) {
      m = &p;
      break;
    }
  }
  if (!m) {
    // A job already waiting is not saved again.
    if (job.status() != "waitingEpg") {
      const RecordingJob parked = job.withValues({{"status", "waitingEpg"}, {"reason", ""}});
      auto saveTask = bridge->save(parked, asReconciliation());
      co_await std::move(saveTask);
    }
    co_return;
  }
  const int64_t start = recording::wholeMillis(m->startTime) + job.beforeMinutes() * kMinute;
  const int64_t end = recording::wholeMillis(m->endTime) + job.afterMinutes() * kMinute;
  // An airing that is over, or that the offsets reduce to nothing, leaves the job as it stands.
  if (start >= end || end <= recording::wholeMillis(now)) co_return;
  // Only these keys change; the job keeps its id, offsets, title and capture access. A blocked,
  // conflicting or waiting job becomes "scheduled" again.
  const RecordingJob followed =
      job.withValues({{"epgId", m->id},
                      {"startMs", start},
                      {"endMs", end},
                      {"epgStartMs", recording::wholeMillis(m->startTime)},
                      {"epgEndMs", recording::wholeMillis(m->endTime)},
                      {"status", "scheduled"},
                      {"reason", ""}});
  // Only a conflict is absorbed here; any other failure ends the whole reconciliation.
  try {
    auto saveJobTask = bridge->save(followed, asReconciliation());
    co_await std::move(saveJobTask);
  } catch (const RecordingConflict&) {
    // The slot is taken by a job planned first: this one waits as it is.
  }
}

}  // namespace ombrix

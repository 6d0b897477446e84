/*
 * Schedules, changes and cancels recordings through the bridge and publishes the recorder's jobs,
 * rules and settings as one state. The recorder holds the data: an action writes to it and then
 * refreshes, and setState replaces the published copy as a whole. One mutex keeps refreshes and
 * the check-and-save part of scheduling from interleaving; schedule reconciles and polls after
 * that part has ended. captureAccess supplies the stream address and tokens stored with a job,
 * both for new jobs and for resolved conflicts.
 */
#include "core/recordings/recording_notifier.h"

#include <QUrl>
#include <algorithm>

#include "base/crypto/digest.h"
#include "base/errors/argument_error.h"
#include "base/errors/errors.h"
#include "base/text/uri_text.h"
#include "core/recordings/recorder_operations.h"
#include "core/recordings/recording_rules.h"
#include "data/local/channel_from_local.h"

namespace ombrix {

namespace {

using Json = nlohmann::ordered_json;

// The statuses in which updateJobOffsets may still move a job; in any other status the job is left
// as it is.
bool isRewritable(std::string_view status) {
  return status == "scheduled" || status == "blocked" || status == "conflict";
}

// The account-information address of an Xtream panel.
std::string accountInfoUrl(const XtreamCredentials& credentials) {
  // Drops one trailing slash so the path does not start with two. User name and password are
  // percent-encoded, so an "&" or "=" in them cannot split the query. The result carries the
  // password and must not be logged.
  std::string host = credentials.host;
  if (!host.empty() && host.back() == '/') host.pop_back();
  return host + "/player_api.php?username=" + encodeUriComponent(credentials.username) +
         "&password=" + encodeUriComponent(credentials.password);
}

// The rule of a recurring recording: the programme's title on the channel.
Json recurringRuleJson(const RecordingRequest& request, const RecordingProfile& profile,
                       const std::string& ruleId) {
  const Channel& channel = request.channel;
  const EpgProgram& program = request.program;
  // The guide id and title come from the programme, while source and channel ids come from the
  // channel. The offsets are stored as minutes, because a rule has no fixed start or end of its
  // own.
  return Json{{"id", ruleId},
              {"profileId", profile.id},
              {"profileName", profile.name},
              {"sourceId", channel.sourceId},
              {"channelId", channel.id},
              {"tvgId", program.tvgId},
              {"title", program.title},
              {"beforeMinutes", request.startOffsetMinutes},
              {"afterMinutes", request.endOffsetMinutes},
              {"paused", false},
              {"aliases", Json::array()},
              {"status", "active"}};
}

// The stored form of a scheduled recording, with the access it records with.
Json scheduledJobJson(const RecordingRequest& request, const RecordingProfile& profile,
                      const Json& access, const std::string& jobId, DateTime at,
                      const std::optional<std::string>& ruleId) {
  const Channel& channel = request.channel;
  const EpgProgram& program = request.program;
  // Starts from the access map and writes the job's fields over it, so a key present in both would
  // take the job's value.
  Json map = access;
  map["id"] = jobId;
  map["profileId"] = profile.id;
  map["profileName"] = profile.name;
  map["sourceId"] = channel.sourceId;
  map["channelId"] = channel.id;
  map["title"] = program.title;
  map["epgId"] = program.id;
  map["tvgId"] = program.tvgId;
  // startMs and endMs are the times to capture; epgStartMs and epgEndMs keep the programme's own
  // times. updateJobOffsets computes from the latter, so they must not include the offsets.
  map["startMs"] = recording::wholeMillis(request.start);
  map["endMs"] = recording::wholeMillis(request.end);
  map["epgStartMs"] = recording::wholeMillis(program.startTime);
  map["epgEndMs"] = recording::wholeMillis(program.endTime);
  map["beforeMinutes"] = request.startOffsetMinutes;
  map["afterMinutes"] = request.endOffsetMinutes;
  map["createdMs"] = recording::wholeMillis(at);
  map["status"] = "scheduled";
  map["path"] = "";
  map["bytes"] = 0;
  map["reason"] = "";
  // The release is recorded only if the player let go of this channel's own source and the time is
  // known. Otherwise both keys are left out.
  if (request.playerReleasedSourceId && *request.playerReleasedSourceId == channel.sourceId &&
      request.playerReleasedAtMs) {
    map["playerReleasedSourceId"] = *request.playerReleasedSourceId;
    map["playerReleasedAtMs"] = *request.playerReleasedAtMs;
  }
  // Ties the job to its rule; setRulePaused and deleteRule find a rule's jobs through this id.
  if (ruleId) map["ruleId"] = *ruleId;
  return map;
}

}  // namespace

// The methods call shared_from_this, which throws unless a shared_ptr already owns the object, so
// instances have to be made here.
std::shared_ptr<RecordingNotifier> RecordingNotifier::create(RecordingNotifierDependencies deps) {
  return std::shared_ptr<RecordingNotifier>(new RecordingNotifier(std::move(deps)));
}

// Fills in the bridge, clock and id generator when they are not given. sources, currentProfile,
// findChannel, playbackUrl and xtreamCredentials are called without a check, so the actions that
// use them need them set.
RecordingNotifier::RecordingNotifier(RecordingNotifierDependencies deps) : deps_(std::move(deps)) {
  if (!deps_.bridge) deps_.bridge = RecordingBridge::none();
  if (!deps_.clock) deps_.clock = &Clock::system();
  if (!deps_.newId) deps_.newId = [] { return uuidV4(); };
}

// A second call does nothing, so the change stream is closed once.
void RecordingNotifier::dispose() {
  if (disposed_) return;
  disposed_ = true;
  changes_.close();
}

DateTime RecordingNotifier::now() const { return deps_.clock->now(); }

void RecordingNotifier::setState(RecordingState state) {
  // An action still suspended at disposal may finish later; its result is dropped here instead of
  // being added to a closed stream.
  if (disposed_) return;
  state_ = std::move(state);
  changes_.add(state_);
}

// ---- loading

QCoro::Task<void> RecordingNotifier::refresh() {
  // Holds a reference for the life of the coroutine, so the object outlives the suspension even if
  // its last outside owner lets go. The other coroutines here do the same.
  auto self = shared_from_this();
  auto refreshTask = mutex_.protect([this] { return refreshLocked(); });
  co_await std::move(refreshTask);
}

QCoro::Task<void> RecordingNotifier::refreshLocked() {
  auto self = shared_from_this();
  auto bridge = deps_.bridge;
  auto stateTask = bridge->call(recorder::kState);
  auto answer = co_await std::move(stateTask);
  if (!answer) co_return;  // no recorder: the state stays as it is
  // Built apart from state_ and published once at the end. If one of the calls throws, listeners
  // keep the previous state and the error goes to the caller.
  RecordingState next;
  auto jobsTask = bridge->jobs();
  next.jobs = co_await std::move(jobsTask);
  auto rulesTask = bridge->rules();
  next.rules = co_await std::move(rulesTask);
  next.available = true;
  next.loading = false;
  next.error = false;
  // An answer that is not a map leaves the settings at the defaults of a new RecordingState, while
  // jobs and rules are still published.
  if (answer->is_object()) {
    const RecordingMap settings(*answer);
    next.allowMobile = answer->value("allowMobile", false);
    next.setupComplete = answer->value("setupComplete", false);
    next.defaultBeforeMinutes =
        settings.number("defaultBeforeMinutes", recording::kDefaultBeforeMinutes);
    next.defaultAfterMinutes =
        settings.number("defaultAfterMinutes", recording::kDefaultAfterMinutes);
  }
  setState(std::move(next));
}

QCoro::Task<void> RecordingNotifier::poll() {
  auto self = shared_from_this();
  // Unlike refresh, this turns a failure into state: the error flag is set on a copy of the
  // current state, so the last known jobs and rules stay listed.
  try {
    auto refreshTask = refresh();
    co_await std::move(refreshTask);
  } catch (const std::exception&) {
    if (!disposed_) {
      RecordingState failed = state_;
      failed.loading = false;
      failed.error = true;
      setState(std::move(failed));
    }
  }
}

// ---- capture access

QCoro::Task<Json> RecordingNotifier::captureAccess(Channel channel, std::string profileId) {
  auto self = shared_from_this();
  auto sourcesTask = deps_.sources();
  const std::vector<Source> sources = co_await std::move(sourcesTask);
  const auto source = std::find_if(sources.begin(), sources.end(),
                                   [&](const Source& s) { return s.id == channel.sourceId; });
  // A source that is gone or inactive is refused first, then one received through a share, so the
  // two cases give different error codes.
  if (source == sources.end() || !source->isActive) throw StateError("source_unavailable");
  if (source->share) throw StateError("source_share_restricted");
  const bool xtream = source->isXtream();

  std::string address = channel.streamUrl;
  auto findChannelTask = deps_.findChannel(channel.id);
  std::optional<LocalChannel> row = co_await std::move(findChannelTask);
  // For a stored channel the resolved address replaces channel.streamUrl completely. If nothing is
  // resolved the address becomes empty and the check below refuses it, without falling back to the
  // channel's own address.
  if (row) {
    auto playbackUrlTask = deps_.playbackUrl(std::move(*row), profileId);
    std::optional<std::string> resolved = co_await std::move(playbackUrlTask);
    address = resolved.value_or("");
  }
  // Strict mode makes a malformed address invalid instead of repairing it. An rtsp address, or an
  // http one without a host, ends as "stream_unavailable".
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (address.empty() || !url.isValid() || (scheme != "http" && scheme != "https") ||
      url.host().isEmpty()) {
    throw StateError("stream_unavailable");
  }

  std::optional<std::string> account;
  // Credentials are fetched only after the address has passed, and only for an Xtream source;
  // other sources get no accountInfoUrl key.
  if (xtream) {
    auto xtreamCredentialsTask = deps_.xtreamCredentials(channel.sourceId);
    const XtreamCredentials credentials = co_await std::move(xtreamCredentialsTask);
    account = accountInfoUrl(credentials);
  }
  Json access = Json::object();
  access["sourceDnsMapJson"] = deps_.sourceDnsMapJson ? deps_.sourceDnsMapJson() : "{}";
  access["streamUrl"] = url.toString(QUrl::FullyEncoded).toStdString();
  if (account) access["accountInfoUrl"] = *account;
  access["recordingApiBaseUrl"] = deps_.apiBaseUrl;
  std::optional<std::string> accessToken;
  if (deps_.accessToken) {
    auto accessTokenTask = deps_.accessToken();
    accessToken = co_await std::move(accessTokenTask);
  }
  std::optional<std::string> refreshToken;
  if (deps_.refreshToken) {
    auto refreshTokenTask = deps_.refreshToken();
    refreshToken = co_await std::move(refreshTokenTask);
  }
  std::string deviceId;
  if (deps_.deviceId) {
    auto deviceIdTask = deps_.deviceId();
    deviceId = co_await std::move(deviceIdTask);
  }
  // Both token keys are set even when there is no token, because scheduleLocked reads them by name
  // from a const map, where a missing key must not be looked up.
  access["recordingAccessToken"] = accessToken.value_or("");
  access["recordingRefreshToken"] = refreshToken.value_or("");
  access["physicalDeviceId"] = deviceId;
  access["deviceName"] = "Ombrix";
  co_return access;
}

// ---- scheduling

QCoro::Task<RecordingJob> RecordingNotifier::schedule(RecordingRequest request) {
  auto self = shared_from_this();
  // Shared with the locked body, which reads it by reference while it runs.
  auto shared = std::make_shared<const RecordingRequest>(std::move(request));
  // The lock covers only the check and the save. The poll further down takes the same mutex
  // through refresh, so it has to come after this task is done.
  auto scheduleTask = mutex_.protect([this, shared] { return scheduleLocked(shared); });
  RecordingJob job = co_await std::move(scheduleTask);
  try {
    auto reconcileTask = reconcile();
    co_await std::move(reconcileTask);
  } catch (const std::exception&) {
    // The job is scheduled all the same; the next run catches up.
  }
  // Uses poll and not refresh: the recording is already stored, so a failed reload should show in
  // the state and not make scheduling fail.
  auto pollTask = poll();
  co_await std::move(pollTask);
  const std::string id = job.id();
  // Prefers the recorder's copy, since reconciling may have changed the job after it was saved.
  // The local copy is returned if the reload did not bring it.
  for (const auto& stored : state_.jobs) {
    if (stored.id() == id) co_return stored;
  }
  co_return job;
}

QCoro::Task<RecordingJob> RecordingNotifier::scheduleLocked(
    std::shared_ptr<const RecordingRequest> shared) {
  auto self = shared_from_this();
  const RecordingRequest& request = *shared;
  const DateTime at = now();
  // The end must lie after both the start and the present; the start may be past. At 20:10 a
  // request for 20:00 to 21:00 is accepted, one for 19:00 to 20:00 is refused.
  if (!request.end.isAfter(request.start) || !request.end.isAfter(at)) {
    throw ArgumentError("end", "invalid_recording_interval");
  }
  auto currentProfileTask = deps_.currentProfile();
  const RecordingProfile profile = co_await std::move(currentProfileTask);
  auto captureAccessTask = captureAccess(request.channel, profile.id);
  const Json access = co_await std::move(captureAccessTask);
  auto bridge = deps_.bridge;
  // The tokens go to the recorder before the job is saved, with seedOnly set.
  Json seed = {{"seedOnly", true},
               {"recordingAccessToken", access["recordingAccessToken"]},
               {"recordingRefreshToken", access["recordingRefreshToken"]}};
  auto setTokensTask = bridge->call(recorder::kSetTokens, std::move(seed));
  co_await std::move(setTokensTask);

  std::vector<RecordingJob> others;
  auto jobsTask = bridge->jobs();
  std::vector<RecordingJob> stored = co_await std::move(jobsTask);
  // Jobs about to be replaced are left out of the conflict check; otherwise the recording the user
  // chose to give up would block the new one.
  for (auto& job : stored) {
    if (std::find(request.replaceIds.begin(), request.replaceIds.end(), job.id()) ==
        request.replaceIds.end()) {
      others.push_back(std::move(job));
    }
  }
  // Refuses an overlap before any job is saved. The save below can still raise the same
  // RecordingConflict when the recorder itself refuses the job.
  if (auto holder = recordingConflict(others, request.start, request.end)) {
    throw RecordingConflict(std::move(*holder));
  }

  std::optional<RecordingRule> rule;
  // The rule is built before the job because the job carries its id, but it is saved after it, so
  // a refused job leaves no rule behind.
  if (request.recurring) rule.emplace(recurringRuleJson(request, profile, deps_.newId()));
  RecordingJob job(scheduledJobJson(request, profile, access, deps_.newId(), at,
                                    rule ? std::optional<std::string>(rule->id()) : std::nullopt));

  RecordingSaveOptions options;
  options.replaceIds = request.replaceIds;
  auto saveTask = bridge->save(job, options);
  co_await std::move(saveTask);
  if (rule) {
    // The withdrawal has to be awaited, which C++ does not allow inside a catch handler, so the
    // failure is carried out of it first.
    std::exception_ptr failure;
    try {
      auto saveRuleTask = bridge->saveRule(*rule);
      co_await std::move(saveRuleTask);
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      try {
        // Takes back the job saved above, so that a failed recurring request does not leave a
        // single recording whose rule was not stored.
        Json withdrawal = {{"id", job.id()}};
        auto withdrawJobTask = bridge->call(recorder::kWithdrawJob, std::move(withdrawal));
        co_await std::move(withdrawJobTask);
      } catch (const std::exception&) {
        // The rule's failure is the one the caller needs to see.
      }
      std::rethrow_exception(failure);
    }
  }
  co_return job;
}

// ---- job actions

QCoro::Task<std::optional<RecordingJob>> RecordingNotifier::jobWithId(std::string id) {
  auto bridge = deps_.bridge;
  // Calls the recorder directly instead of bridge->jobs(), which would turn a missing answer into
  // an empty list. Here no recorder gives nullopt, on which callers quietly stop, while an unknown
  // id throws.
  auto jobsTask = bridge->call(recorder::kJobs);
  const auto answer = co_await std::move(jobsTask);
  if (!answer) co_return std::nullopt;  // no recorder: nothing to act on
  if (answer->is_array()) {
    for (const auto& map : *answer) {
      if (map.is_object() && RecordingJob(map).id() == id) co_return RecordingJob(map);
    }
  }
  throw StateError("recording_not_found");
}

QCoro::Task<std::optional<RecordingRule>> RecordingNotifier::ruleWithId(std::string id) {
  auto bridge = deps_.bridge;
  auto rulesTask = bridge->call(recorder::kRules);
  // Keeps the same distinction as jobWithId: nullopt without a recorder, an error for an unknown
  // rule.
  const auto answer = co_await std::move(rulesTask);
  if (!answer) co_return std::nullopt;
  if (answer->is_array()) {
    for (const auto& map : *answer) {
      if (map.is_object() && RecordingRule(map).id() == id) co_return RecordingRule(map);
    }
  }
  throw StateError("recording_rule_not_found");
}

QCoro::Task<void> RecordingNotifier::cancel(std::string id) {
  auto self = shared_from_this();
  Json ending = {{"id", id}};
  // Sends kEndJob once; deleteRule sends the same operation twice to remove a job's record too.
  auto cancelTask = deps_.bridge->call(recorder::kEndJob, std::move(ending));
  co_await std::move(cancelTask);
  auto refreshTask = refresh();
  co_await std::move(refreshTask);
}

QCoro::Task<void> RecordingNotifier::updateJobOffsets(std::string id, int64_t beforeMinutes,
                                                      int64_t afterMinutes) {
  auto self = shared_from_this();
  auto jobWithIdTask = jobWithId(id);
  const std::optional<RecordingJob> found = co_await std::move(jobWithIdTask);
  if (!found || !isRewritable(found->status())) co_return;
  const RecordingJob& job = *found;
  // Offsets are signed and added to the programme's times, so a negative beforeMinutes starts
  // early: epgStartMs 1200000 with -5 gives 900000. Working from the programme and not from
  // startMs keeps repeated changes from adding up.
  const int64_t start = job.number("epgStartMs") + beforeMinutes * 60000;
  const int64_t end = job.number("epgEndMs") + afterMinutes * 60000;
  // A 30 minute programme with offsets 0 and -30 would end where it starts and is refused.
  if (end <= start) throw ArgumentError("afterMinutes", "invalid_recording_interval");
  // Also returns a blocked or conflicting job to "scheduled". The save names no jobs to replace,
  // so a new overlap can surface as RecordingConflict, and the refresh is then not reached.
  const RecordingJob moved = job.withValues({{"beforeMinutes", beforeMinutes},
                                             {"afterMinutes", afterMinutes},
                                             {"startMs", start},
                                             {"endMs", end},
                                             {"status", "scheduled"}});
  auto saveTask = deps_.bridge->save(moved);
  co_await std::move(saveTask);
  auto refreshTask = refresh();
  co_await std::move(refreshTask);
}

QCoro::Task<void> RecordingNotifier::resolveConflict(std::string id,
                                                     std::vector<std::string> replaceIds) {
  auto self = shared_from_this();
  auto jobWithIdTask = jobWithId(id);
  const std::optional<RecordingJob> found = co_await std::move(jobWithIdTask);
  if (!found) co_return;
  const RecordingJob& job = *found;
  auto currentProfileTask = deps_.currentProfile();
  const RecordingProfile profile = co_await std::move(currentProfileTask);
  // The access below is made for the current profile, so a job of another profile must not receive
  // it.
  if (job.profileId() != profile.id) throw StateError("profile_mismatch");
  auto findChannelTask = deps_.findChannel(job.channelId());
  std::optional<LocalChannel> row = co_await std::move(findChannelTask);
  if (!row) throw StateError("source_unavailable");
  // Runs all source and address checks again and gathers current tokens, which then replace those
  // stored with the job.
  auto captureAccessTask = captureAccess(channelFromLocal(*row), profile.id);
  const Json access = co_await std::move(captureAccessTask);
  // Only access, status and reason change; the job's id and times are not part of the changes.
  Json changes = access;
  changes["status"] = "scheduled";
  changes["reason"] = "";
  RecordingSaveOptions options;
  options.replaceIds = std::move(replaceIds);
  options.replaceId = "";
  auto saveTask = deps_.bridge->save(job.withValues(changes), options);
  co_await std::move(saveTask);
  auto refreshTask = refresh();
  co_await std::move(refreshTask);
}

// ---- rule actions

QCoro::Task<void> RecordingNotifier::setRulePaused(std::string ruleId, bool paused) {
  auto self = shared_from_this();
  auto bridge = deps_.bridge;
  auto ruleWithIdTask = ruleWithId(ruleId);
  const std::optional<RecordingRule> rule = co_await std::move(ruleWithIdTask);
  if (!rule) co_return;
  const RecordingRule changed = rule->withValues({{"paused", paused}});
  // The rule is stored before its jobs are touched, so the reconciliation at the end already works
  // with the new paused value.
  auto saveRuleTask = bridge->saveRule(changed);
  co_await std::move(saveRuleTask);
  auto jobsTask = bridge->jobs();
  const std::vector<RecordingJob> jobs = co_await std::move(jobsTask);
  for (const auto& job : jobs) {
    // Leaves alone jobs of other rules and jobs that are no longer planned.
    if (job.ruleId() != ruleId || !recording::isPlanned(job.status())) continue;
    RecordingSaveOptions options;
    options.reconcile = true;
    // Pausing parks a job as "paused". Resuming sets "waitingEpg", not "scheduled", and leaves it
    // to the reconciliation below to settle the job against the guide.
    const RecordingJob parked = job.withValues({{"status", paused ? "paused" : "waitingEpg"}});
    auto saveTask = bridge->save(parked, options);
    co_await std::move(saveTask);
  }
  auto settling = reconcileAndRefresh();
  co_await std::move(settling);
}

QCoro::Task<void> RecordingNotifier::saveRule(RecordingRule rule) {
  auto self = shared_from_this();
  auto saveRuleTask = deps_.bridge->saveRule(rule);
  co_await std::move(saveRuleTask);
  // Reconciles before refreshing, so the published state already shows what the changed rule did
  // to its jobs.
  auto settling = reconcileAndRefresh();
  co_await std::move(settling);
}

QCoro::Task<void> RecordingNotifier::reconcileAndRefresh() {
  auto self = shared_from_this();
  auto reconcileTask = reconcile();
  co_await std::move(reconcileTask);
  auto refreshTask = refresh();
  co_await std::move(refreshTask);
}

QCoro::Task<void> RecordingNotifier::deleteRule(std::string ruleId) {
  auto self = shared_from_this();
  auto bridge = deps_.bridge;
  // Pausing first moves the rule's planned jobs to "paused", the status the loop below looks for.
  // An unknown rule throws here, before anything is deleted.
  auto setRulePausedTask = setRulePaused(ruleId, true);
  co_await std::move(setRulePausedTask);
  auto jobsTask = bridge->jobs();
  const std::vector<RecordingJob> jobs = co_await std::move(jobsTask);
  for (const auto& job : jobs) {
    // Jobs in any other status keep their records, even though their rule goes away.
    if (job.ruleId() != ruleId || job.status() != "paused") continue;
    // The first call cancels the job, the second deletes its record.
    const Json id = {{"id", job.id()}};
    auto cancelTask = bridge->call(recorder::kEndJob, id);
    co_await std::move(cancelTask);
    auto deleteRecordTask = bridge->call(recorder::kEndJob, id);
    co_await std::move(deleteRecordTask);
  }
  // The rule goes last: if ending a job fails, the rule is still stored and the deletion can be
  // repeated.
  Json deletion = {{"id", ruleId}};
  auto deleteRuleTask = bridge->call(recorder::kDeleteRule, std::move(deletion));
  co_await std::move(deleteRuleTask);
  auto refreshTask = refresh();
  co_await std::move(refreshTask);
}

QCoro::Task<void> RecordingNotifier::addAlias(std::string ruleId, std::string alias) {
  auto self = shared_from_this();
  auto ruleWithIdTask = ruleWithId(ruleId);
  const std::optional<RecordingRule> rule = co_await std::move(ruleWithIdTask);
  if (!rule) co_return;
  std::vector<std::string> aliases = rule->aliases();
  // The comparison is exact, so a different spelling or letter case counts as a new alias. A known
  // alias is not added twice, but the rule is still saved and reconciled.
  if (std::find(aliases.begin(), aliases.end(), alias) == aliases.end()) aliases.push_back(alias);
  const RecordingRule changed = rule->withValues({{"aliases", aliases}});
  auto saving = saveRule(changed);
  co_await std::move(saving);
}

QCoro::Task<void> RecordingNotifier::updateRuleOffsets(std::string ruleId, int64_t beforeMinutes,
                                                       int64_t afterMinutes) {
  auto self = shared_from_this();
  auto ruleWithIdTask = ruleWithId(ruleId);
  const std::optional<RecordingRule> rule = co_await std::move(ruleWithIdTask);
  if (!rule) co_return;
  // Changes only the rule; its existing jobs are left to the reconciliation that saveRule starts.
  const RecordingRule changed =
      rule->withValues({{"beforeMinutes", beforeMinutes}, {"afterMinutes", afterMinutes}});
  auto saving = saveRule(changed);
  co_await std::move(saving);
}

// ---- recorder settings

QCoro::Task<void> RecordingNotifier::updateSettings(bool allowMobile, int64_t defaultAfterMinutes,
                                                    int64_t defaultBeforeMinutes) {
  auto self = shared_from_this();
  // The after value comes before the before value in the parameter list, the reverse of
  // updateJobOffsets. Both are int64_t, so swapped arguments would compile unnoticed.
  Json settings = {{"allowMobile", allowMobile},
                   {"defaultBeforeMinutes", defaultBeforeMinutes},
                   {"defaultAfterMinutes", defaultAfterMinutes}};
  auto updateSettingsTask = deps_.bridge->call(recorder::kUpdateSettings, std::move(settings));
  co_await std::move(updateSettingsTask);
  auto refreshTask = refresh();
  co_await std::move(refreshTask);
}

QCoro::Task<void> RecordingNotifier::requestPermissions(bool exact) {
  auto self = shared_from_this();
  auto bridge = deps_.bridge;
  auto requestPermissionsTask = bridge->call(recorder::kRequestPermissions);
  co_await std::move(requestPermissionsTask);
  // Exact alarms are asked for only on request, and after the general permissions.
  if (exact) {
    auto asking = bridge->call(recorder::kRequestExactAlarms);
    co_await std::move(asking);
  }
  // Sent last, once the requests have returned, so that blocked jobs are retried under whatever
  // was granted. The answers themselves are not read; the refresh shows the outcome.
  Json retry = {{"retryBlocked", true}};
  auto retryBlockedTask = bridge->call(recorder::kRetryBlocked, std::move(retry));
  co_await std::move(retryBlockedTask);
  auto refreshTask = refresh();
  co_await std::move(refreshTask);
}

}  // namespace ombrix

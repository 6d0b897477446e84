/*
 * Decides which version of a title the detail page plays and which season it shows, and stores
 * those choices for the next visit. A choice is a single variant, all versions of a source, or an
 * extension; picking one clears the other two and sets versionChosen_, which stops the automatic
 * first choice from overriding it. Storage and history work goes through services_ in coroutines
 * started by track(), often after the current frame. Any of these may outlive the model, so they
 * recheck it after each wait before touching members. Finished steps open a shared gate that
 * settled() and queued writes wait on.
 */
#include "app/details/detail_content_model.h"

#include <QCoroSignal>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "base/async/async.h"
#include "base/async/shared_completion.h"
#include "base/logging/log_categories.h"
#include "core/downloads/stremio_download.h"
#include "core/player/episode_playback_navigation.h"

namespace ombrix {

namespace {

constexpr std::string_view kTmdbIdPrefix = "tmdb:";

// Gives one spelling for a name used as a key: "  The Wire " becomes "the wire". It works byte by
// byte, and the casts to unsigned char are needed because the character functions are undefined
// for negative values.
std::string lowerTrimmed(std::string_view text) {
  const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  std::string out(text);
  std::ranges::transform(out, out.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

DetailContentModel::DetailContentModel(DetailPageServices services, Inputs inputs, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      inputs_(std::move(inputs)),
      versions_(titleVersionsOf(inputs_.channel, {}, std::nullopt, {})) {
  if (inputs_.m3uEpisodes && !inputs_.m3uEpisodes->empty()) {
    selectedSeason_ = inputs_.m3uEpisodes->begin()->first;
  }
}

DetailContentModel::~DetailContentModel() {
  // Waiters resume into a model that is gone and stop; a waiter resumed
  // from here must not end the destruction with a throw.
  *alive_ = false;
  try {
    if (std::shared_ptr<SharedCompletion> gate = std::move(stepGate_)) gate->complete();
  } catch (...) {
  }
}

// Waiters arriving before the next finished step share one gate. Each holds its own reference to
// the gate and the alive flag, so both survive the model's destruction, and the result tells the
// caller whether members may still be used.
QCoro::Task<bool> DetailContentModel::nextStep() {
  const std::shared_ptr<bool> alive = alive_;
  if (!stepGate_) stepGate_ = std::make_shared<SharedCompletion>();
  const std::shared_ptr<SharedCompletion> gate = stepGate_;
  auto waiting = gate->wait();
  co_await std::move(waiting);
  co_return *alive;
}

void DetailContentModel::finishStep() {
  emit stepFinished();
  // The gate is moved out before it opens, so a waiter that resumes at once and waits again gets a
  // fresh gate instead of the one already completed.
  if (std::shared_ptr<SharedCompletion> gate = std::move(stepGate_)) gate->complete();
}

ResumePointerPushLog& DetailContentModel::resumePointerPushLog() {
  // One log for the whole process, so a pointer sent from one page is not sent again by another
  // page's model.
  static ResumePointerPushLog log;
  return log;
}

// ---- Choices ----

void DetailContentModel::selectQualityVariant(std::optional<QualityVariant> version,
                                              bool persistPreference) {
  // Set even when no version is passed, since going back to the page's own row is also a choice
  // that later automatic steps must respect.
  versionChosen_ = true;
  selectedVariant_ = std::move(version);
  allVersionsSourceId_.reset();
  selectedExtensionId_.reset();
  // The new version may have other episodes, so applySeasonShown() may pick the next-episode
  // season once more.
  nextEpisodeSeasonApplied_ = false;
  emit selectionChanged();
  if (!persistPreference) return;
  persistLastWatchedQuality(selectedVariant_);
  // A stored all-versions choice would otherwise be restored on the next opening of a series,
  // ahead of the quality just remembered.
  track(persistAllVersionsSelection(std::nullopt), "[title-versions] forget all versions");
}

void DetailContentModel::selectAllVersions(std::optional<std::string> sourceId,
                                           bool persistPreference) {
  versionChosen_ = true;
  allVersionsSourceId_ = std::move(sourceId);
  selectedVariant_.reset();
  selectedExtensionId_.reset();
  nextEpisodeSeasonApplied_ = false;
  emit selectionChanged();
  if (persistPreference) {
    track(persistAllVersionsSelection(allVersionsSourceId_),
          "[title-versions] remember all versions");
  }
}

void DetailContentModel::selectExtension(std::string addonId) {
  versionChosen_ = true;
  selectedExtensionId_ = std::move(addonId);
  selectedVariant_.reset();
  allVersionsSourceId_.reset();
  nextEpisodeSeasonApplied_ = false;
  emit selectionChanged();
  // Unlike the other two selections this has no flag to skip storage: each extension choice erases
  // the stored all-versions source.
  track(persistAllVersionsSelection(std::nullopt), "[title-versions] forget all versions");
}

void DetailContentModel::setVersions(const std::vector<QualityVariant>& variants,
                                     const std::optional<std::string>& ownRawName,
                                     std::vector<std::string> ownCategoryNames) {
  versions_ = titleVersionsOf(inputs_.channel, variants, ownRawName, std::move(ownCategoryNames));
  // Later version lists replace versions_ but do not start the first choice again, so a refresh
  // cannot move the selection.
  if (versionsFirstValueHandled_) return;
  versionsFirstValueHandled_ = true;
  QPointer<DetailContentModel> self(this);
  services_.afterFrame([self] {
    if (self) self->track(self->firstLoadVersionChoice(), "[title-versions] first choice");
  });
}

void DetailContentModel::selectDefaultExtensionForExtensionOnlyProfile(
    const std::vector<std::pair<std::string, std::string>>& addons, bool noIptvSource) {
  streamAddons_ = addons;
  // The applied flag is set only once all conditions hold, so a call made before the addons arrive
  // does not use up the default.
  if (defaultExtensionApplied_ || !noIptvSource || selectedExtensionId_ || addons.empty()) return;
  defaultExtensionApplied_ = true;
  QPointer<DetailContentModel> self(this);
  services_.afterFrame([self, id = addons.front().first] {
    // Checked again because an extension may have been picked between scheduling and the end of
    // the frame.
    if (self && !self->selectedExtensionId_) self->selectExtension(id);
  });
}

// Tries three sources in order: the stored all-versions choice (series only), the candidate from
// the source order, then the watched quality. A page opened from a given quality skips the last
// two but not the first. versionChosen_ is read again after the restore because the restore, or
// the viewer meanwhile, may have chosen.
QCoro::Task<void> DetailContentModel::firstLoadVersionChoice() {
  QPointer<DetailContentModel> self(this);
  if (versionChosen_) co_return;
  if (inputs_.channel.type == "series") {
    auto restoring = restoreAllVersionsSelection(allVersionsSources());
    co_await std::move(restoring);
    if (!self) co_return;
  }
  if (versionChosen_ || inputs_.fromQuality) co_return;
  if (const auto candidate = firstLoadAllVersionsCandidate(sourceOrder_, allVersionsSources())) {
    selectAllVersions(*candidate);
  } else if (!versions_.variants.empty()) {
    auto redirecting = redirectToWatchedQuality();
    co_await std::move(redirecting);
  }
}

// ---- Season shown ----

void DetailContentModel::applySeasonShown(
    const EpisodesBySeason& episodes, const std::map<std::string, BatchProgressEntry>* progress) {
  if (episodes.empty()) return;
  // A season the list still holds is kept. If 3 is shown and the new list lacks it and begins with
  // 1, the page moves to 1.
  if (!selectedSeason_ || !episodes.contains(*selectedSeason_)) {
    selectedSeason_ = episodes.begin()->first;
  }
  // Missing progress leaves the flag unset, so a later call with progress can still apply it. Once
  // set, later rebuilds no longer pull the viewer back from a season picked by hand.
  if (nextEpisodeSeasonApplied_ || !progress) return;
  nextEpisodeSeasonApplied_ = true;
  if (const auto season = nextEpisodeSeason(episodes, *progress)) selectedSeason_ = season;
}

// ---- Derived ----

std::optional<QualityVariant> DetailContentModel::activeVariant() const {
  if (selectedVariant_) return selectedVariant_;
  if (allVersionsSourceId_) return allVersionsActiveVariant(versions_, *allVersionsSourceId_);
  return std::nullopt;
}

std::string DetailContentModel::activeChannelId() const {
  const auto active = activeVariant();
  return active ? active->channelId : inputs_.channel.id;
}

std::string DetailContentModel::filmStreamUrl() const {
  // Only a single chosen variant changes the address. An all-versions choice leaves the channel's
  // own, although activeChannelId() may then name another channel.
  return selectedVariant_ ? selectedVariant_->streamUrl : inputs_.channel.streamUrl;
}

std::vector<std::string> DetailContentModel::allVersionsSources() const {
  return ombrix::allVersionsSources(versions_);
}

std::optional<int64_t> DetailContentModel::seriesTmdbId() const {
  const Channel& c = inputs_.channel;
  if (c.tmdbId) return c.tmdbId;
  // Reads the number out of ids such as "tmdb:1399", giving 1399. The whole rest must be digits
  // that fit: "tmdb:", "tmdb:1399x" and an overflowing number all give nothing.
  if (!c.id.starts_with(kTmdbIdPrefix)) return std::nullopt;
  int64_t value = 0;
  const char* begin = c.id.data() + kTmdbIdPrefix.size();
  const char* end = c.id.data() + c.id.size();
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// ---- Memory ----

void DetailContentModel::remember(const RememberedVersion& version) {
  const std::optional<int64_t> tmdbId = inputs_.channel.tmdbId;
  // Version memory is keyed by the TMDB id, so titles without a positive one are not remembered.
  if (!tmdbId || *tmdbId <= 0) return;
  track(services_.rememberVersion(*tmdbId, inputs_.channel.type, version),
        "[title-versions] remember version");
}

void DetailContentModel::persistLastWatchedQuality(const std::optional<QualityVariant>& version) {
  remember(rememberedVersionOf(versions_, version));
}

void DetailContentModel::persistLaunchQuality(const std::string& streamUrl,
                                              const std::string& channelId) {
  if (const auto launched = launchedVersion(versions_, selectedVariant_, streamUrl, channelId)) {
    remember(*launched);
  }
}

void DetailContentModel::persistActiveSeriesVariant() {
  // In all-versions mode no single variant is selected, and writing the empty selection would
  // replace the remembered quality.
  if (!allVersionsSourceId_) persistLastWatchedQuality(selectedVariant_);
}

// Builds the key under which the all-versions choice is stored; reading and writing must both use
// it. A series with id 1399 gives "series_1399", taken from the channel or else from its catalogue
// row. Without an id, the name "The Wire" and year 2002 give "series_the%20wire_2002", and with no
// year the key ends in the underscore.
QCoro::Task<std::string> DetailContentModel::allVersionsContentKey() {
  // A copy, because the name and type are needed after the wait, when the model may be gone.
  const Channel c = inputs_.channel;
  if (const auto tmdbId = seriesTmdbId()) co_return c.type + "_" + std::to_string(*tmdbId);
  std::optional<DetailCatalogueRow> row;
  {
    auto reading = services_.catalogueRow(c.id);
    row = co_await std::move(reading);
  }
  if (row && row->tmdbId) co_return c.type + "_" + std::to_string(*row->tmdbId);
  const QByteArray name = QUrl::toPercentEncoding(QString::fromStdString(lowerTrimmed(c.name)));
  co_return c.type + "_" + name.toStdString() + "_" +
      (row && row->year ? std::to_string(*row->year) : std::string());
}

QCoro::Task<void> DetailContentModel::persistAllVersionsSelection(
    std::optional<std::string> sourceId) {
  QPointer<DetailContentModel> self(this);
  // Tickets make the writes run in the order they were asked for, so the last choice is the one
  // that stays stored. With persistFinished_ at 3, ticket 4 waits until ticket 3 has ended. Any
  // finished step wakes the waiter, hence the loop.
  const int64_t ticket = persistTickets_++;
  while (persistFinished_ < ticket) {
    bool alive = false;
    {
      auto waiting = nextStep();
      alive = co_await std::move(waiting);
    }
    if (!alive || !self) co_return;
  }
  try {
    std::optional<std::string> profileId;
    {
      auto reading = services_.currentProfileId();
      profileId = co_await std::move(reading);
    }
    if (self && profileId) {
      std::string key;
      {
        auto keying = allVersionsContentKey();
        key = co_await std::move(keying);
      }
      if (self) {
        auto writing =
            services_.writeAllVersionsSource(std::move(key), *profileId, std::move(sourceId));
        co_await std::move(writing);
      }
    }
  } catch (const std::exception& e) {
    // A failed write is logged and still counts as finished below; otherwise every later ticket
    // would wait without end.
    qCWarning(lcDetails, "[title-versions] all-versions write failed: %s", e.what());
  }
  if (!self) co_return;
  // Raised before the gate opens, so the next ticket sees its turn when it wakes.
  ++persistFinished_;
  finishStep();
}

QCoro::Task<void> DetailContentModel::restoreAllVersionsSelection(
    std::vector<std::string> allVersions) {
  QPointer<DetailContentModel> self(this);
  std::optional<std::string> profileId;
  {
    auto reading = services_.currentProfileId();
    profileId = co_await std::move(reading);
  }
  // Repeated after each wait, so that a choice the viewer makes while storage is being read wins
  // over the stored one.
  if (!self || versionChosen_ || !profileId) co_return;
  std::string key;
  {
    auto keying = allVersionsContentKey();
    key = co_await std::move(keying);
  }
  if (!self || versionChosen_) co_return;
  std::optional<std::string> stored;
  {
    auto reading = services_.readAllVersionsSource(std::move(key), *profileId);
    stored = co_await std::move(reading);
  }
  if (!self || versionChosen_ || !stored) co_return;
  if (std::ranges::find(allVersions, *stored) != allVersions.end()) {
    selectAllVersions(*stored);
    co_return;
  }
  // The stored source no longer offers all versions of this title, so the entry is erased rather
  // than tried at each opening.
  auto removing = persistAllVersionsSelection(std::nullopt);
  co_await std::move(removing);
}

QCoro::Task<void> DetailContentModel::redirectToWatchedQuality() {
  QPointer<DetailContentModel> self(this);
  if (versions_.variants.empty()) co_return;
  DetailVersionMemory memory;
  {
    auto reading = services_.readVersionMemory(inputs_.channel.tmdbId, inputs_.channel.type);
    memory = co_await std::move(reading);
  }
  if (!self || versionChosen_) co_return;
  const auto choice = ombrix::redirectToWatchedQuality(
      versions_, WatchedQualityInputs{.lastQuality = memory.lastQuality,
                                      .preferredQuality = memory.preferredQuality,
                                      .lastVariantId = memory.lastVariantId,
                                      .historyIds = historyIds_,
                                      .sourcePriorities = sourcePriorities_,
                                      .addonPriorities = addonPriorities_});
  // When the best match is the page's own row, nothing is selected and versionChosen_ stays as it
  // was.
  if (!choice || choice->ownRow) co_return;
  if (choice->version->isAddon()) {
    selectExtension(choice->version->sourceId);
  } else {
    selectQualityVariant(choice->version);
  }
}

// ---- Series history ----

void DetailContentModel::maybeSyncResumePointer(const ResumePointerDecisionInputs& inputs) {
  std::optional<ResumePointerDecision> decision = decideResumePointer(inputs);
  // Recorded at scheduling time, so rebuilds within the same frame do not queue the same write
  // twice. The entry is taken back if the model goes before sending or the write fails.
  if (!decision || !resumePointerPushLog().record(decision->key, decision->state)) return;
  QPointer<DetailContentModel> self(this);
  services_.afterFrame([self, decision = std::move(*decision)] {
    if (self) {
      self->track(self->pushResumePointer(decision), "[title-history] resume pointer");
    } else {
      resumePointerPushLog().forget(decision.key, decision.state);
    }
  });
}

// After the wait only the process-wide log is touched, so no check for a living model is needed.
QCoro::Task<void> DetailContentModel::pushResumePointer(ResumePointerDecision decision) {
  try {
    auto writing = services_.setResumePointer(decision.write);
    co_await std::move(writing);
  } catch (const std::exception& e) {
    // Forgotten, so that a later build sends it again.
    resumePointerPushLog().forget(decision.key, decision.state);
    qCWarning(lcDetails, "[title-history] resume pointer failed: %s", e.what());
  }
}

void DetailContentModel::catchUpFromOpenedDetail(int64_t tmdbId,
                                                 std::vector<std::string> episodeKeys) {
  if (episodeKeys.empty() || episodeKeys.size() > kCatchUpMaximumKeys) return;
  const std::optional<std::string> profileId = services_.currentProfileIdNow();
  if (!profileId) return;
  std::optional<std::string> signature = catchUpSignature(*profileId, tmdbId, episodeKeys);
  // The same profile, title and episodes are sent once in a row; a rebuild with an equal signature
  // stops here.
  if (!signature || signature == lastCatchUpSignature_) return;
  lastCatchUpSignature_ = signature;
  QPointer<DetailContentModel> self(this);
  services_.afterFrame(
      [self, profile = *profileId, tmdbId, keys = std::move(episodeKeys), sig = *signature] {
        if (self)
          self->track(self->sendCatchUp(profile, tmdbId, keys, sig), "[title-history] catch-up");
      });
}

QCoro::Task<void> DetailContentModel::sendCatchUp(std::string profileId, int64_t tmdbId,
                                                  std::vector<std::string> keys,
                                                  std::string signature) {
  QPointer<DetailContentModel> self(this);
  try {
    bool changed = false;
    {
      auto sending = services_.catchUpOnDetail(std::move(profileId), tmdbId, std::move(keys));
      changed = co_await std::move(sending);
    }
    // An unchanged history needs no reload, so the cells are invalidated only when the call
    // reports a change.
    if (self && changed) services_.invalidateAfterCatchUp(inputs_.channel.id);
  } catch (const std::exception& e) {
    // Cleared so the same catch-up can be tried again, but only if a newer one has not replaced
    // the signature during the wait.
    if (self && lastCatchUpSignature_ == signature) lastCatchUpSignature_.reset();
    qCWarning(lcDetails, "[title-history] catch-up failed: %s", e.what());
  }
}

// ---- Bookkeeping ----

void DetailContentModel::track(QCoro::Task<void> task, const char* tag) {
  // Counted before the task starts, so settled() sees work that has only just been handed over.
  ++running_;
  QPointer<DetailContentModel> self(this);
  detach(
      [](QCoro::Task<void> inner, QPointer<DetailContentModel> owner) -> QCoro::Task<void> {
        try {
          co_await std::move(inner);
        } catch (...) {
          if (owner) {
            // Both exits lower the count before opening the gate, since settled() tests it on
            // waking. The exception then goes on to detach() with the tag.
            --owner->running_;
            owner->finishStep();
          }
          throw;
        }
        if (owner) {
          --owner->running_;
          owner->finishStep();
        }
      }(std::move(task), self),
      tag);
}

QCoro::Task<void> DetailContentModel::settled() {
  QPointer<DetailContentModel> self(this);
  // One finished step may leave others running, or start new ones, so the count is tested again
  // after each. A false result means the model is gone and running_ must not be read.
  while (self && running_ > 0) {
    bool alive = false;
    {
      auto waiting = nextStep();
      alive = co_await std::move(waiting);
    }
    if (!alive) co_return;
  }
}

}  // namespace ombrix

/*
 * Runs the episode menu, the question about earlier episodes, the watched toggles behind them and
 * the notice for a provider's 520 error. EpisodeActionsHost builds a menu or prompt model, signals
 * the view to show it, and suspends until that model reports that it is closed. The Xtream and M3U
 * toggles follow the same path: look up the current mark, collect earlier unwatched episodes, ask
 * if there are some, then write one episode, the whole batch or nothing.
 */
#include "app/details/episode_actions.h"

#include <QPointer>

#include <QCoro/QCoroSignal>

#include "core/details/series_episode_selection.h"
#include "core/details/title_watched_rules.h"
#include "core/sources/xtream/episode_load_error.h"
#include "providers/title_detail_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

const AppLocalizations& text() { return AppLocalizations::instance(); }

constexpr std::chrono::milliseconds kEpisode520Notice{6000};

// Pads to at least two digits: 3 gives "03", 12 gives "12" and 123 stays "123".
QString twoDigits(int64_t n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

EpisodeActionsMenuModel::EpisodeActionsMenuModel(int64_t episodeNumber, QString title, bool watched,
                                                 std::function<void()> download,
                                                 std::function<void()> toggle, bool tv,
                                                 QObject* parent)
    : QObject(parent),
      episodeNumber_(episodeNumber),
      title_(std::move(title)),
      watched_(watched),
      download_(std::move(download)),
      toggle_(std::move(toggle)),
      tv_(tv) {}

QString EpisodeActionsMenuModel::header() const {
  return text().episodeNumberShort(episodeNumber_) + QStringLiteral(" - ") + title_;
}

QString EpisodeActionsMenuModel::watchedLabel() const {
  return watched_ ? text().markAsUnwatched() : text().markAsWatched();
}

// Lets a single choice through: a second tap, or a dismiss caused by the closing itself, finds
// closed_ set and returns. The flag is set before the signal because the waiting
// showEpisodeActions tests it on resuming. The view is told to close before the chosen action
// starts.
void EpisodeActionsMenuModel::finish(const std::function<void()>& then) {
  if (closed_) return;
  closed_ = true;
  emit closeRequested();
  if (then) then();
}

void EpisodeActionsMenuModel::toggleWatched() { finish(toggle_); }
void EpisodeActionsMenuModel::startDownload() { finish(download_); }
// An empty function closes the menu without running an action.
void EpisodeActionsMenuModel::dismiss() { finish({}); }

// The text is fixed at construction; season 1, episode 4 appear in it as "01" and "04".
PreviousEpisodesPromptModel::PreviousEpisodesPromptModel(int64_t season, int64_t episode,
                                                         QObject* parent)
    : QObject(parent),
      body_(text().markPreviousEpisodesWatchedBody(twoDigits(season), twoDigits(episode))) {}

QString PreviousEpisodesPromptModel::title() const { return text().markPreviousEpisodesWatched(); }

void PreviousEpisodesPromptModel::answer(bool markAll) { finish(markAll); }
void PreviousEpisodesPromptModel::dismiss() { finish(std::nullopt); }

// Keeps the first answer: true marks the earlier episodes too, false this episode alone, nullopt
// means dismissed. The result is stored before the signal, since the coroutine waiting on it reads
// result() when it resumes.
void PreviousEpisodesPromptModel::finish(std::optional<bool> result) {
  if (done_) return;
  done_ = true;
  result_ = result;
  emit closeRequested();
}

EpisodeActionsHost::~EpisodeActionsHost() = default;

// Applies from the next menu on, because the value is copied into a menu model when that is built.
void EpisodeActionsHost::setTv(bool tv) {
  if (tv == tv_) return;
  tv_ = tv;
  emit tvChanged();
}

QCoro::Task<void> EpisodeActionsHost::showEpisodeActions(int64_t episodeNumber, bool watched,
                                                         std::function<void()> download,
                                                         std::function<void()> toggle,
                                                         QString title) {
  // Ownership is given up and deletion left to the event loop, so a handler of the old menu that
  // is still running can finish first.
  if (menu_) menu_.release()->deleteLater();
  menu_ = std::make_unique<EpisodeActionsMenuModel>(episodeNumber, std::move(title), watched,
                                                    std::move(download), std::move(toggle), tv_);
  // Another call can replace menu_ while this one is suspended; the guarded pointer then turns
  // null instead of dangling.
  QPointer<EpisodeActionsMenuModel> menu(menu_.get());
  emit menuRequested();
  // The state is tested before waiting, because a view may close the menu while menuRequested is
  // still being emitted. Waiting for a signal that has already passed would not end.
  while (menu && !menu->closed()) {
    co_await qCoro(menu.data(), &EpisodeActionsMenuModel::closeRequested);
  }
}

QCoro::Task<std::optional<bool>> EpisodeActionsHost::askPreviousEpisodes(int64_t season,
                                                                         int64_t episode) {
  if (prompt_) prompt_.release()->deleteLater();
  prompt_ = std::make_unique<PreviousEpisodesPromptModel>(season, episode);
  QPointer<PreviousEpisodesPromptModel> prompt(prompt_.get());
  emit promptRequested();
  while (prompt && !prompt->done()) {
    co_await qCoro(prompt.data(), &PreviousEpisodesPromptModel::closeRequested);
  }
  // A prompt that vanished counts as dismissed, so the toggles below change nothing.
  if (!prompt) co_return std::nullopt;
  co_return prompt->result();
}

namespace {

// Callers that give no mounted callback are treated as still on screen.
bool mounted(const EpisodeToggleServices& s) { return !s.mounted || s.mounted(); }

void reportFailure(const EpisodeToggleServices& s, const QString& message) {
  if (mounted(s) && s.showFailure) s.showFailure(message);
}

// A failed write is shown and goes no further, so the caller sees a normal end. marked is the
// state before the toggle: if it was true, the failed action was the unmarking.
QCoro::Task<void> toggleEpisode(EpisodeToggleServices services, WatchedEpisodeWrites writes,
                                EpisodeDetail episode, bool marked) {
  bool failed = false;
  try {
    auto toggling = writes.toggle(episode.id, episode.seasonNumber, episode.episodeNumber);
    co_await std::move(toggling);
  } catch (...) {
    failed = true;
  }
  if (failed) {
    reportFailure(services,
                  marked ? text().failedToMarkAsUnwatched() : text().failedToMarkAsWatched());
  }
}

}  // namespace

// Works on its own copies of the seasons and the watched set, which have to last while the
// question is open.
QCoro::Task<void> xtreamToggleWithPreviousDialog(EpisodeToggleServices services,
                                                 WatchedEpisodeWrites writes, EpisodeDetail episode,
                                                 std::vector<EpisodeSeason> seasons,
                                                 std::set<std::string> watched) {
  const bool marked =
      watched.contains(watchedEpisodeKey(episode.seasonNumber, episode.episodeNumber));
  // Unmarking needs no question, and nothing comes before season 1, episode 1. Season 2, episode 1
  // does go on, since season 1 may hold unwatched episodes.
  if (marked || (episode.seasonNumber == 1 && episode.episodeNumber == 1)) {
    co_await toggleEpisode(services, writes, episode, marked);
    co_return;
  }
  // The entries are already in batch form, so the chosen episode can simply be appended to them
  // later.
  std::vector<nlohmann::json> earlier =
      earlierUnwatchedXtreamEpisodes(seasons, episode.seasonNumber, episode.episodeNumber, watched);
  // With nothing to ask about, no page to ask on or no way to ask, the tap still toggles the one
  // episode.
  if (earlier.empty() || !mounted(services) || !services.askPrevious) {
    co_await toggleEpisode(services, writes, episode, marked);
    co_return;
  }
  auto asking = services.askPrevious(episode.seasonNumber, episode.episodeNumber);
  const std::optional<bool> answer = co_await std::move(asking);
  // Dismissing the question cancels the whole action, including the mark for the chosen episode.
  if (!answer) co_return;
  if (!*answer) {
    co_await toggleEpisode(services, writes, episode, marked);
    co_return;
  }
  // The chosen episode goes last. With episodes 1 and 2 unwatched and 3 chosen, the batch holds 1,
  // 2 and 3.
  earlier.push_back(watchedBatchItem(episode.id, episode.seasonNumber, episode.episodeNumber));
  bool failed = false;
  try {
    auto sending = writes.markBatch(std::move(earlier));
    co_await std::move(sending);
  } catch (...) {
    failed = true;
  }
  if (failed) reportFailure(services, text().failedToMarkAsWatched());
}

// Takes its marks from one of two places: the watched set, looked up by season and episode, when
// it is given, otherwise the progress map, looked up by episode id. An empty set still counts as
// given, so progress is then ignored.
QCoro::Task<void> m3uToggleWithPreviousDialog(
    EpisodeToggleServices services, std::vector<Channel> episodes, std::string episodeId,
    int64_t episodeNumber, std::optional<std::set<std::string>> watched,
    std::function<QCoro::Task<void>(std::vector<std::string>)> markMany,
    std::map<std::string, BatchProgressEntry> progress, int64_t season,
    std::function<QCoro::Task<void>(std::string)> toggleOne) {
  // An episode without a progress entry counts as not completed. Capturing by reference holds
  // across the awaits, because progress is a parameter kept in the coroutine's frame.
  const auto completed = [&](const std::string& id) {
    const auto it = progress.find(id);
    return it != progress.end() && it->second.isCompleted();
  };
  const bool marked =
      watched ? watched->contains(watchedEpisodeKey(season, episodeNumber)) : completed(episodeId);
  if (marked || (season == 1 && episodeNumber == 1)) {
    co_await toggleOne(episodeId);
    co_return;
  }
  const std::vector<SeriesEpisodeRef> refs = itemEpisodeReferences(episodes);
  // Applies the same rule to each listed episode as was used for the chosen one, with that
  // episode's own season number.
  std::set<std::string> markedIds;
  for (const SeriesEpisodeRef& r : refs) {
    if (watched ? watched->contains(watchedEpisodeKey(r.season, r.episode))
                : completed(r.episodeId)) {
      markedIds.insert(r.episodeId);
    }
  }
  std::vector<std::string> earlier = unwatchedEpisodeIdsBefore(refs, episodeId, markedIds);
  if (earlier.empty() || !mounted(services) || !services.askPrevious) {
    co_await toggleOne(episodeId);
    co_return;
  }
  auto asking = services.askPrevious(season, episodeNumber);
  const std::optional<bool> answer = co_await std::move(asking);
  if (!answer) co_return;
  if (!*answer) {
    co_await toggleOne(episodeId);
    co_return;
  }
  // Added after the question, so earlier.empty() above tells whether there are other episodes to
  // mark.
  earlier.push_back(episodeId);
  bool failed = false;
  try {
    auto sending = markMany(std::move(earlier));
    co_await std::move(sending);
  } catch (...) {
    failed = true;
  }
  if (failed) reportFailure(services, text().failedToMarkAsWatched());
}

// An exception_ptr can be inspected only by rethrowing it. EpisodeLoadError supplies its own text;
// a null pointer or another exception type ends at the general hint.
QString episodeLoadErrorMessage(const std::exception_ptr& error, const AppLocalizations& l10n) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const EpisodeLoadError& e) {
    return e.message(l10n);
  } catch (...) {
  }
  return l10n.syncErrParseHint();
}

namespace {

bool isProvider520(const std::exception_ptr& error) {
  // Rethrowing a null exception_ptr is undefined, and a state without an error passes one in here.
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const EpisodeLoadError& e) {
    return e.kind() == EpisodeLoadErrorKind::provider520;
  } catch (...) {
  }
  return false;
}

}  // namespace

// The caller owns the returned subscription and decides with it how long the notice can appear.
state::ProviderSubscription listenForEpisode520(
    state::ProviderContainer& container, const std::string& episodesChannelId,
    std::function<void(const QString& message, std::chrono::milliseconds duration)> show) {
  using Seasons = state::AsyncValue<std::vector<EpisodeSeason>>;
  return container.listen(episodesProvider(episodesChannelId),
                          [show = std::move(show)](const Seasons* previous, const Seasons& next) {
                            const bool wasFailing = previous && previous->hasError();
                            // Reports the step into failure, not each failed state: a value
                            // followed by a 520 shows the notice, while a 520 that follows another
                            // error stays silent. On a first notification previous may be null,
                            // which counts as not failing.
                            if (wasFailing || !isProvider520(next.error())) return;
                            if (show) show(text().sourceHttp520(), kEpisode520Notice);
                          });
}

}  // namespace ombrix

#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "core/details/episode_strip_rules.h"
#include "models/batch_progress_entry.h"
#include "models/channel.h"
#include "models/episode_season.h"
#include "runtime/state/container.h"

namespace ombrix {

class AppLocalizations;

// The small menu of one episode: "E4 - Title", the watched row ("Mark as
// watched" or, for a marked episode, "Mark as unwatched" in the success
// colour) and, when a download is offered, "Download". Each row closes the
// menu and then runs its action.
//
// Thread affinity: the UI thread.
class EpisodeActionsMenuModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the episode actions")
  Q_PROPERTY(QString header READ header CONSTANT)
  Q_PROPERTY(bool watched READ watched CONSTANT)
  Q_PROPERTY(QString watchedLabel READ watchedLabel CONSTANT)
  Q_PROPERTY(bool hasDownload READ hasDownload CONSTANT)
  Q_PROPERTY(bool tv READ tv CONSTANT)

 public:
  EpisodeActionsMenuModel(int64_t episodeNumber, QString title, bool watched,
                          std::function<void()> download, std::function<void()> toggle, bool tv,
                          QObject* parent = nullptr);

  QString header() const;
  bool watched() const { return watched_; }
  QString watchedLabel() const;
  bool hasDownload() const { return static_cast<bool>(download_); }
  bool tv() const { return tv_; }

  Q_INVOKABLE void toggleWatched();
  Q_INVOKABLE void startDownload();
  // Closed without an action (close button, back, a tap outside).
  Q_INVOKABLE void dismiss();
  bool closed() const { return closed_; }

 signals:
  void closeRequested();

 private:
  void finish(const std::function<void()>& then);

  int64_t episodeNumber_;
  QString title_;
  bool watched_;
  std::function<void()> download_;
  std::function<void()> toggle_;
  bool tv_;
  bool closed_ = false;
};

// "Mark previous episodes as watched?" before S`season`E`episode`: "Only
// this episode" answers no, "Mark all as watched" (focused first) yes;
// any other close gives no answer.
class PreviousEpisodesPromptModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the episode actions")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString body READ body CONSTANT)

 public:
  PreviousEpisodesPromptModel(int64_t season, int64_t episode, QObject* parent = nullptr);
  QString title() const;
  QString body() const { return body_; }
  Q_INVOKABLE void answer(bool markAll);
  Q_INVOKABLE void dismiss();
  const std::optional<bool>& result() const { return result_; }
  bool done() const { return done_; }

 signals:
  void closeRequested();

 private:
  void finish(std::optional<bool> result);
  QString body_;
  std::optional<bool> result_;
  bool done_ = false;
};

// Where the title page shows episode menus and the previous-episodes
// question: the view opens what the request signals hand it and reports
// the close through the model.
//
// Thread affinity: the UI thread.
class EpisodeActionsHost : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(ombrix::EpisodeActionsMenuModel* menu READ menu NOTIFY menuRequested)
  Q_PROPERTY(ombrix::PreviousEpisodesPromptModel* prompt READ prompt NOTIFY promptRequested)
  Q_PROPERTY(bool tv READ tv WRITE setTv NOTIFY tvChanged)

 public:
  explicit EpisodeActionsHost(QObject* parent = nullptr) : QObject(parent) {}
  ~EpisodeActionsHost() override;

  EpisodeActionsMenuModel* menu() const { return menu_.get(); }
  PreviousEpisodesPromptModel* prompt() const { return prompt_.get(); }
  bool tv() const { return tv_; }
  void setTv(bool tv);

  // Shows the menu; completes when it has closed.
  QCoro::Task<void> showEpisodeActions(int64_t episodeNumber, bool watched,
                                       std::function<void()> download, std::function<void()> toggle,
                                       QString title);
  // Asks the question; none when it was closed without an answer.
  QCoro::Task<std::optional<bool>> askPreviousEpisodes(int64_t season, int64_t episode);

 signals:
  void menuRequested();
  void promptRequested();
  void tvChanged();

 private:
  std::unique_ptr<EpisodeActionsMenuModel> menu_;
  std::unique_ptr<PreviousEpisodesPromptModel> prompt_;
  bool tv_ = false;
};

// What the watched toggles of an episode list reach.
struct EpisodeToggleServices {
  // The previous-episodes question (none: dismissed; true: mark all).
  std::function<QCoro::Task<std::optional<bool>>(int64_t season, int64_t episode)> askPrevious;
  // A failure's snack bar (default duration), shown while the list is.
  std::function<void(const QString&)> showFailure;
  // Whether the asking list is still shown.
  std::function<bool()> mounted;
};

// The series' watched-episodes writes (`WatchedEpisodesNotifier`).
struct WatchedEpisodeWrites {
  std::function<QCoro::Task<void>(std::vector<nlohmann::json>)> markBatch;
  std::function<QCoro::Task<void>(std::string episodeId, int64_t season, int64_t episode)> toggle;
};

// Toggles an Xtream episode's mark; marking one with unwatched episodes
// before it (by season and number, S01E01 never asks) offers to mark them
// too, in one batch ending with the episode. Reports its own failures.
QCoro::Task<void> xtreamToggleWithPreviousDialog(EpisodeToggleServices services,
                                                 WatchedEpisodeWrites writes, EpisodeDetail episode,
                                                 std::vector<EpisodeSeason> seasons,
                                                 std::set<std::string> watched);

// The same for a series of episode items (`episodes` in display order):
// "earlier" is the position in that list. A failed mark-many is reported
// here; a failed toggle-one reaches the caller.
QCoro::Task<void> m3uToggleWithPreviousDialog(
    EpisodeToggleServices services, std::vector<Channel> episodes, std::string episodeId,
    int64_t episodeNumber, std::optional<std::set<std::string>> watched,
    std::function<QCoro::Task<void>(std::vector<std::string>)> markMany,
    std::map<std::string, BatchProgressEntry> progress, int64_t season,
    std::function<QCoro::Task<void>(std::string)> toggleOne);

// The text of an episode list's error view: an episode load error's own
// sentence, else the hint that the answer was no playlist.
QString episodeLoadErrorMessage(const std::exception_ptr& error, const AppLocalizations& l10n);

// Watches the seasons of `episodesChannelId` and, when the cell turns from a
// state without error to the provider's own 520 failure, replaces the shown
// snack bar with the 520 notice for 6 s (through `show`). A cell already in
// error, and every other failure, shows nothing. Closing the subscription
// stops it.
[[nodiscard]] state::ProviderSubscription listenForEpisode520(
    state::ProviderContainer& container, const std::string& episodesChannelId,
    std::function<void(const QString& message, std::chrono::milliseconds duration)> show);

}  // namespace ombrix

#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "base/async/clock.h"

namespace ombrix {

class OpenSubtitlesSubStorage;

// One sweep 30 s after `schedule`: sync workspaces of other processes that
// nobody has touched for 6 hours and whose owner lock is free, legacy
// scratch files and folders of the same age, and downloaded subtitles older
// than 90 days. It keeps this process's own workspaces, every workspace
// whose lock another process holds, everything younger than the cutoffs and
// every entry whose name matches no pattern. Lines are printed with the tag
// "[temp_cleanup]"; no failure reaches the user.
//
// Thread affinity: the UI thread (file work runs in the background). Owned
// through a shared pointer: a sweep in progress keeps the service alive.
class TempFileCleanupService : public std::enable_shared_from_this<TempFileCleanupService> {
 public:
  static constexpr std::chrono::milliseconds kInitialDelay{30'000};
  static constexpr std::chrono::hours kSyncScratchMaxAge{6};
  static constexpr std::chrono::hours kSubtitleMaxAge{24 * 90};

  struct Dependencies {
    // The folder of every sync workspace; throws when it cannot be resolved.
    std::function<QCoro::Task<std::string>()> workspaceRoot;
    // Folders that may hold scratch files of earlier versions (none on
    // desktop Linux).
    std::vector<std::string> legacyRoots;
    // The downloaded subtitles, resolved when swept (may throw); none
    // skips their sweep.
    std::function<std::shared_ptr<OpenSubtitlesSubStorage>()> subtitles;
  };

  TempFileCleanupService(Dependencies dependencies, Clock& clock);
  ~TempFileCleanupService();
  TempFileCleanupService(const TempFileCleanupService&) = delete;
  TempFileCleanupService& operator=(const TempFileCleanupService&) = delete;

  // Starts the one-shot timer unless a sweep is pending or running.
  void schedule();
  // Cancels a pending sweep.
  void stop();
  bool running() const { return running_; }

  // Removes what is abandoned directly under the roots (older than 6 hours
  // on the service's clock) and prints the count when it is not 0.
  QCoro::Task<void> sweepSyncFiles(std::vector<std::string> legacyRoots,
                                   std::vector<std::string> workspaceRoots);

  // Whether a name is a legacy scratch file or folder name.
  static bool isLegacyScratchFile(const std::string& name);
  static bool isLegacyScratchDirectory(const std::string& name);

 private:
  QCoro::Task<void> run();
  QCoro::Task<void> sweepSubtitles();

  Dependencies deps_;
  Clock& clock_;
  std::unique_ptr<ClockTimer> timer_;
  bool running_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix

#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "models/announcement_info.h"
#include "runtime/state/state.h"

namespace ombrix {

// The device-wide preference holding the key of the last dismissed
// announcement (not per profile: it holds for every account on the device).
inline constexpr const char* kAnnouncementDismissedKey = "announcement_banner_dismissed_hash";
// Both time-outs of the announcement request.
inline constexpr Millis kAnnouncementTimeout{5000};

// The backend's current announcement, or none. Fetched at first use, then
// only by `refresh` (on return to the foreground and on each change of the
// sign-in status); no timer.
class AnnouncementNotifier : public state::AsyncNotifier<std::optional<AnnouncementInfo>> {
 public:
  QCoro::Task<std::optional<AnnouncementInfo>> build(state::Ref& ref) override;
  // Fetches again while the current value stays shown, then replaces it
  // with the answer (none on any failure, so a failed refresh removes the
  // banner). A result that arrives after the cell was rebuilt or disposed
  // is dropped.
  QCoro::Task<void> refresh();

 private:
  // GET "/announcement" (5 s to send, 5 s to answer); never fails: any
  // failure (network, time-out, status, a body that is not an object, a key
  // of the wrong kind) gives none.
  QCoro::Task<std::optional<AnnouncementInfo>> fetch();

  uint64_t generation_ = 0;
};

extern const state::AsyncNotifierProvider<AnnouncementNotifier> announcementProvider;

// The stored dismissal key, or none.
class DismissedAnnouncementHashNotifier : public state::AsyncNotifier<std::optional<std::string>> {
 public:
  QCoro::Task<std::optional<std::string>> build(state::Ref& ref) override;
  // Stores `key`, waits for the write, then takes it as the value. A failed
  // write reaches the caller and leaves the value as it was.
  QCoro::Task<void> dismiss(std::string key);
};

extern const state::AsyncNotifierProvider<DismissedAnnouncementHashNotifier>
    dismissedAnnouncementHashProvider;

}  // namespace ombrix

#pragma once

#include <memory>

#include "core/opensubtitles/opensubtitles_client.h"
#include "core/opensubtitles/opensubtitles_storage.h"
#include "core/opensubtitles/opensubtitles_sub_storage.h"
#include "core/opensubtitles/os_auth_state.h"
#include "runtime/state/state.h"

namespace ombrix {

// Where the OpenSubtitles API is and the build's API key.
extern const state::Provider<OpenSubtitlesSettings> openSubtitlesSettingsProvider;

// The device's OpenSubtitles credentials over the application's preference
// store and secure storage (TokenStorage's platform services). Throws
// StateError when start-up has not configured them.
std::shared_ptr<OpenSubtitlesStorage> openSubtitlesStorageOverPreferences(state::Ref& ref);
extern const state::Provider<std::shared_ptr<OpenSubtitlesStorage>> openSubtitlesStorageProvider;

// One OpenSubtitles client per container; its HTTP client is closed when the
// cell is disposed, after which calls fail.
std::shared_ptr<OpenSubtitlesClient> makeOpenSubtitlesClient(state::Ref& ref);
extern const state::Provider<std::shared_ptr<OpenSubtitlesClient>> openSubtitlesClientProvider;

// The downloaded subtitle files, in the folder "subtitles" of the
// application documents directory.
std::shared_ptr<OpenSubtitlesSubStorage> openSubtitlesSubStorageInDocuments(state::Ref& ref);
extern const state::Provider<std::shared_ptr<OpenSubtitlesSubStorage>>
    openSubtitlesSubStorageProvider;

// The OpenSubtitles account of the device: restores itself after build()
// (readers see the initial anonymous state first), signs in and out and
// books finished downloads. Failures of the restore and the quota refresh
// are logged under "os"; login's failure reaches the caller.
//
// Thread affinity: the UI thread.
class OpenSubtitlesNotifier : public state::Notifier<OsAuthState> {
 public:
  OsAuthState build(state::Ref& ref) override;

  QCoro::Task<void> refreshQuota();
  QCoro::Task<void> login(std::string username, std::string password);
  QCoro::Task<void> logout();
  QCoro::Task<void> onDownloadCompleted(int64_t remaining, std::optional<DateTime> resetTime);

  // The client read at build; the search sheet uses the same one.
  const std::shared_ptr<OpenSubtitlesClient>& client() const { return client_; }

 private:
  QCoro::Task<void> init();

  std::shared_ptr<OpenSubtitlesClient> client_;
  std::shared_ptr<OpenSubtitlesStorage> storage_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

 public:
  ~OpenSubtitlesNotifier() override { *alive_ = false; }
};

extern const state::NotifierProvider<OpenSubtitlesNotifier> openSubtitlesProvider;

}  // namespace ombrix

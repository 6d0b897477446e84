#include "providers/opensubtitles_cells.h"

#include "core/errors.h"
#include "core/logging/app_logger.h"
#include "core/preferences/token_storage.h"

namespace ombrix {

std::shared_ptr<OpenSubtitlesStorage> openSubtitlesStorageOverPreferences(state::Ref& ref) {
  TokenStorage::Platform platform = TokenStorage::platform();
  if (!platform.store || !platform.secure)
    throw StateError("The preference store is not configured");
  return std::make_shared<OpenSubtitlesStorage>(platform.store, platform.secure, ref.clock());
}

std::shared_ptr<OpenSubtitlesClient> makeOpenSubtitlesClient(state::Ref& ref) {
  std::shared_ptr<OpenSubtitlesStorage> storage = ref.watch(openSubtitlesStorageProvider);
  // The client holds the storage by reference: the deleter keeps it alive.
  auto* client = new OpenSubtitlesClient(ref.watch(openSubtitlesSettingsProvider), *storage,
                                         AppLogger::instance());
  std::shared_ptr<OpenSubtitlesClient> shared(client,
                                              [storage](OpenSubtitlesClient* c) { delete c; });
  ref.onDispose([shared] { shared->dispose(); });
  return shared;
}

}  // namespace ombrix

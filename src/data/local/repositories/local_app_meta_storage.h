#pragma once

#include "core/player/m3u_playback_store.h"
#include "data/local/repositories/local_app_meta_repository.h"

namespace ombrix {

// The app-meta table as the key-value storage of the per-source stores
// (playback options, live formats, identities). Same thread rules as the
// repository, which must outlive it.
class LocalAppMetaStorage final : public AppMetaStorage {
 public:
  explicit LocalAppMetaStorage(LocalAppMetaRepository& repository) : repository_(repository) {}

  QCoro::Task<std::optional<std::string>> get(std::string key) override;
  QCoro::Task<void> put(std::string key, std::string value) override;

 private:
  LocalAppMetaRepository& repository_;
};

}  // namespace ombrix

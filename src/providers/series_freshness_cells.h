#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "runtime/state/state.h"

namespace ombrix {

class BackendClient;

// The new-episode state of the series a profile follows, as the backend
// keeps it.
class SeriesFreshnessRepository {
 public:
  explicit SeriesFreshnessRepository(std::shared_ptr<BackendClient> client)
      : client_(std::move(client)) {}

  // Reports the episodes a title page found for a series (keys
  // "season:episode"); answers whether the backend's state changed. Fails
  // with the backend's error.
  QCoro::Task<bool> catchUpOnDetail(std::string profileId, int64_t tmdbId,
                                    std::vector<std::string> episodeKeys);

 private:
  std::shared_ptr<BackendClient> client_;
};

extern const state::Provider<std::shared_ptr<SeriesFreshnessRepository>>
    seriesFreshnessRepositoryProvider;

}  // namespace ombrix

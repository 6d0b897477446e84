/*
 * Fetches a title's community summary for the current profile and exposes it as an auto-disposing
 * provider family keyed by title.
 */
#include "providers/ombrix_point_cells.h"

#include <memory>

#include "core/api/backend_client.h"
#include "core/ratings/ombrix_point_routes.h"
#include "providers/api_cells.h"
#include "providers/profile_cells.h"

namespace ombrix {

const state::Family<state::FutureProvider<nlohmann::json>, OmbrixPointKey>
    ombrixPointSummaryProvider = state::FutureProvider<nlohmann::json>::family<OmbrixPointKey>(
        [](state::Ref& ref, OmbrixPointKey key) {
          return loadOmbrixPointSummary(ref, std::move(key));
        },
        state::autoDispose().named("ombrixPointSummaryProvider"));

QCoro::Task<nlohmann::json> loadOmbrixPointSummary(state::Ref& ref, OmbrixPointKey key) {
  Profile profile;
  {
    auto reading = ref.watch(currentProfileProvider.future());
    profile = co_await std::move(reading);
  }
  // Read, not watched: a replaced client does not trigger a new request. The local pointer shares
  // ownership while the request, which was given a plain reference, is pending.
  std::shared_ptr<BackendClient> client = ref.read(backendClientProvider);
  OmbrixPointRoutes routes(*client, profile.id);
  auto asking = routes.summary(std::move(key));
  co_return co_await std::move(asking);
}

}  // namespace ombrix

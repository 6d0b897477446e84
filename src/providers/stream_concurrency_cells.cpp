#include "providers/stream_concurrency_cells.h"

#include "providers/api_cells.h"

namespace ombrix {

std::shared_ptr<StreamConcurrencyService> makeStreamConcurrencyService(state::Ref& ref) {
  std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
  StreamConcurrencyDependencies deps;
  deps.post = [client](std::string path, nlohmann::json body) {
    return client->post(std::move(path), std::move(body));
  };
  deps.del = [client](std::string path, nlohmann::json body) {
    return client->del(std::move(path), std::move(body));
  };
  deps.clock = &ref.clock();
  auto service = StreamConcurrencyService::create(deps);
  ref.onDispose([service] { service->dispose(); });
  return service;
}

}  // namespace ombrix

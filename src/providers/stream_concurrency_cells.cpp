#include "providers/stream_concurrency_cells.h"

#include <QDebug>

#include "base/logging/log_categories.h"
#include "core/sources/source_share_access.h"
#include "providers/api_cells.h"
#include "providers/recording_cells.h"

namespace ombrix {

const state::Provider<std::shared_ptr<StreamConcurrencyService>> streamConcurrencyProvider(
    [](state::Ref& ref) { return makeStreamConcurrencyService(ref); },
    state::ProviderOptions{}.named("streamConcurrencyProvider"));

namespace {

QCoro::Task<std::vector<StreamRecordingJob>> localRecordingJobs(
    std::shared_ptr<RecordingBridge> bridge) {
  std::vector<StreamRecordingJob> out;
  auto jobsTask = bridge->jobs();
  const std::vector<RecordingJob> jobs = co_await std::move(jobsTask);
  out.reserve(jobs.size());
  for (const auto& job : jobs) out.push_back({job.sourceId(), job.status()});
  co_return out;
}

}  // namespace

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
  deps.localRecordings = [bridge = ref.watch(recordingBridgeProvider)] {
    return localRecordingJobs(bridge);
  };
  deps.canUseSource = [](const std::string& sourceId) {
    return SourceShareAccess::instance().canUse(sourceId);
  };
  deps.updateShareLease = [](const std::string& sourceId, const nlohmann::json& lease) {
    try {
      SourceShareAccess::instance().updateLease(sourceId, SourceShareLease::fromJson(lease));
    } catch (const std::exception& e) {
      // The lease held stays; the next beat brings another.
      qCDebug(lcPlayer).noquote() << "[stream-slot] share lease skipped:" << e.what();
    }
  };
  auto service = StreamConcurrencyService::create(deps);
  ref.onDispose([service] { service->dispose(); });
  return service;
}

}  // namespace ombrix

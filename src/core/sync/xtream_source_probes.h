#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QCoro/QCoroTask>

#include "base/async/shared_completion.h"
#include "core/sync/sync_context.h"

namespace ombrix {

class ParsedCatalogueWriter;
class SyncSourceInputs;

// Per-source probes of an Xtream panel: the live output formats it allows
// (stored with the source's HLS flag) and its catch-up URL mode (stored on the
// backend).
//
// Thread affinity: the UI thread.
class XtreamSourceProbes {
 public:
  using CredentialsLoader = std::function<QCoro::Task<XtreamCreds>()>;

  XtreamSourceProbes(SyncContext& context, SyncSourceInputs& inputs, ParsedCatalogueWriter& writer);

  // One refresh per source at a time: a second call waits for the running
  // one. Prints its failure and ends.
  QCoro::Task<void> refreshLiveFormats(std::string sourceId, std::string profileId);
  QCoro::Task<void> refreshLiveFormats(std::string sourceId, CredentialsLoader loader);
  // Whether a mode was detected and stored; throws the failures of its requests.
  QCoro::Task<bool> detectCatchupModeForSource(std::string profileId, std::string sourceId);

 private:
  void debug(const std::string& line) const;

  SyncContext& context_;
  SyncSourceInputs& inputs_;
  ParsedCatalogueWriter& writer_;
  http::HttpClient& backend_;
  AppDatabase& db_;
  LocalSourceSyncStateRepository& syncStates_;
  AppMetaTableStorage* appMeta_;
  Clock* clock_;
  XtreamClientFactory& xtreamClientFactory_;
  std::map<std::string, std::shared_ptr<SharedCompletion>> liveFormatRefreshes_;
};

}  // namespace ombrix

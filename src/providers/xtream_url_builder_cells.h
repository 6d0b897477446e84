#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QCoro/QCoroTask>

#include "core/sources/xtream/xtream_url_builder.h"
#include "runtime/state/state.h"

namespace ombrix {

// What the URL builder reads from the local database: the app-meta rows and
// the supports_hls flag of a source's sync state, over the database cells.
// `credentials` replaces the backend's credential answers (tests).
struct XtreamUrlBuilderStores {
  std::shared_ptr<XtreamCredentialsProvider> credentials;
  std::shared_ptr<AppMetaStorage> appMeta;
  std::function<QCoro::Task<bool>(std::string sourceId)> supportsHls;
};
XtreamUrlBuilderStores xtreamUrlBuilderStoresFromDatabase(state::Ref& ref);
extern const state::Provider<XtreamUrlBuilderStores> xtreamUrlBuilderStoresProvider;

// One builder with empty caches per backend client and set of stores: a new
// builder replaces the old one whenever either is rebuilt. The live format preference comes
// from TokenStorage.
std::shared_ptr<XtreamUrlBuilder> makeXtreamUrlBuilder(state::Ref& ref);
extern const state::Provider<std::shared_ptr<XtreamUrlBuilder>> xtreamUrlBuilderProvider;

// The playback URL of a catalogue row through the container's builder.
QCoro::Task<std::optional<std::string>> resolvePlaybackUrl(LocalChannel row, std::string profileId,
                                                           state::ProviderContainer& container);

}  // namespace ombrix

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "data/local/stores/app_meta_storage.h"
#include "runtime/state/value_stream.h"

namespace ombrix {

class LocalAppMetaRepository;

// Live output formats a panel serves, each "m3u8" or "ts", in the panel's order.
using XtreamFormatSet = std::vector<std::string>;

// The live output formats of each Xtream source, one app-meta row per source
// ("cache:xtream-live-formats:<source id>", formats joined by ",").
class XtreamLiveFormats {
 public:
  // `storage` must outlive this object.
  explicit XtreamLiveFormats(AppMetaStorage& storage) : storage_(storage) {}

  static std::string cacheKey(std::string_view sourceId);
  // From "allowed_output_formats": none unless a list of texts; else the
  // trimmed, lower-cased "m3u8"/"ts" items.
  static std::optional<XtreamFormatSet> fromProvider(const nlohmann::json& allowedOutputFormats);
  // The extension of a live stream URL: "m3u8" or "ts".
  static std::string select(const std::optional<XtreamFormatSet>& formats,
                            const std::optional<std::string>& preferred, bool supportsHls);

  // The union of the stored formats of `sourceIds` (sorted, so "m3u8" comes
  // before "ts"), at once and after every change of the app-meta table; one
  // empty set for no ids. `appMeta` must outlive every subscription.
  static state::ValueStream<XtreamFormatSet> watchAvailable(
      LocalAppMetaRepository& appMeta, const std::vector<std::string>& sourceIds);
  // The union of stored rows (each formats joined by ","), empty items dropped.
  static XtreamFormatSet unionOfRows(const std::vector<std::string>& rows);

  QCoro::Task<void> save(std::string sourceId, XtreamFormatSet formats);
  QCoro::Task<std::optional<XtreamFormatSet>> forSource(std::string sourceId);

 private:
  AppMetaStorage& storage_;
};

}  // namespace ombrix

#include "core/stremio/stremio_catalog_items.h"

#include <cmath>
#include <memory>
#include <regex>

#include <QUrl>
#include <nlohmann/json.hpp>

#include "base/text/uri_text.h"
#include "models/stremio_live_ids.h"

namespace ombrix {

namespace {

nlohmann::json optionalText(const std::optional<std::string>& text) {
  return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

// The first display order of the add-on live categories, after every IPTV one.
constexpr int64_t kStremioLiveFirstDisplayOrder = 1'000'000;

}  // namespace

std::string stremioCatalogItemId(const StremioMetaPreview& item, const std::string& addonId) {
  if (item.tmdbId && *item.tmdbId >= 1) return "tmdb:" + std::to_string(*item.tmdbId);
  if (const std::optional<std::string> imdb = item.imdbId()) return "imdb:" + *imdb;
  return "stremio:" + addonId + ":" + item.id;
}

std::optional<double> stremioItemRating(const std::optional<std::string>& imdbRating) {
  if (!imdbRating) return std::nullopt;
  const std::string_view text = trimAscii(*imdbRating);
  if (text.empty()) return std::nullopt;
  try {
    size_t used = 0;
    const double value = std::stod(std::string(text), &used);
    if (used != text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<int64_t> stremioItemYear(const std::optional<std::string>& releaseInfo) {
  if (!releaseInfo) return std::nullopt;
  const std::optional<long long> year = parseInteger(*releaseInfo);
  if (!year) return std::nullopt;
  return static_cast<int64_t>(*year);
}

Channel stremioPreviewToChannel(const StremioMetaPreview& item, const std::string& addonId,
                                const std::string& type) {
  Channel c{.id = stremioCatalogItemId(item, addonId),
            .sourceId = "",
            .name = item.name,
            .streamUrl = "",
            .type = type,
            .createdAt = DateTime::fromMillisecondsSinceEpoch(0)};
  c.tmdbTitle.base = item.name;
  c.tmdbPosterUrl.base = item.poster;
  c.tmdbRating = stremioItemRating(item.imdbRating);
  c.tmdbYear = stremioItemYear(item.releaseInfo);
  c.tmdbId = item.tmdbId;
  c.qualityVariantCount = 1;
  c.useRawLiveName = false;
  c.isFromServerJson = true;
  return c;
}

std::string stremioCatalogCacheText(const std::vector<StremioMetaPreview>& items) {
  nlohmann::json metas = nlohmann::json::array();
  for (const StremioMetaPreview& item : items) {
    metas.push_back({
        {"id", item.id},
        {"type", item.type},
        {"name", item.name},
        {"poster", optionalText(item.poster)},
        {"background", optionalText(item.background)},
        {"logo", optionalText(item.logo)},
        {"posterShape", optionalText(item.posterShape)},
        {"description", optionalText(item.description)},
        {"releaseInfo", optionalText(item.releaseInfo)},
        {"imdbRating", optionalText(item.imdbRating)},
        {"genres", item.genres ? nlohmann::json(*item.genres) : nlohmann::json(nullptr)},
        {"_tmdbId", item.tmdbId ? nlohmann::json(*item.tmdbId) : nlohmann::json(nullptr)},
    });
  }
  return nlohmann::json{{"metas", std::move(metas)}}.dump();
}

Channel stremioLiveChannel(const StremioMetaPreview& item, const StremioCatalogRail& rail) {
  Channel c{.id = item.id,
            .sourceId = stremioLiveSourceId(rail.addonId),
            .name = item.name,
            .streamUrl = "",
            .type = "live",
            .createdAt = DateTime::fromMillisecondsSinceEpoch(0)};
  c.logoUrl = item.logo ? item.logo : item.poster;
  c.coverUrl = item.poster ? item.poster : item.logo;
  c.groupTitle = rail.title;
  c.tvgId = item.id;
  c.qualityVariantCount = 1;
  c.useRawLiveName = false;
  c.isFromServerJson = true;
  return c;
}

std::vector<CategoryWithChannels> stremioLiveCategoriesFromRails(
    const std::vector<StremioCatalogRail>& rails) {
  std::vector<CategoryWithChannels> categories;
  int64_t displayOrder = kStremioLiveFirstDisplayOrder;
  for (const StremioCatalogRail& rail : rails) {
    std::vector<ChannelRef> channels;
    for (const StremioMetaPreview& item : rail.previews) {
      if (item.id.empty()) continue;
      channels.push_back(std::make_shared<const Channel>(stremioLiveChannel(item, rail)));
    }
    if (channels.empty()) continue;
    CategoryWithChannels category;
    category.id = stremioLiveSourceId(rail.addonId) + ":" + rail.type + ":" + rail.catalogId;
    category.name = rail.title;
    category.type = "live";
    category.displayOrder = displayOrder++;
    category.channelCount = static_cast<int64_t>(channels.size());
    category.channels = std::move(channels);
    categories.push_back(std::move(category));
  }
  return categories;
}

std::string stremioLiveCatalogueSignature(const std::vector<CategoryWithChannels>& categories) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const CategoryWithChannels& category : categories) {
    nlohmann::ordered_json channels = nlohmann::ordered_json::array();
    for (const ChannelRef& channel : category.channels)
      channels.push_back(channel->toRouteSnapshot());
    list.push_back({{"id", category.id},
                    {"name", category.name},
                    {"type", category.type},
                    {"displayOrder", category.displayOrder},
                    {"totalCount", category.channelCount.value_or(0)},
                    {"channels", std::move(channels)}});
  }
  return list.dump();
}

std::string stremioConfigureUrl(const std::string& transportUrl) {
  QUrl url(QString::fromStdString(transportUrl), QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty()) return {};
  static const std::regex kManifestTail("/manifest\\.json/?$|/$");
  const std::string path = url.path(QUrl::FullyEncoded).toStdString();
  std::smatch match;
  std::string trimmed = path;
  if (std::regex_search(path, match, kManifestTail)) {
    trimmed = path.substr(0, static_cast<size_t>(match.position(0)));
  }
  url.setPath(QString::fromStdString(trimmed + "/configure"), QUrl::TolerantMode);
  return url.toString(QUrl::FullyEncoded).toStdString();
}

}  // namespace ombrix

#include "models/channel.h"
#include "models/json_fields.h"

namespace ombrix {

namespace {

using Snapshot = nlohmann::ordered_json;

template <class T>
Snapshot valueOrNull(const std::optional<T>& value) {
  return value ? Snapshot(*value) : Snapshot(nullptr);
}

Snapshot _programRouteSnapshot(const EpgProgram& p) {
  Snapshot s = Snapshot::object();
  s["id"] = p.id;
  s["tvg_id"] = p.tvgId;
  s["title"] = p.title;
  s["description"] = valueOrNull(p.description);
  s["start_time"] = p.startTime.toIso8601String();
  s["end_time"] = p.endTime.toIso8601String();
  s["category"] = valueOrNull(p.category);
  s["icon_url"] = valueOrNull(p.iconUrl);
  s["catchup_id"] = valueOrNull(p.catchupId);
  if (p.starRating) s["star_rating"] = *p.starRating;
  if (p.isPremiere) s["is_premiere"] = *p.isPremiere;
  s["source_id"] = p.sourceId;
  s["created_at"] = p.createdAt.toIso8601String();
  return s;
}

Snapshot programList(const std::vector<EpgProgram>& programs) {
  Snapshot list = Snapshot::array();
  for (const auto& p : programs) list.push_back(_programRouteSnapshot(p));
  return list;
}

Snapshot _epgRouteSnapshot(const std::optional<ChannelEpg>& epg) {
  if (!epg) return nullptr;
  Snapshot s = Snapshot::object();
  s["current_program"] =
      epg->currentProgram ? _programRouteSnapshot(*epg->currentProgram) : Snapshot(nullptr);
  s["past_programs"] = programList(epg->pastPrograms);
  s["future_programs"] = programList(epg->futurePrograms);
  return s;
}

// "<key>", "<key>Fr", "<key>Es" and "<key>Tr", in that order.
void putLocalizedText(Snapshot& s, const std::string& key, const LocalizedText& text) {
  s[key] = valueOrNull(text.base);
  s[key + "Fr"] = valueOrNull(text.fr);
  s[key + "Es"] = valueOrNull(text.es);
  s[key + "Tr"] = valueOrNull(text.tr);
}

template <class Json>
LocalizedText snapshotLocalizedText(const JsonFields<Json>& f, const std::string& key) {
  return {.base = f.optString(key.c_str()),
          .fr = f.optString((key + "Fr").c_str()),
          .es = f.optString((key + "Es").c_str()),
          .tr = f.optString((key + "Tr").c_str())};
}

template <class Json>
Channel channelFromRouteSnapshot(const Json& snapshot) {
  const JsonFields<Json> f(snapshot, "channel snapshot");
  Channel c;
  c.id = f.requiredString("id");
  c.sourceId = f.requiredString("sourceId");
  c.sourceLocalRef = f.optString("sourceLocalRef");
  c.name = f.requiredString("name");
  c.streamUrl = f.requiredString("streamUrl");
  c.logoUrl = f.optString("logoUrl");
  c.groupTitle = f.optString("groupTitle");
  c.type = f.requiredString("type");
  c.tvgId = f.optString("tvgId");
  c.tmdbId = f.optInt("tmdbId");
  c.tmdbTitle = snapshotLocalizedText(f, "tmdbTitle");
  c.tmdbPosterUrl = snapshotLocalizedText(f, "tmdbPosterUrl");
  c.tmdbBackdropUrl = snapshotLocalizedText(f, "tmdbBackdropUrl");
  c.tmdbLogoUrl = snapshotLocalizedText(f, "tmdbLogoUrl");
  c.tmdbOverview = snapshotLocalizedText(f, "tmdbOverview");
  c.tmdbRating = f.optNumber("tmdbRating");
  c.tmdbSortTitle = f.optString("tmdbSortTitle");
  c.tmdbSortRating = f.optNumber("tmdbSortRating");
  c.tmdbPopularity = f.optNumber("tmdbPopularity");
  c.tmdbVoteCount = f.optInt("tmdbVoteCount");
  c.tmdbReleaseDate = f.optString("tmdbReleaseDate");
  c.tmdbGenres = f.optIntList("tmdbGenres");
  c.tmdbYear = f.optInt("tmdbYear");
  c.tmdbCertification = f.optString("tmdbCertification");
  c.tmdbCertificationAge = f.optInt("tmdbCertificationAge");
  c.tmdbIsKidsSafe = f.optBool("tmdbIsKidsSafe");
  c.tmdbMatchedAt = f.optString("tmdbMatchedAt");
  c.seriesName = f.optString("seriesName");
  c.seasonNumber = f.optInt("seasonNumber");
  c.episodeNumber = f.optInt("episodeNumber");
  c.releaseDate = f.optString("releaseDate");
  c.runtime = f.optString("runtime");
  c.createdAt = f.requiredDateTime("createdAt");
  c.xtreamId = f.optInt("xtreamId");
  c.containerExtension = f.optString("containerExtension");
  c.coverUrl = f.optString("coverUrl");
  c.plot = f.optString("plot");
  c.ratingValue = f.optString("ratingValue");
  c.quality = f.optString("quality");
  c.tmdbRuntime = f.optInt("tmdbRuntime");
  c.tvArchive = f.optBool("tvArchive").value_or(false);
  c.tvArchiveDuration = f.optInt("tvArchiveDuration").value_or(0);
  c.catchupUrlTemplate = f.optString("catchupUrlTemplate");
  c.catchupCorrectionSeconds = f.optInt("catchupCorrectionSeconds").value_or(0);
  c.streamHeaders = f.stringMap("streamHeaders");
  if (const Json* epg = f.find("epg"); epg != nullptr && epg->is_object()) {
    c.epg = ChannelEpg::fromJson(*epg);
  }
  c.liveGroupKey = f.optString("liveGroupKey");
  c.userRename = f.optString("userRename");
  c.qualityVariantCount = f.optInt("qualityVariantCount").value_or(1);
  c.useRawLiveName = f.optBool("useRawLiveName").value_or(false);
  c.isFromServerJson = f.optBool("_isFromServerJson").value_or(false);
  c.favoritePosition = f.optInt("favoritePosition");
  c.virtualFavoriteId = f.optString("virtualFavoriteId");
  return c;
}

}  // namespace

nlohmann::ordered_json Channel::toRouteSnapshot() const {
  Snapshot s = Snapshot::object();
  s["id"] = id;
  s["sourceId"] = sourceId;
  s["sourceLocalRef"] = valueOrNull(sourceLocalRef);
  s["name"] = name;
  s["streamUrl"] = streamUrl;
  s["logoUrl"] = valueOrNull(logoUrl);
  s["groupTitle"] = valueOrNull(groupTitle);
  s["type"] = type;
  s["tvgId"] = valueOrNull(tvgId);
  s["tmdbId"] = valueOrNull(tmdbId);
  putLocalizedText(s, "tmdbTitle", tmdbTitle);
  putLocalizedText(s, "tmdbPosterUrl", tmdbPosterUrl);
  putLocalizedText(s, "tmdbBackdropUrl", tmdbBackdropUrl);
  putLocalizedText(s, "tmdbLogoUrl", tmdbLogoUrl);
  putLocalizedText(s, "tmdbOverview", tmdbOverview);
  s["tmdbRating"] = valueOrNull(tmdbRating);
  s["tmdbSortTitle"] = valueOrNull(tmdbSortTitle);
  s["tmdbSortRating"] = valueOrNull(tmdbSortRating);
  s["tmdbPopularity"] = valueOrNull(tmdbPopularity);
  s["tmdbVoteCount"] = valueOrNull(tmdbVoteCount);
  s["tmdbReleaseDate"] = valueOrNull(tmdbReleaseDate);
  s["tmdbGenres"] = valueOrNull(tmdbGenres);
  s["tmdbYear"] = valueOrNull(tmdbYear);
  s["tmdbCertification"] = valueOrNull(tmdbCertification);
  s["tmdbCertificationAge"] = valueOrNull(tmdbCertificationAge);
  s["tmdbIsKidsSafe"] = valueOrNull(tmdbIsKidsSafe);
  s["tmdbMatchedAt"] = valueOrNull(tmdbMatchedAt);
  s["seriesName"] = valueOrNull(seriesName);
  s["seasonNumber"] = valueOrNull(seasonNumber);
  s["episodeNumber"] = valueOrNull(episodeNumber);
  s["releaseDate"] = valueOrNull(releaseDate);
  s["runtime"] = valueOrNull(runtime);
  s["createdAt"] = createdAt.toIso8601String();
  s["xtreamId"] = valueOrNull(xtreamId);
  s["containerExtension"] = valueOrNull(containerExtension);
  s["coverUrl"] = valueOrNull(coverUrl);
  s["plot"] = valueOrNull(plot);
  s["ratingValue"] = valueOrNull(ratingValue);
  s["quality"] = valueOrNull(quality);
  s["tmdbRuntime"] = valueOrNull(tmdbRuntime);
  s["tvArchive"] = tvArchive;
  s["tvArchiveDuration"] = tvArchiveDuration;
  s["catchupUrlTemplate"] = valueOrNull(catchupUrlTemplate);
  s["catchupCorrectionSeconds"] = catchupCorrectionSeconds;
  s["streamHeaders"] = streamHeaders;
  s["epg"] = _epgRouteSnapshot(epg);
  s["liveGroupKey"] = valueOrNull(liveGroupKey);
  s["userRename"] = valueOrNull(userRename);
  s["qualityVariantCount"] = qualityVariantCount;
  if (useRawLiveName) s["useRawLiveName"] = true;
  s["_isFromServerJson"] = isFromServerJson;
  s["favoritePosition"] = valueOrNull(favoritePosition);
  s["virtualFavoriteId"] = valueOrNull(virtualFavoriteId);
  return s;
}

Channel Channel::fromRouteSnapshot(const nlohmann::ordered_json& snapshot) {
  return channelFromRouteSnapshot(snapshot);
}

Channel Channel::fromRouteSnapshot(const nlohmann::json& snapshot) {
  return channelFromRouteSnapshot(snapshot);
}

}  // namespace ombrix

/*
 * Derives what an add-on title's detail page shows and does from plain inputs, without requests or
 * stored state. stremioDetailMetaOf reads the metadata answer leniently, so a malformed field
 * drops out instead of failing the page, and stremioVideoRoute turns the id of a resulting video
 * row into a target. For streams, stremioStreamChipKind sorts by address and the chip label builds
 * on that choice. The channel id that names the title is also the key by which
 * stremioDownloadAction finds its download.
 */
#include "core/stremio/stremio_detail_rules.h"

#include <QString>
#include <QUrl>

#include "base/text/path_segment.h"
#include "core/details/detail_playback.h"
#include "core/downloads/stremio_download.h"
#include "models/quality_variant.h"
#include "models/stremio_catalog.h"

namespace ombrix {

namespace {

using nlohmann::json;

// A null, a number or any other type than a string counts as absent, so callers need no type
// checks and get() cannot throw here.
std::optional<std::string> textAt(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool nonEmpty(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

std::string stremioDetailChannelId(const std::string& id,
                                   const std::optional<std::string>& addonId) {
  // The IMDb form comes first, so a title with such an id has the same channel id whichever add-on
  // it was opened from.
  if (const std::optional<std::string> imdb = extractStremioImdbId(id)) return "imdb:" + *imdb;
  // An empty add-on id counts as none, which avoids an id of the form "stremio::<id>".
  if (addonId && !addonId->empty()) return "stremio:" + *addonId + ":" + id;
  return "stremio:" + id;
}

StremioDetailMeta stremioDetailMetaOf(const json& value, const std::string& id) {
  // Stands in for an answer that is not an object: the title is then the page's id and everything
  // else is empty. It is static so that the pointer to it stays valid; the pointer also avoids
  // copying the answer.
  static const json kEmpty = json::object();
  const json* meta = &kEmpty;
  if (value.is_object()) {
    const auto inner = value.find("meta");
    // A "meta" that is null or not an object is ignored and the fields are read from the answer
    // itself.
    meta = inner != value.end() && inner->is_object() ? &*inner : &value;
  }
  StremioDetailMeta out;
  out.title = textAt(*meta, "name").value_or(id);
  out.poster = textAt(*meta, "poster");
  if (!nonEmpty(out.poster)) out.poster.reset();
  out.description = textAt(*meta, "description");
  if (!nonEmpty(out.description)) out.description.reset();
  const std::optional<std::string> release = textAt(*meta, "releaseInfo");
  const std::optional<std::string> rating = textAt(*meta, "imdbRating");
  if (nonEmpty(release)) out.factsLine = *release;
  if (nonEmpty(rating)) {
    // The separator is added only after a release text: "2019" and "7.5" give "2019 · IMDb 7.5", a
    // rating alone gives "IMDb 7.5".
    if (!out.factsLine.empty()) out.factsLine += " \u00b7 ";
    out.factsLine += "IMDb " + *rating;
  }
  if (const auto genres = meta->find("genres"); genres != meta->end() && genres->is_array()) {
    for (const json& genre : *genres) {
      if (genre.is_string() && !genre.get<std::string>().empty())
        out.genres.push_back(genre.get<std::string>());
    }
  }
  if (const auto videos = meta->find("videos"); videos != meta->end() && videos->is_array()) {
    for (const json& video : *videos) {
      if (!video.is_object()) continue;
      StremioDetailVideo row;
      // A video without an id keeps its row, but stremioVideoRoute gives no target for the empty
      // id. The id is set before the title, which falls back to it.
      row.id = textAt(video, "id").value_or("");
      row.title = textAt(video, "title").value_or(row.id);
      row.overview = textAt(video, "overview");
      if (!nonEmpty(row.overview)) row.overview.reset();
      row.thumbnail = textAt(video, "thumbnail");
      if (!nonEmpty(row.thumbnail)) row.thumbnail.reset();
      out.videos.push_back(std::move(row));
    }
  }
  return out;
}

std::optional<std::string> stremioVideoRoute(const std::string& videoId, const std::string& type) {
  if (videoId.empty()) return std::nullopt;
  const std::string typeSegment = encodePathSegment(type);
  // Only the start and the length are tested, so an episode id such as "tt123:1:2" also takes the
  // IMDb route and is passed on whole. A bare "tt" takes the other route.
  if (videoId.starts_with("tt") && videoId.size() >= 3) {
    return "/detail/imdb/" + typeSegment + "/" + encodePathSegment(videoId);
  }
  return "/stremio-detail/" + typeSegment + "/" + encodePathSegment(videoId);
}

bool isPlayableAddonStreamUrl(const std::string& url) {
  const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
  // The host test turns away addresses such as "magnet:?..." that parse but name no server. An
  // empty text is not a valid QUrl and gives false as well.
  if (!parsed.isValid() || parsed.host().isEmpty()) return false;
  const QString scheme = parsed.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
         scheme == QLatin1String("rtmp") || scheme == QLatin1String("rtsp");
}

StremioStreamChipKind stremioStreamChipKind(const StremioStream& stream) {
  // The empty address has to be tested first; isPlayableAddonStreamUrl is false for it, so it
  // would otherwise count as unsupported.
  if (stream.url.empty()) return StremioStreamChipKind::debrid;
  return isPlayableAddonStreamUrl(stream.url) ? StremioStreamChipKind::playable
                                              : StremioStreamChipKind::unsupported;
}

std::string stremioStreamChipLabel(const StremioStreamEntry& entry, const std::string& debridText) {
  const StremioStream& s = entry.stream;
  // Empty texts are passed over like absent ones. A stream "1080p" of add-on "A" reads "1080p ·
  // A"; one with neither name nor title reads "A · A".
  const std::string name =
      nonEmpty(s.name) ? *s.name : (nonEmpty(s.title) ? *s.title : entry.addonName);
  // Only a stream without an address gets the debrid text; an unsupported one keeps the add-on's
  // name.
  const bool debrid = stremioStreamChipKind(s) == StremioStreamChipKind::debrid;
  return name + " \u00b7 " + (debrid ? debridText : entry.addonName);
}

PlaybackRequest stremioDetailPlaybackRequest(const StremioStreamEntry& entry,
                                             const std::string& title,
                                             const std::string& channelId) {
  // Title and channel id are those of the page, so they are the same whichever stream is chosen.
  return buildAddonStreamRequest(QualityVariant::fromStremio(entry),
                                 AddonPlayArgs{.channelId = channelId, .title = title});
}

Channel stremioDetailChannel(const std::string& channelId, const std::string& title,
                             const std::string& url, const std::string& type, DateTime now) {
  // The caller supplies the time, so the result depends on the arguments alone.
  Channel c{.id = channelId,
            .sourceId = "",
            .name = title,
            .streamUrl = url,
            .type = type,
            .createdAt = now};
  c.tvArchive = false;
  c.tvArchiveDuration = 0;
  c.catchupCorrectionSeconds = 0;
  c.qualityVariantCount = 1;
  c.useRawLiveName = false;
  c.isFromServerJson = false;
  return c;
}

std::vector<StremioStreamEntry> stremioDownloadableStreams(
    const std::string& type, const std::vector<StremioStreamEntry>& entries) {
  std::vector<StremioStreamEntry> out;
  // The type is compared exactly, letter case included.
  if (type != "movie") return out;
  for (const StremioStreamEntry& entry : entries) {
    // The entries are copied, so the result does not depend on the input list staying alive.
    if (canDownloadStremioStream(entry.stream)) out.push_back(entry);
  }
  return out;
}

StremioDownloadAction stremioDownloadAction(bool hasDownloadableStreams,
                                            const std::vector<DownloadItem>& downloads,
                                            const std::string& channelId) {
  if (!hasDownloadableStreams) return StremioDownloadAction::none;
  for (const DownloadItem& item : downloads) {
    if (item.channelId != channelId) continue;
    // The first download with this channel id decides and later ones are not looked at: a failed
    // one followed by a completed one gives download. The order of the list therefore matters.
    // There is no default case, so a status not named here would let the loop go on to the next
    // download.
    switch (item.status) {
      case DownloadStatus::completed:
        return StremioDownloadAction::completed;
      case DownloadStatus::pending:
      case DownloadStatus::downloading:
        return StremioDownloadAction::cancel;
      case DownloadStatus::failed:
        return StremioDownloadAction::download;
    }
  }
  // Reached when no download of this title settled the matter, for example with an empty list.
  return StremioDownloadAction::download;
}

}  // namespace ombrix

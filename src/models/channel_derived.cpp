/*
 * Works out what screens show for an item: its titles, images, labels, routes and guide state. The
 * values are computed from the item's fields on each call and nothing is written back to it. Texts
 * and images try the variant of the asked language first and then walk a chain of fallbacks, while
 * live titles take their own path through the channel-name rules in force. The media labels come
 * from searching the item's texts for known words, so the order of the label tables decides which
 * label appears.
 */
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>

#include "base/async/clock.h"
#include "base/text/ecma_regex.h"
#include "base/text/path_segment.h"
#include "base/text/uri_text.h"
#include "models/channel.h"
#include "models/rules/live_channel_name_rules.h"
#include "models/tmdb_genres.h"

namespace ombrix {

namespace {

using OptText = std::optional<std::string>;

bool isNonEmpty(const OptText& text) { return text && !text->empty(); }

// The language variant when it is set and not empty, else the first set value of the chain.
OptText localized(std::string_view languageCode, const LocalizedText& text,
                  std::initializer_list<const OptText*> chain) {
  // An empty variant counts as missing, and a language without variants gives a null pointer, so
  // both go on to the chain.
  if (const OptText* variant = text.variant(languageCode);
      variant != nullptr && isNonEmpty(*variant)) {
    return *variant;
  }
  // Being set is enough here, even when empty: a base of "" ends the walk and is returned. A
  // caller that wants blanks skipped must filter them first, as `localizedLogoImage` does.
  for (const OptText* value : chain) {
    if (*value) return *value;
  }
  return std::nullopt;
}

// Returns a reference to one of its arguments, so the result lives only as long as they do;
// `localizedTitle` passes the item's own fields.
const std::string& firstSet(const OptText& a, const OptText& b, const std::string& fallback) {
  if (a) return *a;
  if (b) return *b;
  return fallback;
}

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The first label whose words occur in `text`, tried in order.
struct LabelRule {
  // Words must be upper case, because the search is case-sensitive and runs over upper-cased text.
  std::vector<const char*> words;
  const char* label;
};
using LabelFamily = std::vector<LabelRule>;

const char* firstLabel(const QString& text, const LabelFamily& rules) {
  for (const auto& rule : rules) {
    for (const char* word : rule.words) {
      if (text.contains(QLatin1String(word))) return rule.label;
    }
  }
  return nullptr;
}

// Video codec, audio layout and audio codec, each read from the upper-cased
// name, group, quality and container; the first rule that hits wins.
const std::vector<LabelFamily>& mediaLabelFamilies() {
  // Words match as plain substrings, so longer names must stand before the names they contain:
  // "EAC3" holds "AC3" and "DTS-HD" holds "DTS". For "DDP5.1 ATMOS" the layout family gives
  // "Atmos" before it tries "5.1", and the audio family gives "E-AC3".
  static const std::vector<LabelFamily> families = {
      {{{"H.265", "H265", "X265", "HEVC"}, "H.265"},
       {{"H.264", "H264", "X264", "AVC"}, "H.264"},
       {{"AV1"}, "AV1"},
       {{"VP9"}, "VP9"},
       {{"VP8"}, "VP8"}},
      {{{"ATMOS"}, "Atmos"},
       {{"7.1"}, "7.1"},
       {{"5.1"}, "5.1"},
       {{"STEREO"}, "Stereo"},
       {{"2.0"}, "Stereo"},
       {{"MONO", "1.0"}, "Mono"}},
      {{{"TRUEHD"}, "TrueHD"},
       {{"DTS-HD"}, "DTS-HD"},
       {{"EAC3", "E-AC3", "DDP"}, "E-AC3"},
       {{"AC3", "AC-3"}, "AC-3"},
       {{"AAC"}, "AAC"},
       {{"DTS"}, "DTS"},
       {{"OPUS"}, "Opus"},
       {{"FLAC"}, "FLAC"},
       {{"MP3"}, "MP3"},
       {{"PCM", "LPCM"}, "PCM"}},
  };
  return families;
}

const QRegularExpression& sampleRateRegex() {
  static const QRegularExpression re = ecmaRegex(QStringLiteral("(\\d{2,3})\\s?KHZ"));
  return re;
}

}  // namespace

std::optional<CatalogueContentType> Channel::kind() const {
  return catalogueContentTypeFromName(type);
}

// A type that names no kind yields an empty optional, which compares unequal, so such items are
// not live.
bool Channel::isLive() const { return kind() == CatalogueContentType::live; }

bool Channel::isComingSoon() const { return id.starts_with("coming_soon_"); }

bool Channel::isTmdbOnly() const {
  // Ids starting with "imdb:" or "stremio:" are not tested here; those items count only when
  // `isFromServerJson` is set.
  return isFromServerJson || id.empty() || id.starts_with("tmdb:") ||
         id.starts_with("coming_soon_");
}

std::string Channel::effectiveLiveGroupKey() const {
  // Without a key the item's own id is used, so the item forms a group of its own.
  return isNonEmpty(liveGroupKey) ? *liveGroupKey : id;
}

std::string Channel::localizedTitle(std::string_view languageCode) const {
  if (isLive()) {
    if (!useRawLiveName) {
      // Live titles ignore the language code. The rename or the default TMDB title replaces the
      // name before the rules run, so a rename is cleaned as well.
      return LiveChannelNameRules::current()->clean(firstSet(userRename, tmdbTitle.base, name));
    }
    return isNonEmpty(userRename) ? *userRename : name;
  }
  if (isNonEmpty(userRename)) return *userRename;
  if (const OptText* variant = tmdbTitle.variant(languageCode);
      variant != nullptr && isNonEmpty(*variant)) {
    return **variant;
  }
  return firstSet(userRename, tmdbTitle.base, name);
}

std::optional<std::string> Channel::localizedDescription(std::string_view languageCode) const {
  return localized(languageCode, tmdbOverview, {&tmdbOverview.base, &plot});
}

std::optional<std::string> Channel::localizedPosterImage(std::string_view languageCode) const {
  return localized(languageCode, tmdbPosterUrl, {&tmdbPosterUrl.base, &coverUrl, &logoUrl});
}

std::optional<std::string> Channel::localizedBackdropImage(std::string_view languageCode) const {
  // The fallback is the default poster, not the poster in the asked language.
  return localized(languageCode, tmdbBackdropUrl,
                   {&tmdbBackdropUrl.base, &tmdbPosterUrl.base, &coverUrl, &logoUrl});
}

std::optional<std::string> Channel::localizedLogoImage(std::string_view languageCode) const {
  // An empty default logo becomes none, so that the caller sees a missing logo instead of an empty
  // address.
  const OptText nonEmptyLogo = isNonEmpty(tmdbLogoUrl.base) ? tmdbLogoUrl.base : std::nullopt;
  return localized(languageCode, tmdbLogoUrl, {&nonEmptyLogo});
}

std::vector<std::string> Channel::localizedGenreNames(std::string_view languageCode) const {
  std::vector<std::string> names;
  if (!tmdbGenres) return names;
  names.reserve(tmdbGenres->size());
  for (const int64_t genreId : *tmdbGenres) {
    if (const auto genre = tmdbGenreName(genreId, languageCode)) names.emplace_back(*genre);
  }
  return names;
}

std::vector<std::string> Channel::playerMediaInfo() const {
  QStringList labels;
  const auto add = [&labels](const QString& label) {
    // Keeps the order of first appearance. Equality is exact, so a quality of "HEVC" stays beside
    // the "H.265" derived from it.
    if (!label.isEmpty() && !labels.contains(label)) labels.append(label);
  };

  if (containerExtension) {
    const QString container = ecmaTrim(qs(*containerExtension)).toLower();
    if (container == u"m3u8") {
      add(QStringLiteral("HLS"));
    } else if (container == u"mpd") {
      add(QStringLiteral("DASH"));
    } else if (container == u"ts") {
      add(QStringLiteral("TS"));
    } else {
      add(container.toUpper());
    }
  }
  if (quality) add(ecmaTrim(qs(*quality)));

  QStringList parts{qs(name)};
  if (groupTitle) parts.append(qs(*groupTitle));
  if (quality) parts.append(qs(*quality));
  if (containerExtension) parts.append(qs(*containerExtension));
  // The blank between the fields keeps the end of one and the start of the next from forming a
  // label word.
  const QString text = parts.join(u' ').toUpper();

  for (const auto& family : mediaLabelFamilies()) {
    if (const char* label = firstLabel(text, family)) add(QString::fromLatin1(label));
  }
  if (const auto rate = sampleRateRegex().match(text); rate.hasMatch()) {
    // The unit is written anew because the searched text is upper case: "48 KHZ" becomes "48kHz".
    add(rate.captured(1) + QStringLiteral("kHz"));
  }

  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(labels.size()));
  for (const auto& label : labels) out.push_back(label.toStdString());
  return out;
}

std::optional<std::string> Channel::formattedRuntime() const {
  if (!tmdbRuntime || *tmdbRuntime <= 0) return std::nullopt;
  // For 135 minutes, 135 / 60 gives 2 hours and 135 % 60 leaves 15 minutes.
  const int64_t hours = *tmdbRuntime / 60;
  const int64_t minutes = *tmdbRuntime % 60;
  if (hours < 1) return std::to_string(minutes) + "min";
  if (minutes == 0) return std::to_string(hours) + "h";
  return std::to_string(hours) + "h " + std::to_string(minutes) + "min";
}

std::string Channel::detailRoute() const {
  // Add-on and IMDb ids are tested before the TMDB id, so an item that also carries a `tmdbId`
  // still opens under its own id.
  if (id.starts_with("stremio:")) {
    // "stremio:<addon>:<item…>": the item id may itself hold colons.
    const auto addonEnd = id.find(':', 8);
    // For "stremio:abc:tt1:1:2" the second colon is at 11, so the add-on is "abc" and the item is
    // "tt1:1:2". Without a second colon the id goes on to the checks below.
    if (addonEnd != std::string::npos) {
      // The add-on rides along so that the detail page names the title as
      // the rail did.
      return "/stremio-detail/" + encodePathSegment(type) + "/" +
             encodePathSegment(std::string_view(id).substr(addonEnd + 1)) +
             "?addon=" + encodeUriComponent(std::string_view(id).substr(8, addonEnd - 8));
    }
  }
  if (id.starts_with("imdb:")) {
    return "/detail/imdb/" + encodePathSegment(type) + "/" +
           encodePathSegment(std::string_view(id).substr(5));
  }
  // A local row with a TMDB id keeps its channel route, so that its own stream stays reachable by
  // row id.
  if (isTmdbOnly() && tmdbId && *tmdbId >= 1 && isMovieOrSeries(kind())) {
    return "/detail/" + type + "/" + std::to_string(*tmdbId);
  }
  return "/channel/" + encodePathSegment(id);
}

std::optional<std::string> Channel::currentProgramTitle() const {
  if (!epg || !epg->currentProgram) return std::nullopt;
  const QString title = ecmaTrim(qs(epg->currentProgram->title));
  if (title.isEmpty()) return std::nullopt;
  return title.toStdString();
}

std::optional<double> Channel::currentProgramProgress(DateTime now) const {
  if (!epg || !epg->currentProgram) return std::nullopt;
  const int64_t start = epg->currentProgram->startTime.millisecondsSinceEpoch();
  const int64_t end = epg->currentProgram->endTime.millisecondsSinceEpoch();
  // Keeps the divisor below positive.
  if (start >= end) return std::nullopt;
  // A programme from 20:00 to 21:00 gives 900000 / 3600000 = 0.25 at 20:15; times outside it are
  // clamped to 0 or 1.
  const double progress =
      static_cast<double>(now.millisecondsSinceEpoch() - start) / static_cast<double>(end - start);
  return std::clamp(progress, 0.0, 1.0);
}

std::optional<double> Channel::currentProgramProgress() const {
  return currentProgramProgress(Clock::system().now());
}

bool Channel::hasEpgPrograms() const {
  // A guide that is present but holds no programme counts as none.
  return epg && (epg->currentProgram || !epg->pastPrograms.empty() || !epg->futurePrograms.empty());
}

}  // namespace ombrix

/*
 * Computes what the live home screen shows, from the choice of snapshot down to the texts of one
 * card. chooseLiveHomeSnapshot yields a snapshot or a spinner, assembleLiveHomeRails turns a
 * snapshot into ordered rails, and liveHomeSizes gives the measures that liveHomeRailHeight builds
 * on. The functions keep no state between calls: the current time, scales and formats come in as
 * arguments, while translated texts come from the shared AppLocalizations instance. Times are
 * compared the same way throughout, with a programme's start included and its end excluded.
 */
#include "app/live/live_home_layout.h"

#include <algorithm>
#include <cmath>

#include <QLocale>
#include <QStringList>
#include <QTextBoundaryFinder>

#include "app/live/programme_details_model.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/l10n/percent_format.h"
#include "runtime/theme/lucide_icons.h"

namespace ombrix {

namespace {

constexpr double kLiveHomeTvCardFactor = 1.632993161855452;

// Text made only of white space counts as missing, so callers can fall through to their next
// choice. What is returned is the trimmed text.
std::optional<std::string> liveHomeNonEmpty(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const QString trimmed = QString::fromStdString(*text).trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed.toStdString();
}

// Keeps the order of the entries. Those without a channel go first, since the source test reads
// the channel; an empty canUseSource accepts every source.
std::vector<LiveDiscoveryEntry> liveHomeUsableEntries(
    const std::vector<LiveDiscoveryEntry>& entries,
    const std::function<bool(const std::string&)>& canUseSource) {
  std::vector<LiveDiscoveryEntry> out;
  out.reserve(entries.size());
  for (const LiveDiscoveryEntry& e : entries) {
    if (!e.channel) continue;
    if (canUseSource && !canUseSource(e.channel->sourceId)) continue;
    out.push_back(e);
  }
  return out;
}

// Airing at `now`: a programme that has started and not ended.
bool liveHomeEntryAiring(const LiveDiscoveryEntry& entry, DateTime now) {
  // A programme from 20:00 to 21:00 is airing at 20:00 but no longer at 21:00, so back-to-back
  // programmes never air together.
  return entry.programme && !now.isBefore(entry.programme->startTime) &&
         now.isBefore(entry.programme->endTime);
}

}  // namespace

size_t LiveHomeRails::topicCount() const {
  return static_cast<size_t>(std::count_if(
      rails.begin(), rails.end(), [](const LiveHomeRail& r) { return r.topic.has_value(); }));
}

LiveHomeRails assembleLiveHomeRails(const LiveDiscoverySnapshot& snapshot,
                                    const std::function<bool(const std::string&)>& canUseSource) {
  const AppLocalizations& l10n = AppLocalizations::instance();
  LiveHomeRails out;
  auto add = [&](std::string id, QString title, std::optional<LiveDiscoveryTopic> topic,
                 const std::vector<LiveDiscoveryEntry>& entries) {
    // Emptiness is judged after filtering, so a rail whose entries all belong to unusable sources
    // is left out.
    std::vector<LiveDiscoveryEntry> usable = liveHomeUsableEntries(entries, canUseSource);
    if (usable.empty()) return;
    out.rails.push_back({std::move(id), std::move(title), topic, std::move(usable)});
  };
  add("tonight", l10n.liveHomeTonight(), std::nullopt, snapshot.tonight);
  // This has to follow the "tonight" call directly: rails being empty here means that call added
  // nothing. The pending rail holds its place without entries.
  if (out.rails.empty() && snapshot.tonightPending) {
    out.rails.push_back({"tonight", l10n.liveHomeTonight(), std::nullopt, {}, true});
  }
  add("now", l10n.liveHomeOnNow(), std::nullopt, snapshot.now);
  // Counts the leading tonight and now rails, 0 to 2, so it must be read before the recent rail is
  // added.
  out.baseCount = out.rails.size();
  add("recent", l10n.liveHomeRecent(), std::nullopt, snapshot.recent);
  // The order of kLiveDiscoveryTopics sets the rail order, whatever the order of the snapshot's
  // groups. If a topic occurs in two groups, the first one is used.
  for (const LiveDiscoveryTopic topic : kLiveDiscoveryTopics) {
    for (const auto& [groupTopic, entries] : snapshot.groups) {
      if (groupTopic != topic) continue;
      add(std::string(liveDiscoveryTopicName(topic)), liveHomeTopicTitle(topic), topic, entries);
      break;
    }
  }
  // Only rails with a topic count here, so tonight, now and recent never bring up the shortcuts by
  // themselves.
  out.shortcuts = out.topicCount() >= 2;
  return out;
}

QString liveHomeTopicTitle(LiveDiscoveryTopic topic) {
  const AppLocalizations& l10n = AppLocalizations::instance();
  // Without a default case, a compiler that checks enum switches can report a topic that has no
  // title yet.
  switch (topic) {
    case LiveDiscoveryTopic::entertainment:
      return l10n.liveTopicEntertainment();
    case LiveDiscoveryTopic::sports:
      return l10n.liveTopicSports();
    case LiveDiscoveryTopic::movies:
      return l10n.movies();
    case LiveDiscoveryTopic::series:
      return l10n.series();
    case LiveDiscoveryTopic::news:
      return l10n.liveTopicNews();
    case LiveDiscoveryTopic::documentaries:
      return l10n.liveTopicDocumentaries();
    case LiveDiscoveryTopic::kids:
      return l10n.liveTopicKids();
    case LiveDiscoveryTopic::music:
      return l10n.liveTopicMusic();
    case LiveDiscoveryTopic::lifestyle:
      return l10n.liveTopicLifestyle();
    case LiveDiscoveryTopic::religion:
      return l10n.liveTopicReligion();
    case LiveDiscoveryTopic::regional:
      return l10n.liveTopicRegional();
    case LiveDiscoveryTopic::generalist:
      return l10n.liveTopicGeneralist();
    case LiveDiscoveryTopic::radio:
      return l10n.liveTopicRadio();
    case LiveDiscoveryTopic::animation:
      return l10n.iptvCollectionAnimation();
  }
  return {};
}

QString liveHomeTopicGlyph(std::optional<LiveDiscoveryTopic> topic) {
  // Stays in use when no topic is given.
  char32_t code = 0xE529;
  if (topic) {
    switch (*topic) {
      case LiveDiscoveryTopic::entertainment:
        code = 0xE521;
        break;
      case LiveDiscoveryTopic::sports:
        code = 0xE373;
        break;
      case LiveDiscoveryTopic::movies:
        code = 0xE0D0;
        break;
      case LiveDiscoveryTopic::series:
        code = 0xE195;
        break;
      case LiveDiscoveryTopic::news:
        code = 0xE348;
        break;
      case LiveDiscoveryTopic::documentaries:
        code = 0xE0E8;
        break;
      case LiveDiscoveryTopic::kids:
        code = 0xE2CE;
        break;
      case LiveDiscoveryTopic::music:
        code = 0xE122;
        break;
      case LiveDiscoveryTopic::lifestyle:
        code = 0xE0F2;
        break;
      case LiveDiscoveryTopic::religion:
        code = 0xE23A;
        break;
      case LiveDiscoveryTopic::regional:
        code = 0xE0E8;
        break;
      case LiveDiscoveryTopic::generalist:
        code = 0xE203;
        break;
      case LiveDiscoveryTopic::radio:
        code = 0xE142;
        break;
      case LiveDiscoveryTopic::animation:
        code = 0xE1DD;
        break;
    }
  }
  return lucide::glyph(code);
}

LiveHomeChoice chooseLiveHomeSnapshot(const LiveHomeSources& sources) {
  std::optional<std::string> profileId;
  // While the profile loads, the selected id stands in for the loaded one. After a failure
  // profileId stays empty, so no snapshot can match.
  if (sources.profileLoading) {
    profileId = sources.selectedProfileId;
  } else if (!sources.profileFailed) {
    profileId = sources.loadedProfileId;
  }
  const bool ofProfile = sources.snapshot && profileId && sources.snapshot->profileId == *profileId;
  if (ofProfile) return {false, sources.snapshot};
  const bool otherProfile = sources.snapshot != nullptr;
  // A snapshot of profile A while B is wanted is withheld and gives a spinner, even if nothing is
  // loading. Either failure turns the spinner off.
  const bool spinner = !sources.profileFailed && !sources.snapshotFailed &&
                       (sources.snapshotLoading || otherProfile);
  return {spinner, nullptr};
}

LiveHomeSizes liveHomeSizes(double width, double textScale, double cardScale, bool tv,
                            double horizontalPadding, double tvCardWidth) {
  LiveHomeSizes s;
  s.textScale = textScale;
  s.sideInset = tv ? 20 : horizontalPadding;
  // The floor of 1 keeps the width positive when the insets use up all the space.
  s.contentWidth = std::max(width - 2 * s.sideInset, 1.0);
  const double w = s.contentWidth;
  if (tv) {
    s.cardWidth = tvCardWidth * kLiveHomeTvCardFactor;
  } else {
    // The clamp comes before cardScale, so a scale of 1.2 can give 360. The width drops at the
    // switch: 499 / 1.28 is capped to 300, while 500 / 2.9 gives about 172.
    s.cardWidth = std::clamp(w >= 500 ? w / 2.9 : w / 1.28, 135.0, 300.0) * cardScale;
  }
  const double tile = tv ? 180 : 154;
  // A content width of 960 with 154 tiles at scale 1 gives 6.2, so 6 columns; a width of 100 gives
  // 0, raised to 1.
  s.columns = std::clamp(static_cast<int>(std::floor(w / (tile * cardScale))), 1, 8);
  s.tileHeight = 15 * textScale * 3.8 + 46;
  return s;
}

double liveHomeRailHeight(const LiveHomeSizes& sizes, const LiveHomeRail& rail, DateTime now) {
  // With textScale 1 and a card width of 240 this is 37.5 + 8 + 135 = 180.5; the subtitle line
  // adds 16.9 + 4, making 201.4.
  double height = 15 * sizes.textScale * 2.5 + 8 + sizes.cardWidth / (16.0 / 9.0);
  const bool subtitle =
      rail.pending || std::any_of(rail.entries.begin(), rail.entries.end(),
                                  [now](const auto& e) { return !liveHomeEntryAiring(e, now); });
  if (subtitle) height += 13 * sizes.textScale * 1.3 + 4;
  return height;
}

QString liveHomeArtworkKey(const Channel& channel, const std::optional<EpgProgram>& programme,
                           DateTime now) {
  std::string key = channel.sourceId + "|" + channel.id + "|";
  // Once a programme has ended, the key equals the one for no programme. Until then its start time
  // and icon make the key change with the programme.
  if (programme && now.isBefore(programme->endTime)) {
    key += std::to_string(programme->startTime.millisecondsSinceEpoch()) + "|" +
           programme->iconUrl.value_or("");
  }
  return QString::fromStdString(key);
}

int liveHomeChannelHue(const std::string& channelId) {
  // FNV-1a over the id's bytes: the same on every run and every machine.
  uint32_t hash = 2166136261u;
  // Reading bytes as unsigned keeps non-ASCII ids independent of whether plain char is signed. The
  // unsigned multiplication wraps, as the hash needs.
  for (const unsigned char c : channelId) {
    hash ^= c;
    hash *= 16777619u;
  }
  // The hue lies in 0 to 359. An empty id leaves the start value, which gives 61.
  return static_cast<int>(hash % 360u);
}

QString liveHomeInitials(const QString& title) {
  // Cutting at grapheme boundaries keeps a letter and its combining marks together. "News" gives
  // "NE", a single-character title gives that character, and an empty title gives an empty string.
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, title);
  int end = 0;
  for (int i = 0; i < 2; ++i) {
    const qsizetype next = finder.toNextBoundary();
    if (next < 0) break;
    end = static_cast<int>(next);
  }
  return title.left(end).toUpper();
}

LiveHomeCard liveHomeCard(const Channel& channel, const std::optional<EpgProgram>& given,
                          DateTime now, const LiveHomeCardFormat& format) {
  LiveHomeCard card;
  card.title = QString::fromStdString(channel.localizedTitle(format.languageCode));
  std::optional<EpgProgram> programme = given;
  // An ended programme is dropped here, so everything below treats it as if none had been given.
  if (programme && !now.isBefore(programme->endTime)) programme.reset();
  card.hasProgramme = programme.has_value();
  card.started = programme && !now.isBefore(programme->startTime);
  if (card.started) {
    const double span =
        static_cast<double>(programme->endTime.difference(programme->startTime).count());
    const double done = static_cast<double>(now.difference(programme->startTime).count());
    // Both counts have the same unit, so it cancels out: 15 minutes into a 60-minute programme
    // gives 0.25.
    card.progress = span > 0 ? std::clamp(done / span, 0.0, 1.0) : 0.0;
  }
  const std::optional<std::string> headline =
      programme ? liveHomeNonEmpty(programme->title) : std::nullopt;
  // A missing or blank programme title falls back to the channel title, which the accessible label
  // below then avoids saying twice.
  card.headline = headline ? QString::fromStdString(*headline) : card.title;
  const QLocale locale(QString::fromStdString(format.localeName));
  if (programme)
    card.startLabel = programmeTimeOfDay(locale, programme->startTime, format.use24HourFormat);
  // The end time is filled only for a started programme, so an upcoming one has a start label but
  // no time range.
  if (card.started)
    card.endLabel = programmeTimeOfDay(locale, programme->endTime, format.use24HourFormat);
  card.subtitle =
      card.startLabel.isEmpty() ? AppLocalizations::instance().liveBroadcast() : card.startLabel;
  if (!card.startLabel.isEmpty() && !card.endLabel.isEmpty()) {
    card.timeRange = card.startLabel + QStringLiteral(" – ") + card.endLabel;
  }
  // The first image that is not blank wins, in the order logo, cover, poster.
  std::optional<std::string> channelImage = liveHomeNonEmpty(channel.logoUrl);
  if (!channelImage) channelImage = liveHomeNonEmpty(channel.coverUrl);
  if (!channelImage) channelImage = liveHomeNonEmpty(channel.tmdbPosterUrl.base);
  const std::optional<std::string> programmeImage =
      programme ? liveHomeNonEmpty(programme->iconUrl) : std::nullopt;
  if (channelImage) card.channelImageUrl = QString::fromStdString(*channelImage);
  if (programmeImage) card.programmeImageUrl = QString::fromStdString(*programmeImage);
  // A programme image equal to the channel image does not count as artwork. With no channel image,
  // any programme image does, because an empty optional differs from a filled one.
  card.artworkLayout = programmeImage && programmeImage != channelImage;
  card.initials = liveHomeInitials(card.title);
  card.hue = liveHomeChannelHue(channel.id);

  // For a started programme the parts are the channel, its headline if different, the start and
  // the end, such as "Channel, Show, 20:00, 21:00" with a 24-hour clock.
  QStringList label{card.title};
  if (card.headline != card.title) label << card.headline;
  label << card.subtitle;
  if (card.started) label << card.endLabel;
  card.accessibleLabel = label.join(QStringLiteral(", "));
  if (card.progress) card.accessibleValue = formatLocalePercent(*card.progress, format.localeName);
  return card;
}

}  // namespace ombrix

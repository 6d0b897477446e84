#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "core/live/live_discovery_snapshot.h"
#include "core/live/live_discovery_topics.h"
#include "models/category_with_channels.h"

class QLocale;

namespace ombrix {

// The rules of the live home's page: which snapshot it shows, its rails in
// page order, where the topic shortcuts stand, its sizes and its cards'
// texts. Pure; the view model applies them.

// One rail: "tonight", "now", "recent" or a topic's name.
struct LiveHomeRail {
  std::string id;
  QString title;
  std::optional<LiveDiscoveryTopic> topic;
  std::vector<LiveDiscoveryEntry> entries;
  // A place kept (its heading, no cards) for entries still on their way.
  bool pending = false;
};

// The rails in page order; the shortcuts row (when shown) stands right
// after the first `baseCount` rails.
struct LiveHomeRails {
  std::vector<LiveHomeRail> rails;
  size_t baseCount = 0;
  bool shortcuts = false;
  size_t topicCount() const;
};

// Tonight, on now (both dropped when empty), the recent channels, then one
// rail per topic in the topics' fixed order; entries of sources that may no
// longer be used are left out. Shortcuts from two topic rails on. While
// tonight's programmes are still on their way (`tonightPending`), tonight
// keeps its place as a pending rail, so that the rails below do not move
// when it comes.
LiveHomeRails assembleLiveHomeRails(const LiveDiscoverySnapshot& snapshot,
                                    const std::function<bool(const std::string&)>& canUseSource);

QString liveHomeTopicTitle(LiveDiscoveryTopic topic);
// The topic's icon (a code point of the icon font); the no-topic icon for none.
QString liveHomeTopicGlyph(std::optional<LiveDiscoveryTopic> topic);

// What the page reads to choose its snapshot.
struct LiveHomeSources {
  std::optional<std::string> selectedProfileId;
  bool profileLoading = true;
  bool profileFailed = false;
  std::optional<std::string> loadedProfileId;
  bool snapshotLoading = true;
  bool snapshotFailed = false;
  // The snapshot cell's current or last value (of any profile).
  std::shared_ptr<const LiveDiscoverySnapshot> snapshot;
};

// The spinner alone, or the page (with the snapshot's rails when one of the
// shown profile is there; groups only otherwise).
struct LiveHomeChoice {
  bool spinner = false;
  std::shared_ptr<const LiveDiscoverySnapshot> snapshot;
};
LiveHomeChoice chooseLiveHomeSnapshot(const LiveHomeSources& sources);

// The sizes of the page for an available width.
struct LiveHomeSizes {
  double sideInset = 0;
  double contentWidth = 1;
  double cardWidth = 0;
  int columns = 1;
  double tileHeight = 0;
  double textScale = 1;
};
// `horizontalPadding` and `tvCardWidth`: the responsive padding and card
// width of the window (the latter on TV only).
LiveHomeSizes liveHomeSizes(double width, double textScale, double cardScale, bool tv,
                            double horizontalPadding, double tvCardWidth);
// A rail's height: the card's artwork and headline, and the subtitle line
// when some entry is not airing at `now` (or, for a pending rail, of tonight's
// programmes to come, always).
double liveHomeRailHeight(const LiveHomeSizes& sizes, const LiveHomeRail& rail, DateTime now);

// What one programme card shows.
struct LiveHomeCard {
  QString title;     // the channel's
  QString headline;  // the programme's title, else the channel's
  bool hasProgramme = false;
  bool started = false;
  std::optional<double> progress;  // 0 … 1, started only
  QString startLabel;
  QString endLabel;  // started only
  // Under the headline, for a programme not started (or none).
  QString subtitle;
  // Start " – " end on the artwork, when both labels exist.
  QString timeRange;
  QString channelImageUrl;
  QString programmeImageUrl;
  // The programme's image fills the artwork (it exists and is not the logo).
  bool artworkLayout = false;
  QString initials;
  int hue = 0;
  QString accessibleLabel;
  QString accessibleValue;
};

// How a card writes times and numbers.
struct LiveHomeCardFormat {
  std::string languageCode = "en";
  std::string localeName = "en";
  bool use24HourFormat = true;
};
LiveHomeCard liveHomeCard(const Channel& channel, const std::optional<EpgProgram>& programme,
                          DateTime now, const LiveHomeCardFormat& format);

// What a card's artwork shows, as one text: the channel's source and id,
// and the start and picture of its programme (none once it ended by
// `now`). A new key fades the new artwork in.
QString liveHomeArtworkKey(const Channel& channel, const std::optional<EpgProgram>& programme,
                           DateTime now);

// The hue of a channel's colour (0 … 359): a stable hash of its id.
int liveHomeChannelHue(const std::string& channelId);
// The first two user-perceived characters of `title`, in upper case.
QString liveHomeInitials(const QString& title);

}  // namespace ombrix

/*
 * Reduces a channel and its guide data to the ready-to-show texts and flags of a live tile. The
 * accessible label is built late because it reads the title, the programme line and the loading
 * flag set before it.
 */
#include "core/live/live_channel_tile_texts.h"

#include "core/player/live_channel_entries_model.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

LiveChannelTileTexts liveChannelTileTexts(const Channel& channel, DateTime now,
                                          bool sourceGuideLoading, std::string_view languageCode) {
  const AppLocalizations& l10n = AppLocalizations::instance();
  LiveChannelTileTexts t;
  t.title = QString::fromStdString(channel.localizedTitle(languageCode));
  const std::optional<std::string> programme = channel.currentProgramTitle();
  t.programmeLine = programme ? QString::fromStdString(*programme) : l10n.liveBroadcast();
  const QString quality = QString::fromStdString(channel.quality.value_or(std::string())).trimmed();
  // The count wins over the channel's own quality: with 3 variants the pill shows the counted text
  // even when a quality is set.
  t.qualityPill =
      channel.qualityVariantCount > 1 ? l10n.nQualities(channel.qualityVariantCount) : quality;
  t.guideLoading = !channel.hasEpgPrograms() && sourceGuideLoading;
  t.progress = channel.currentProgramProgress(now).value_or(0);
  if (channel.epg && channel.epg->currentProgram) {
    const EpgProgram& current = *channel.epg->currentProgram;
    t.hasCurrentProgramme = true;
    t.startTime = channelCardTime(current.startTime);
    t.endTime = channelCardTime(current.endTime);
    if (current.iconUrl) t.programmeImageUrl = QString::fromStdString(*current.iconUrl).trimmed();
  }
  // One future programme is enough, since it can become the current one as time passes.
  t.clockRuns =
      channel.epg && (channel.epg->currentProgram || !channel.epg->futurePrograms.empty());
  t.accessibleLabel = t.guideLoading ? t.title : t.title + QStringLiteral(", ") + t.programmeLine;
  t.logoUrl = channelEntryImageUrl(channel);
  return t;
}

}  // namespace ombrix

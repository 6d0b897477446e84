/*
 * Turns a source record into what its card shows and allows. The functions keep no state. The
 * delete item, the removal prompt and the swipe rule test isReadOnly and profileCount separately,
 * so a change to one has to be carried into the others.
 */
#include "app/sources/source_card_rules.h"

#include <algorithm>
#include <array>

#include "core/sources/xtream/xtream_playlist_connection.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

QString formatSourceSyncDate(const DateTime& time) {
  const DateTime local = time.toLocal();
  return QStringLiteral("%1/%2/%3 %4:%5")
      .arg(local.day())
      .arg(local.month())
      .arg(local.year())
      .arg(local.hour())
      .arg(local.minute(), 2, 10, QLatin1Char('0'));
}

QString formatAccountDate(const DateTime& date) {
  static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Months count from 1: March is 3 and reads index 2. A month outside 1 to 12 makes at() throw.
  return QStringLiteral("%1 %2, %3")
      .arg(QLatin1String(kMonths.at(static_cast<size_t>(date.month() - 1))))
      .arg(date.day())
      .arg(date.year(), 4, 10, QLatin1Char('0'));
}

std::vector<SourceCardAction> sourceCardActions(const AppLocalizations& l10n, const Source& s) {
  std::vector<SourceCardAction> out;
  if (!s.isReadOnly) out.push_back({"share", l10n.sourceShareTitle()});
  if (s.share) out.push_back({"remove_share", l10n.sourceShareRemove()});
  out.push_back({"diagnostic", l10n.doctorAction()});
  // An inactive source keeps the item, but disabled.
  out.push_back({"sync", l10n.sync(), s.isActive});
  out.push_back({"refresh_schedule", l10n.refreshScheduleTitle()});
  if (!s.share) out.push_back({"edit", l10n.editSource()});
  out.push_back({"toggle", s.isActive ? l10n.disable() : l10n.enable()});
  // An own source on one profile gets "delete", on two "remove from profile"; a read-only one gets
  // the item from two profiles up.
  if (!s.isReadOnly) {
    out.push_back(
        {"delete", s.profileCount > 1 ? l10n.removeFromProfile() : l10n.delete_(), true, true});
  } else if (s.profileCount >= 2) {
    out.push_back({"delete", l10n.removeFromProfile(), true, true});
  }
  return out;
}

SourceRemovalPrompt sourceRemovalPrompt(const AppLocalizations& l10n, const Source& s) {
  const QString name = QString::fromStdString(s.name);
  // On its last profile an own source leaves the account; with a profileCount of 2 it leaves just
  // this profile.
  if (!s.isReadOnly && s.profileCount < 2) {
    return {l10n.removeFromAccount(), l10n.removeSourceFromAccountConfirm(name)};
  }
  return {l10n.removeFromProfile(), l10n.removeSourceFromProfileConfirm(name)};
}

bool canSwipeRemoveSource(const Source& s) { return !(s.isReadOnly && s.profileCount <= 1); }

std::vector<Source> sourcesInPageOrder(const std::vector<Source>& sources,
                                       const SourcePriorityMap& priorityBySourceId) {
  return orderSourcesByPriority(sources, priorityBySourceId);
}

bool sourceShowsXtreamAccount(const Source& s) {
  // Tested first, so a received share shows no account even when its type is Xtream.
  if (s.share) return false;
  return s.isXtream() || XtreamPlaylistConnection::fromUrl(s.url, false).has_value();
}

}  // namespace ombrix

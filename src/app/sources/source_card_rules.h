#pragma once

#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "base/time/date_time.h"
#include "core/sources/source.h"
#include "core/sources/source_priority.h"

namespace ombrix {

class AppLocalizations;

// The text of a sync time on a source card: the local day, month and year
// with "/" between them, a blank, the hour, ":" and the minute; only the
// minute is padded (3 January 2026 08:07 reads "3/1/2026 8:07").
QString formatSourceSyncDate(const DateTime& time);

// The text of a provider account's date (expiry, creation): the English
// three-letter month, the day and the four-digit year, from the date's own
// fields in every language ("Mar 5, 2026").
QString formatAccountDate(const DateTime& date);

// One item of a source card's menu, in menu order. `value` is the action
// the card runs ("share", "remove_share", "diagnostic", "sync",
// "refresh_schedule", "edit", "toggle", "delete").
struct SourceCardAction {
  Q_GADGET
  QML_VALUE_TYPE(sourceCardAction)
  Q_PROPERTY(QString value MEMBER value CONSTANT)
  Q_PROPERTY(QString label MEMBER label CONSTANT)
  Q_PROPERTY(bool enabled MEMBER enabled CONSTANT)
  Q_PROPERTY(bool destructive MEMBER destructive CONSTANT)

 public:
  QString value;
  QString label;
  bool enabled = true;
  bool destructive = false;
  friend bool operator==(const SourceCardAction&, const SourceCardAction&) = default;
};
std::vector<SourceCardAction> sourceCardActions(const AppLocalizations& l10n, const Source& source);

// The question before a source leaves the profile (menu and swipe alike).
struct SourceRemovalPrompt {
  QString title;  // also the confirm button's label
  QString message;
};
SourceRemovalPrompt sourceRemovalPrompt(const AppLocalizations& l10n, const Source& source);

// Whether the card may be swiped away: not for a read-only source on at
// most one profile (it has no delete item either).
bool canSwipeRemoveSource(const Source& source);

// The order of the cards on the sources page: the profile's source
// priorities, then the unranked sources oldest first.
std::vector<Source> sourcesInPageOrder(const std::vector<Source>& sources,
                                       const SourcePriorityMap& priorityBySourceId);

// Whether a card shows the Xtream account section: an own source of type
// "xtream", or one whose address reads as a panel's playlist export.
bool sourceShowsXtreamAccount(const Source& source);

}  // namespace ombrix

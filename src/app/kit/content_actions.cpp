/*
 * Runs item-menu actions as coroutines and words their outcomes: a dismissal change ends in a
 * success flag, and the outcome functions pick a localized toast, errors staying 4 seconds and
 * confirmations 2.
 */
#include "app/kit/content_actions.h"

#include "app/kit/catchup_programs_sheet.h"
#include "app/kit/content_quick_actions_model.h"
#include "providers/dismissed_content_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

QCoro::Task<void> showQuickActionsThenReplay(Channel channel, std::shared_ptr<bool> alive) {
  auto menu = showContentQuickActionsSheet(std::move(channel));
  const std::optional<Channel> replay = co_await std::move(menu);
  // `alive` is read only once the menu has closed, as its owner may have gone during the wait; the
  // shared pointer keeps the flag itself readable.
  if (replay && *alive) co_await showCatchupProgramsSheet(*replay);
}

// `type` is taken by value, so the coroutine frame owns the string while the change is awaited.
QCoro::Task<bool> changeDismissal(state::ProviderContainer& container, int64_t tmdbId,
                                  std::string type, bool undoing) {
  DismissedContentNotifier& notifier = container.read(dismissedContentProvider.notifier());
  try {
    auto changing = undoing ? notifier.undismiss(tmdbId, type) : notifier.dismiss(tmdbId, type);
    co_await std::move(changing);
  } catch (...) {
    co_return false;
  }
  co_return true;
}

void showWatchedOutcome(ContentActionFeedback& feedback, bool wasWatched, bool failed) {
  const AppLocalizations& l10n = AppLocalizations::instance();
  if (failed) {
    // `wasWatched` is the state before the action: true with `failed` gives the
    // failed-to-mark-as-unwatched text.
    feedback.show(wasWatched ? l10n.failedToMarkAsUnwatched() : l10n.failedToMarkAsWatched(),
                  ContentActionFeedback::kDefaultDuration, true);
  } else {
    feedback.show(wasWatched ? l10n.markedAsUnwatched() : l10n.markedAsWatched(),
                  ContentActionFeedback::kShortDuration);
  }
}

void showDismissalOutcome(ContentActionFeedback& feedback, bool undoing, bool failed) {
  const AppLocalizations& l10n = AppLocalizations::instance();
  if (failed) {
    feedback.show(l10n.failedToLoadContent(), ContentActionFeedback::kDefaultDuration, true);
  } else {
    feedback.show(undoing ? l10n.undoDismissed() : l10n.dismissedContent(),
                  ContentActionFeedback::kShortDuration);
  }
}

}  // namespace ombrix

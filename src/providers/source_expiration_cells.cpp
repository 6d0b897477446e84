/*
 * Remembers closed expiry cards in two places: a set in memory that changes at once, and a stored
 * flag per source that lasts across runs. Closing a card writes both, but a stored flag that was
 * already read is not refreshed, so a reader has to consult both.
 */
#include "providers/source_expiration_cells.h"

#include <QCoro/QCoroTask>

#include "base/async/async.h"
#include "core/preferences/token_storage.h"
#include "runtime/state/container.h"

namespace ombrix {

namespace {

QCoro::Task<bool> readDismissal(std::string sourceId) {
  try {
    co_return TokenStorage::sharedPrefs().get(kSourceExpirationDismissedPrefix + sourceId) ==
        "true";
  } catch (...) {
    // An unreadable store counts as not dismissed, so the card is shown again instead of the
    // reader failing.
    co_return false;
  }
}

QCoro::Task<void> storeDismissal(std::string sourceId) {
  co_await TokenStorage::sharedPrefs().set(kSourceExpirationDismissedPrefix + sourceId, "true");
}

}  // namespace

std::set<std::string> DismissedSources::dismiss(const std::string& sourceId) {
  std::set<std::string> next = state();
  next.insert(sourceId);
  // Works on a copy and hands it over whole; an id already present leaves the set's content
  // unchanged.
  setState(next);
  return next;
}

const state::NotifierProvider<DismissedSources> dismissedSourcesInSessionProvider(
    state::ProviderOptions{}.named("dismissedSourcesInSessionProvider"));

const state::Family<state::FutureProvider<bool>, std::string> persistedExpirationDismissalProvider =
    state::FutureProvider<bool>::family<std::string>(
        [](state::Ref&, std::string sourceId) { return readDismissal(std::move(sourceId)); },
        state::ProviderOptions{}.named("persistedExpirationDismissalProvider"));

void dismissSourceExpiration(state::ProviderContainer& container, const std::string& sourceId) {
  // The set in memory comes first, so the card closes even if the detached write below fails.
  container.read(dismissedSourcesInSessionProvider.notifier()).dismiss(sourceId);
  detach(storeDismissal(sourceId), "source expiration dismissal");
}

}  // namespace ombrix

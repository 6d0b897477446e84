#pragma once

// Which sources' expiry cards the user closed: in this run, and for good on
// this device ("source_expiration_dismissed_<source id>").

#include <set>
#include <string>

#include "runtime/state/family.h"
#include "runtime/state/state.h"

namespace ombrix {

inline constexpr const char* kSourceExpirationDismissedPrefix = "source_expiration_dismissed_";

// The ids closed in this run (memory only).
class DismissedSources : public state::Notifier<std::set<std::string>> {
 public:
  std::set<std::string> build(state::Ref&) override { return {}; }
  // Adds the id; the new set.
  std::set<std::string> dismiss(const std::string& sourceId);
};
extern const state::NotifierProvider<DismissedSources> dismissedSourcesInSessionProvider;

// The stored choice of one source: false when never closed (or the store
// cannot be read). Kept for the rest of the run once computed.
extern const state::Family<state::FutureProvider<bool>, std::string>
    persistedExpirationDismissalProvider;

// Closes a source's card: at once for this run, and, without waiting, for
// good on this device.
void dismissSourceExpiration(state::ProviderContainer& container, const std::string& sourceId);

}  // namespace ombrix

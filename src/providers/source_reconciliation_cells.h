#pragma once

// Keeps the device consistent with the account: purges the local data of
// sources the account no longer has, and answers whether it has any content.

#include <memory>

#include "runtime/state/state.h"

namespace ombrix {

class SourceReconciliation;

// Runs one reconciliation for every loaded account source list: the local
// data of a source that a fresh, successful no-cache answer of
// "/users/me/sources" lacks is purged (never on a cached or failed answer,
// never for a received share still valid). The root application keeps it
// for its whole life.
extern const state::Provider<std::shared_ptr<SourceReconciliation>> sourceReconciliationProvider;

// Whether the account has an IPTV source or a usable add-on; kept as the
// start-up cache's has-sources hint. Undecided questions answer the stored
// hint (true without one).
extern const state::FutureProvider<bool> hasSourcesProvider;

}  // namespace ombrix

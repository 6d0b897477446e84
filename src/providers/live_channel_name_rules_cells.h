#pragma once

#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "models/rules/live_channel_name_rules.h"
#include "runtime/state/state.h"

namespace ombrix {

// The active profile's channel-name rules, kept as the process-wide rules
// in effect (`LiveChannelNameRules::current()`) too.
//
// The per-profile preference "live_channel_name_rules" holds
// {"prefixes": [...], "suffixes": [...]}; an absent list is empty, only
// non-empty texts count, and a text of another shape reads as no rules.
// While a profile is active the same text is mirrored under the bare key
// (removed when the profile has none), so the store's global value is the
// last active profile's. A build or `set` that sees the preference profile
// change while it waits leaves both the static and the cell alone.
class LiveChannelNameRulesNotifier : public state::AsyncNotifier<LiveChannelNameRules> {
 public:
  QCoro::Task<LiveChannelNameRules> build(state::Ref& ref) override;
  // Stores the rules for the active profile and makes them current; a
  // failing write is thrown before anything changes.
  QCoro::Task<void> set(std::vector<std::string> prefixes, std::vector<std::string> suffixes);
};

// Rebuilt with the synced preferences (a profile switch, a pull that
// changed any).
extern const state::AsyncNotifierProvider<LiveChannelNameRulesNotifier>
    liveChannelNameRulesProvider;

// The rules of a stored text (absent: none).
LiveChannelNameRules liveChannelNameRulesFromStorage(const std::optional<std::string>& text);

}  // namespace ombrix

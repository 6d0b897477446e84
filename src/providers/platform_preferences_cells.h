#pragma once

// The selected profile's arrangement of the streaming-platform slider,
// stored as its preferences "platform_slider_order" and
// "platform_slider_hidden" (ids joined with ",").
//
// Every change first waits for the cell's value, sets the new one at once
// and then writes the key it changed; its task completes after the write
// and fails with it (the new value stays until the next rebuild). A profile
// switch meanwhile drops the change. UI thread only.

#include <cstdint>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/browse/platform_preferences.h"
#include "runtime/state/state.h"

namespace ombrix {

class PlatformPreferencesNotifier : public state::AsyncNotifier<PlatformPreferences> {
 public:
  QCoro::Task<PlatformPreferences> build(state::Ref& ref) override;
  // `ids` as shown; the id at `oldIndex` goes to `newIndex`, which counts
  // positions before it is taken out; then setOrder.
  QCoro::Task<void> reorder(std::vector<int64_t> ids, int oldIndex, int newIndex);
  // `order`, then the ids of the current order it lacks.
  QCoro::Task<void> setOrder(std::vector<int64_t> order);
  QCoro::Task<void> toggle(int64_t id);
  // Nothing is written for an id already hidden (hide) or shown (show).
  QCoro::Task<void> hide(int64_t id);
  QCoro::Task<void> show(int64_t id);
  // Stores "" under both keys.
  QCoro::Task<void> reset();

 private:
  // The loaded value; none when the profile changed meanwhile.
  QCoro::Task<std::optional<PlatformPreferences>> loaded();
  QCoro::Task<void> persist(PlatformPreferences preferences, bool saveHidden, bool saveOrder);
};
extern const state::AsyncNotifierProvider<PlatformPreferencesNotifier> platformPreferencesProvider;

}  // namespace ombrix

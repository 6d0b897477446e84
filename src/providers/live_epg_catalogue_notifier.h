#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QCoro/QCoroTask>

#include "models/category_with_channels.h"
#include "runtime/state/state.h"

namespace ombrix {

// A list of live categories as the live catalogue cells hand it out: shared,
// never changed once made, compared by identity (a cell that passes another
// cell's list on hands out that very object).
using LiveCategoryListRef = std::shared_ptr<const std::vector<CategoryWithChannels>>;

// The base of the notifiers whose state is a list of live categories with
// their preview channels: it keeps the programmes on air on those channels
// as the guide revision moves, without reloading the list.
//
// Thread affinity: the UI thread.
class LiveEpgCatalogueNotifier : public state::AsyncNotifier<LiveCategoryListRef> {
 protected:
  // Called from `build`: from now on every new guide revision re-attaches
  // the programmes to the channels of the current list while `holds()`
  // answers true. A re-attachment started by an earlier build is dropped.
  void listenForEpgRefresh(state::Ref& ref, std::function<bool()> holds);

 private:
  QCoro::Task<void> refreshEpg();
  uint64_t epgGeneration_ = 0;
  // Expires with the notifier: a re-attachment that outlives it stops.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace ombrix

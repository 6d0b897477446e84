#pragma once

#include <QCoro/QCoroTask>

#include "runtime/state/container.h"
#include "runtime/state/provider.h"

namespace ombrix::state {

// The next value of an auto-disposed asynchronous cell, read for a one-off
// launch: a subscription of our own keeps the cell alive until its answer,
// and is closed whether the read succeeds or fails. The cell's failure
// reaches the caller. `container` must outlive the read.
template <typename T>
QCoro::Task<T> readForLaunch(ProviderContainer& container, FutureProvider<T> cell) {
  ProviderSubscription keepAlive = container.listen(cell, [](const auto&) {});
  auto pending = container.read(cell.future());
  co_return co_await std::move(pending);
}

}  // namespace ombrix::state

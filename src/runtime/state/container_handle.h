#pragma once

#include <memory>

#include "base/errors/errors.h"
#include "runtime/state/container.h"

namespace ombrix::state {

// A container as seen from work that may outlive it (a run started by one
// of its cells): reads after the container was disposed fail instead of
// touching freed memory.
struct ContainerHandle {
  ProviderContainer* container = nullptr;
  std::weak_ptr<bool> alive;

  static ContainerHandle of(ProviderContainer& c) { return ContainerHandle{&c, c.aliveToken()}; }
  bool isAlive() const { return !alive.expired(); }
  ProviderContainer& get() const {
    if (alive.expired()) throw StateError("State container used after it was disposed");
    return *container;
  }
};

}  // namespace ombrix::state

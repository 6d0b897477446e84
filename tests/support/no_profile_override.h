#pragma once

#include <QCoro/QCoroTask>

#include "base/errors/errors.h"
#include "providers/profile_cells.h"
#include "runtime/state/container.h"

namespace ombrix::test {

// The current profile of a test without a backend: none, at once, as the
// cell says when there are no profiles. Left to the cell, it would ask the
// backend's address; nobody answers, and the request's failure lands tests
// later, where it marks that test's backend unreachable.
inline state::ProviderOverride noProfileOverride() {
  return currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
    throw StateError("No profile available");
    co_return Profile{};
  });
}

}  // namespace ombrix::test

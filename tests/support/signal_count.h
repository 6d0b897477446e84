#pragma once

#include <chrono>

#include <QtGlobal>

#include "support/test_support.h"

namespace ombrix::test {

// True once `spy` (a QSignalSpy) holds at least `count` signals; signals
// emitted before the call count, unlike QSignalSpy::wait.
template <typename Spy>
[[nodiscard]] bool waitForCount(Spy& spy, qsizetype count,
                                std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  return processEventsUntil([&] { return spy.count() >= count; }, timeout);
}

}  // namespace ombrix::test

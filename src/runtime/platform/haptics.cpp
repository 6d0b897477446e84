#include "runtime/platform/haptics.h"

namespace ombrix {

namespace {

QCoro::Task<void> _perform() { co_return; }

}  // namespace

QCoro::Task<void> Haptics::menuOpen() { return _perform(); }

}  // namespace ombrix

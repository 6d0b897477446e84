/*
 * Yields true without suspending or reading the container.
 */
#include "app/kids_profile_exit_guard.h"

namespace ombrix {

QCoro::Task<bool> guardKidsProfileExit(state::ProviderContainer&) { co_return true; }

}  // namespace ombrix

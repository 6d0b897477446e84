#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "core/sources/provider_failure.h"

namespace ombrix {

bool isSyncMemoryError(const std::exception& error);
bool isSyncStorageFullError(const std::exception& error);
bool isTlsWrongVersionError(const std::exception& error);
// The same for a failure caught as it was thrown (false for a non-exception).
bool isTlsWrongVersionError(const std::exception_ptr& error);

// The user-facing sentence of any sync error; French for locales starting
// with "fr", English otherwise.
std::string formatSyncErrorMessage(const std::exception& error, std::string_view localeCode);
std::string formatSyncErrorMessage(const std::exception_ptr& error, std::string_view localeCode);

// Removes a leading "Exception:" and the HTTP client's class-and-kind prefix.
std::string stripSyncExceptionPrefix(std::string_view text);

}  // namespace ombrix

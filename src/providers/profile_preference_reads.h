#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

namespace ombrix {

// Reads a preference text of the selected profile `selected`. A new
// selection rebuilds the cells before the preference store follows it:
// the read waits one turn of the event loop when the store's active
// profile is not yet the selected one.
QCoro::Task<std::optional<std::string>> readSelectedProfilePreference(
    std::optional<std::string> selected,
    std::function<QCoro::Task<std::optional<std::string>>()> read);

}  // namespace ombrix

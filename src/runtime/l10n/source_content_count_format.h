#pragma once

#include <optional>

#include <QString>

namespace ombrix {

class AppLocalizations;

// One content count of a source: "128", or "128 / 130" with a total. Plain
// digits in every locale.
QString formatSourceContentCount(const AppLocalizations& l10n, qint64 count,
                                 std::optional<qint64> total);

}  // namespace ombrix

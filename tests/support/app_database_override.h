#pragma once

#include <filesystem>

#include "providers/local_database_cells.h"
#include "runtime/state/container.h"

namespace ombrix::test {

// The app database cell opened in a test's own folder: the documents in "data",
// SQLite's temporary files in "tmp".
inline state::ProviderOverride appDatabaseIn(const std::filesystem::path& dir,
                                             Telemetry* telemetry = nullptr) {
  AppDatabaseOptions o;
  o.documentsDirectory = dir / "data";
  o.temporaryDirectory = dir / "tmp";
  o.telemetry = telemetry;
  return appDatabaseProvider.overrideWith([o](state::Ref& ref) { return openAppDatabase(ref, o); });
}

}  // namespace ombrix::test

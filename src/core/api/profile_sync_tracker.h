#pragma once

#include <set>
#include <string>

#include <QCoro/QCoroTask>

namespace ombrix {

// Which sources were synced for which profile, kept in the preference
// "profile_source_synced_pairs" (a JSON list of "profile:source" texts).
// Marks are serialised, so two syncs finishing together both leave theirs.
//
// Thread affinity: the UI thread.
QCoro::Task<void> markSyncedForProfile(std::string profileId, std::string sourceId);
QCoro::Task<std::set<std::string>> getSyncedSourceIdsForProfile(std::string profileId);

}  // namespace ombrix

#pragma once

namespace ombrix::recorder {

// The operations of the platform recorder, as `RecorderChannel::invoke`
// addresses them. Every payload is a JSON object (or nothing).

// Lists and state.
inline constexpr const char* kJobs = "jobs";    // → [job map, …]
inline constexpr const char* kRules = "rules";  // → [rule map, …]
// → {"allowMobile", "setupComplete", "defaultBeforeMinutes", "defaultAfterMinutes"}
inline constexpr const char* kState = "state";

// Records.
inline constexpr const char* kSaveJob = "saveJob";    // {"job", "replaceIds", "reconcile"}
inline constexpr const char* kSaveRule = "saveRule";  // {"rule", "metadataOnly"}
// {"id"}: stops a running capture, cancels a planned airing, deletes a
// finished video; on a job already ended it deletes the record.
inline constexpr const char* kEndJob = "endJob";
inline constexpr const char* kWithdrawJob = "withdrawJob";  // {"id"}: the record is removed
inline constexpr const char* kDeleteRule = "deleteRule";    // {"id"}
inline constexpr const char* kSuspend = "suspend";          // {"sourceId"?, "profileId"?}

// Account tokens: {"recordingAccessToken", "recordingRefreshToken", "seedOnly"?};
// `kTokens` without arguments answers the tokens the recorder holds.
inline constexpr const char* kSetTokens = "setTokens";
inline constexpr const char* kTokens = "tokens";

// Settings and permissions.
inline constexpr const char* kUpdateSettings = "updateSettings";  // {"allowMobile", …}
inline constexpr const char* kRequestPermissions = "requestPermissions";
inline constexpr const char* kRequestExactAlarms = "requestExactAlarms";
inline constexpr const char* kRetryBlocked = "retryBlocked";  // {"retryBlocked": true}

// The end of a background run: {"success": bool}.
inline constexpr const char* kBackgroundRunFinished = "backgroundRunFinished";

}  // namespace ombrix::recorder

#pragma once

#include <set>
#include <string>

#include <QCoro/QCoroTask>

namespace ombrix {

class AppDatabase;
class BackendClient;

// Copying a profile's configuration around the backend's own copy: before
// it, the source profile's journalled preference changes and queued channel
// orders are uploaded so that the backend copies the latest state; after
// it, the new profile gets what only this device holds (the preference
// values when the source does not sync them, and the device's live channel
// order). Every failure goes to the caller unchanged; nothing is retried.
// Thread affinity: the UI thread.

// Before the backend copy: when the source profile syncs its preferences,
// uploads its pending journal, then its queued channel orders.
QCoro::Task<void> prepareProfileDuplication(BackendClient& client, AppDatabase& database,
                                            std::string sourceProfileId);

// What a failed upload of a queued channel order does to the flush.
enum class PendingOrderFailure {
  stop,       // thrown at once; the rows not yet sent stay queued
  keepGoing,  // logged; the row stays queued and the next rows are tried
};

// Uploads the profile's queued channel orders ("pending_live_order_<id>_…"
// rows of local_app_meta, each one ChannelOrder) in key order; a row is
// removed only when it still holds the value uploaded. A row that does not
// decode is logged and deleted, and the others go on. Answers the
// categories whose upload did not go through.
QCoro::Task<std::set<std::string>> flushPendingProfileChannelOrders(
    AppDatabase& database, BackendClient& client, std::string profileId,
    PendingOrderFailure onFailure = PendingOrderFailure::stop);

// After the backend copy: the new profile's preference values (the
// backend's when it syncs them, else the source profile's local ones), its
// sync flag, and the device's channel order. Throws FormatException
// "Invalid profile preferences response" for an answer without a "values"
// object. Running it twice gives the same result.
QCoro::Task<void> duplicateLocalProfileConfiguration(BackendClient& client, AppDatabase& database,
                                                     std::string sourceProfileId,
                                                     std::string newProfileId);

// Replaces the new profile's stored channel order with the source's: the
// order applied to the live catalogue when the source is the profile last
// applied ("last_channel_state_profile"), else the source's stored rows.
// One transaction under the catalogue write mutex; a failure leaves the new
// profile's earlier rows in place.
QCoro::Task<void> copyDeviceChannelOrder(AppDatabase& database, std::string sourceProfileId,
                                         std::string newProfileId);

}  // namespace ombrix

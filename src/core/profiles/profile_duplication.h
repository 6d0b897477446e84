#pragma once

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

// Uploads the profile's queued channel orders ("pending_live_order_<id>_…"
// rows of local_app_meta) in key order; a row is removed only when it still
// holds the value uploaded. The first failure ends it; later rows stay.
QCoro::Task<void> flushPendingProfileChannelOrders(AppDatabase& database, BackendClient& client,
                                                   std::string profileId);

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

#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "models/channel_user_state.h"

namespace ombrix {

class AppDatabase;

// The active profile's choices for live channels in the shared catalogue:
// `user_rename` and `is_hidden` of `local_channels`, the custom positions
// (`user_order` of `local_channel_categories`) and, for the profiles that
// are not active, their saved positions in `local_channel_profile_order`.
// The app-meta row "last_channel_state_profile" names the profile whose
// choices the rows carry.
//
// A channel key matches the rows of a source whose live group key, else
// search name, else cleaned name equals it (every quality copy of one
// channel). Holds the database and nothing else; every write runs in one
// transaction on the writer and fails whole.
class LocalChannelUserStateRepository {
 public:
  static constexpr const char* kLastProfileKey = "last_channel_state_profile";

  explicit LocalChannelUserStateRepository(AppDatabase& database) : db_(database) {}

  // The hidden flag of the first matching row; false without one.
  QCoro::Task<bool> isHidden(std::string sourceId, std::string channelKey);
  // The rename of the first matching row; none without one.
  QCoro::Task<std::optional<std::string>> renameOf(std::string sourceId, std::string channelKey);
  // Writes each state on its matching rows, in order.
  QCoro::Task<void> applyStates(std::vector<ChannelUserState> states);

  // The profile whose choices the rows carry; none on a first run.
  QCoro::Task<std::optional<std::string>> lastProfile();

  // A profile change: the profile the rows carried (none on a first run)
  // and the profile that becomes active.
  struct ProfileSwap {
    std::optional<std::string> previousProfileId;
    std::string currentProfileId;
  };
  // In one transaction: with `swap`, saves the previous profile's positions
  // (when there is one), puts back the current profile's, clears every
  // rename and hidden flag and records the current profile; then writes the
  // states whose values differ from the rows'. True when the swap ran or a
  // state changed a row.
  QCoro::Task<bool> synchronize(std::optional<ProfileSwap> swap,
                                std::vector<ChannelUserState> states);

 private:
  AppDatabase& db_;
};

}  // namespace ombrix

/*
 * Builds the refusal exception and the recorder that answers nothing to every operation.
 */
#include "core/recordings/recorder_channel.h"

namespace ombrix {

// The base text is built first, before `code` and `message` are moved into the members.
RecorderError::RecorderError(std::string code, std::string message, nlohmann::ordered_json details)
    : std::runtime_error(message.empty() ? code : code + ": " + message),
      code_(std::move(code)),
      message_(std::move(message)),
      details_(std::move(details)) {}

QCoro::Task<std::optional<nlohmann::ordered_json>> NullRecorder::invoke(
    std::string operation, nlohmann::ordered_json arguments) {
  (void)operation;
  (void)arguments;
  co_return std::nullopt;
}

}  // namespace ombrix

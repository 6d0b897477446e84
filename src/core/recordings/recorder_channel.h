#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

namespace ombrix {

// A refusal of the platform recorder: a code ("conflict", "recording_active",
// …), a message and details (a job map for a conflict). The message and the
// details never carry tokens or stream addresses; `what()` is the code and
// the message.
class RecorderError : public std::runtime_error {
 public:
  RecorderError(std::string code, std::string message = {},
                nlohmann::ordered_json details = nullptr);
  const std::string& code() const { return code_; }
  const std::string& message() const { return message_; }
  const nlohmann::ordered_json& details() const { return details_; }

 private:
  std::string code_;
  std::string message_;
  nlohmann::ordered_json details_;
};

// The platform side of scheduled recording: a service that captures live
// streams to files at planned times and is the only store of the jobs and
// rules. Operations are named in recorder_operations.h; each takes a JSON
// object (or null) and answers JSON, or nothing where the recorder has no
// answer, or fails with RecorderError.
//
// Thread affinity: the UI thread.
class RecorderChannel {
 public:
  virtual ~RecorderChannel() = default;
  virtual QCoro::Task<std::optional<nlohmann::ordered_json>> invoke(
      std::string operation, nlohmann::ordered_json arguments) = 0;
  // Whether this recorder can capture streams at all (the record action is
  // offered only then).
  virtual bool canCapture() const = 0;
};

// The desktop's default: no recorder. Every operation answers nothing.
class NullRecorder final : public RecorderChannel {
 public:
  QCoro::Task<std::optional<nlohmann::ordered_json>> invoke(
      std::string operation, nlohmann::ordered_json arguments) override;
  bool canCapture() const override { return false; }
};

}  // namespace ombrix

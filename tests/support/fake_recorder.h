#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <QCoro/QCoroTask>

#include "base/async/shared_completion.h"
#include "core/recordings/recording_availability.h"
#include "models/channel.h"
#include "models/epg_program.h"

namespace ombrix::test {

// A platform recorder for views that offer recording: available unless told
// otherwise.
class FakeRecorder final : public RecordingAvailability {
 public:
  explicit FakeRecorder(bool available = true) : available_(available) {}
  bool isAvailable() const override { return available_; }
  void setAvailable(bool available) { available_ = available; }

 private:
  bool available_;
};

// The recording schedule dialog as the item menu opens it
// (`QuickActionsServices::scheduleRecording`): each opening is noted and
// stays open until the test answers it with a result, with nothing (the
// user left it), or with a failure. The answer reaches the menu on a later
// turn of the event loop.
//
// Thread affinity: the test's thread.
class FakeScheduleDialog {
 public:
  struct Opening {
    Channel channel;
    EpgProgram programme;
  };

  std::function<QCoro::Task<std::optional<bool>>(Channel, EpgProgram)> hook() {
    return [state = state_](Channel channel, EpgProgram programme) {
      return ask(state, std::move(channel), std::move(programme));
    };
  }

  const std::vector<Opening>& openings() const { return state_->openings; }
  bool isOpen() const { return state_->pending != nullptr; }

  // Ends the open dialog: a result, or none when the user left it.
  void answer(std::optional<bool> result) { end(result, nullptr); }
  void fail() { end(std::nullopt, std::make_exception_ptr(std::runtime_error("dialog failed"))); }

 private:
  struct Pending {
    std::shared_ptr<SharedCompletion> done = std::make_shared<SharedCompletion>();
    std::optional<bool> result;
    std::exception_ptr failure;
  };
  struct State {
    std::vector<Opening> openings;
    std::shared_ptr<Pending> pending;
  };

  static QCoro::Task<std::optional<bool>> ask(std::shared_ptr<State> state, Channel channel,
                                              EpgProgram programme) {
    state->openings.push_back({std::move(channel), std::move(programme)});
    auto pending = std::make_shared<Pending>();
    state->pending = pending;
    auto waiting = pending->done->wait();
    co_await std::move(waiting);
    if (pending->failure) std::rethrow_exception(pending->failure);
    co_return pending->result;
  }

  void end(std::optional<bool> result, std::exception_ptr failure) {
    std::shared_ptr<Pending> pending = std::move(state_->pending);
    if (!pending) return;
    pending->result = result;
    pending->failure = std::move(failure);
    pending->done->complete();
  }

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace ombrix::test

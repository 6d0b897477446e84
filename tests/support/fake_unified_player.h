/*
 * Stands in for a playback engine in tests: calls return tasks, and their effects land in a
 * journal and in public lists that the test reads afterwards. Opens and property reads can be held
 * on gates, which the test completes with releaseOpens and releaseGets; opens can also be made to
 * fail. After dispose, open and the calls that go through record leave no trace, so a test can
 * check that nothing reaches a dead engine.
 */
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/async/shared_completion.h"
#include "core/player/unified_player.h"

namespace ombrix::test {

// An engine that records every call in a shared journal ("open <url>",
// "stop", "dispose", "set <name>=<value>", …) and whose events tests emit by
// hand. `holdOpens` keeps each open waiting until `releaseOpens`.
class FakeUnifiedPlayer final : public UnifiedPlayer {
 public:
  // Pass the same journal to several players to see their calls interleaved in one order. It is
  // dereferenced without a check, so it must not be null.
  explicit FakeUnifiedPlayer(std::shared_ptr<std::vector<std::string>> journal =
                                 std::make_shared<std::vector<std::string>>())
      : journal_(std::move(journal)) {}

  struct Open {
    std::string url;
    StreamHeaders headers;
    std::optional<Duration> start{};
  };

  QCoro::Task<void> open(std::string url, StreamHeaders headers, std::optional<Duration> start = {},
                         bool = true) override {
    if (disposed_) co_return;
    // A refused open goes to failedOpens only, never to opens or the journal. It is tested before
    // the hold, so a failing open throws at once even while holdOpens is set.
    if (failOpens || failNextOpens > 0) {
      if (failNextOpens > 0) --failNextOpens;
      failedOpens.push_back(Open{url, headers, start});
      throw std::runtime_error("open failed: " + url);
    }
    if (holdOpens) {
      // The gate is shared by the list and this coroutine, so releaseOpens may drop its list while
      // the open is still resuming.
      auto gate = std::make_shared<SharedCompletion>();
      gates_.push_back(gate);
      auto waiting = gate->wait();
      co_await std::move(waiting);
    }
    journal_->push_back("open " + url);
    opens.push_back(Open{std::move(url), std::move(headers), start});
  }
  // A file of the device counts among the opens, without headers.
  QCoro::Task<void> openLocalFile(std::string path, std::optional<Duration> start, bool) override {
    // The hold and failure switches have no effect here; a local file opens at once.
    journal_->push_back("openLocal " + path);
    opens.push_back(Open{std::move(path), {}, start});
    co_return;
  }
  QCoro::Task<void> play() override { return record("play"); }
  QCoro::Task<void> pause() override { return record("pause"); }
  QCoro::Task<void> stop() override { return record("stop"); }
  QCoro::Task<void> seek(Duration to) override {
    // The journal line carries no argument, so the target is kept in seeks; the track and subtitle
    // calls below do likewise.
    if (!disposed_) seeks.push_back(to);
    return record("seek");
  }
  QCoro::Task<void> setVolume(double volume) override {
    if (!disposed_) noteVolume(volume);
    return record("volume");
  }
  QCoro::Task<void> setAudioTrack(UnifiedAudioTrack track) override {
    if (!disposed_) audioSelections.push_back(track.id);
    return record("audio");
  }
  QCoro::Task<void> setSubtitleTrack(UnifiedSubtitleTrack track) override {
    if (!disposed_) subtitleSelections.push_back(track.id);
    return record("subtitle");
  }
  QCoro::Task<void> loadExternalSubtitle(std::string uri, std::optional<std::string> language,
                                         std::optional<std::string> title) override {
    if (!disposed_) externalSubtitles.push_back({uri, language, title});
    return record("subAdd");
  }
  QCoro::Task<void> applyConfiguration(const MpvPropertyMap& properties) override {
    for (const auto& [name, value] : properties) {
      journal_->push_back("set " + name + "=" + value);
      values[name] = value;
    }
    co_return;
  }
  // The value is looked up after the gate opens, so a held read returns what is stored at release,
  // not at the call. The name is used then too, so its pointer must stay valid until releaseGets.
  QCoro::Task<std::optional<std::string>> getProperty(const char* name) override {
    if (holdGets) {
      auto gate = std::make_shared<SharedCompletion>();
      getGates_.push_back(gate);
      auto waiting = gate->wait();
      co_await std::move(waiting);
    }
    auto it = values.find(name);
    if (it == values.end()) co_return std::nullopt;
    std::optional<std::string> value = it->second;  // a copy: the task moves what it is given
    co_return value;
  }
  bool isBuffering() const override { return false; }
  QCoro::Task<void> dispose() override {
    if (disposed_) co_return;
    disposed_ = true;
    // Written directly, because record drops everything once disposed_ is set.
    journal_->push_back("dispose");
  }

  void releaseOpens() {
    // The list is emptied first, so an open that begins during the release waits in a new list
    // instead of changing the one being walked.
    auto gates = std::move(gates_);
    for (auto& gate : gates) gate->complete();
  }
  // Completes every property read held by `holdGets`.
  void releaseGets() {
    auto gates = std::move(getGates_);
    for (auto& gate : gates) gate->complete();
  }
  bool disposed() const { return disposed_; }

  // Read when an open begins; clearing it does not free opens already waiting.
  bool holdOpens = false;
  bool failOpens = false;  // every open fails
  int failNextOpens = 0;   // the next this many opens fail
  bool holdGets = false;   // property reads wait for releaseGets
  std::vector<Open> opens;
  std::vector<Open> failedOpens;
  std::vector<Duration> seeks;                  // engine seek targets, in order
  std::vector<std::string> audioSelections;     // track ids, in order
  std::vector<std::string> subtitleSelections;  // track ids ("no": off), in order
  struct ExternalSubtitle {
    std::string uri;
    std::optional<std::string> language, title;
  };
  std::vector<ExternalSubtitle> externalSubtitles;
  std::map<std::string, std::string> values;

 private:
  QCoro::Task<void> record(std::string what) {
    if (!disposed_) journal_->push_back(std::move(what));
    co_return;
  }

  std::shared_ptr<std::vector<std::string>> journal_;
  std::vector<std::shared_ptr<SharedCompletion>> gates_;
  std::vector<std::shared_ptr<SharedCompletion>> getGates_;
  bool disposed_ = false;
};

}  // namespace ombrix::test

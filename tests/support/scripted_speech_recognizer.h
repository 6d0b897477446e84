#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/platform/speech_recognizer.h"

namespace ombrix::test {

// A recogniser the test plays: it answers `available` to `initialize`,
// records each listening session's options, and hands the test's partial
// and final results, errors and the status "done" to the callbacks of the
// session in progress.
class ScriptedSpeechRecognizer final : public SpeechRecognizer {
 public:
  explicit ScriptedSpeechRecognizer(bool available = true) : available_(available) {}

  QCoro::Task<bool> initialize(ErrorHandler onError) override {
    errorHandler = std::move(onError);
    ++initializations;
    co_return available_;
  }
  void listen(SpeechListenOptions options, ResultHandler onResult) override {
    sessions.push_back(std::move(options));
    onResult_ = std::move(onResult);
    listening_ = true;
  }
  void stop() override {
    ++stops;
    listening_ = false;
  }
  void cancel() override {
    ++cancels;
    listening_ = false;
  }
  bool isListening() const override { return listening_; }

  void partial(const std::string& words) { result({words, false}); }
  void final(const std::string& words) { result({words, true}); }
  void error(const std::string& message) {
    listening_ = false;
    if (errorHandler) errorHandler(message);
  }
  void done() {
    listening_ = false;
    if (statusHandler) statusHandler("done");
  }

  std::vector<SpeechListenOptions> sessions;
  int initializations = 0;
  int stops = 0;
  int cancels = 0;

 private:
  void result(const SpeechRecognitionResult& r) {
    if (onResult_) onResult_(r);
  }

  bool available_;
  bool listening_ = false;
  ResultHandler onResult_;
};

// Installs a scripted recogniser as the process's for as long as it lives.
class ScriptedSpeechInstall {
 public:
  explicit ScriptedSpeechInstall(bool available = true)
      : recognizer(std::make_shared<ScriptedSpeechRecognizer>(available)) {
    SpeechRecognizer::install(recognizer);
  }
  ~ScriptedSpeechInstall() { SpeechRecognizer::install(nullptr); }
  ScriptedSpeechInstall(const ScriptedSpeechInstall&) = delete;
  ScriptedSpeechInstall& operator=(const ScriptedSpeechInstall&) = delete;

  std::shared_ptr<ScriptedSpeechRecognizer> recognizer;
};

}  // namespace ombrix::test

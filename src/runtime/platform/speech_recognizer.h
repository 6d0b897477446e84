#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QCoro/QCoroTask>

class QLocale;

namespace ombrix {

// How a listening session recognises: short answers (a search, a
// confirmation) or free dictation.
enum class SpeechListenMode { confirmation, dictation };

struct SpeechListenOptions {
  bool partialResults = true;
  SpeechListenMode mode = SpeechListenMode::confirmation;
  // "<language>-<country>" (`speechLocaleId`).
  std::string localeId;
};

// One recognition answer: the words so far, and whether they are final.
struct SpeechRecognitionResult {
  std::string words;
  bool finalResult = false;
};

// The process-wide speech recogniser. `initialize` answers whether
// recognition works here; `listen` reports each result to its callback
// until a final one, `stop` or `cancel`. Errors and status changes ("done"
// when a session ended) go to the replaceable `errorHandler` and
// `statusHandler`; a view that borrows them puts the previous ones back.
//
// Thread affinity: the UI thread; callbacks run on it.
class SpeechRecognizer {
 public:
  using ErrorHandler = std::function<void(const std::string& message)>;
  using StatusHandler = std::function<void(const std::string& status)>;
  using ResultHandler = std::function<void(const SpeechRecognitionResult&)>;

  virtual ~SpeechRecognizer() = default;

  // Sets `onError` as the error handler, then answers whether recognition
  // is available.
  virtual QCoro::Task<bool> initialize(ErrorHandler onError) = 0;
  virtual void listen(SpeechListenOptions options, ResultHandler onResult) = 0;
  virtual void stop() = 0;
  virtual void cancel() = 0;
  virtual bool isListening() const = 0;

  ErrorHandler errorHandler;
  StatusHandler statusHandler;

  // The instance of the process (the desktop's, unless one was installed).
  static SpeechRecognizer& instance();
  // Replaces the instance (tests); null puts the desktop's back.
  static void install(std::shared_ptr<SpeechRecognizer> recognizer);
};

// The desktop has no speech service: recognition is unavailable and
// listening reports nothing.
class UnavailableSpeechRecognizer final : public SpeechRecognizer {
 public:
  QCoro::Task<bool> initialize(ErrorHandler onError) override;
  void listen(SpeechListenOptions, ResultHandler) override {}
  void stop() override {}
  void cancel() override {}
  bool isListening() const override { return false; }
};

// The recogniser's locale id for a device locale: the language code, "-",
// and the country code; the language code in capitals when the locale names
// no country ("de" gives "de-DE").
std::string speechLocaleId(const QLocale& locale);

}  // namespace ombrix

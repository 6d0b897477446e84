#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>

#include "app/catalogue/catalogue_services.h"
#include "app/kit/channel_cards_model.h"
#include "app/kit/content_model.h"
#include "app/smart_search/clock_tween.h"
#include "app/smart_search/smart_avatar.h"
#include "app/smart_search/smart_palette.h"
#include "base/async/clock.h"
#include "models/smart_search.h"
#include "runtime/state/container.h"

namespace ombrix {

class KeyValueStore;
class SmartSearchNotifier;
class SpeechRecognizer;

// QML: `SmartSearchView.State.loading` ….
namespace smart_search_view {
Q_NAMESPACE
QML_NAMED_ELEMENT(SmartSearchView)
// The page's states (what the head block, the area below and the assistant
// show).
enum class State { intro, composing, loading, results, message, edited };
Q_ENUM_NS(State)
// Where a focus request goes.
enum class Focus { input, action, firstResult };
Q_ENUM_NS(Focus)
}  // namespace smart_search_view

// QML: `SmartAvatarSlot.loading` …: the places the assistant can sit.
namespace smart_avatar_slot {
Q_NAMESPACE
QML_NAMED_ELEMENT(SmartAvatarSlot)
enum class Slot { none, intro, loading, composer };
Q_ENUM_NS(Slot)
}  // namespace smart_avatar_slot

// What the smart search page reaches outside itself.
struct SmartSearchPageServices {
  state::ProviderContainer* container = nullptr;
  Clock* clock = nullptr;  // null: the container's
  bool tv = false;
  // Opens a result's detail page.
  CatalogueServices catalogue;
  // The recogniser of dictation; null: the process's.
  SpeechRecognizer* speech = nullptr;
  // The platform's key-value store of the "reveal seen" flag; a failure
  // counts as seen. Empty: the application's preference store.
  std::function<QCoro::Task<std::shared_ptr<KeyValueStore>>()> openPreferences;
  // Whether dictation is offered; empty: the platform's answer.
  std::function<QCoro::Task<bool>()> voiceAvailable;
};

// The smart search page (SmartSearchPage.qml), a plain page over the search
// page: the request and its composer, the four suggestions, the waiting
// messages, the results grid and the messages, the assistant's intro (the
// first-visit reveal out of the application's mark, the greeting), its
// reactions and its place, pose, hide offset and gaze, dictation and the
// remote's focus moves. Every timer runs on the injected clock. Destroying
// the model drops the smart search cell, which cancels a request in flight.
//
// Thread affinity: the UI thread.
class SmartSearchPageModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool tv READ tv NOTIFY contentChanged)
  Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY paletteChanged)
  Q_PROPERTY(ombrix::SmartPalette palette READ palette NOTIFY paletteChanged)
  Q_PROPERTY(double bodyHeight READ bodyHeight WRITE setBodyHeight NOTIFY changed)
  Q_PROPERTY(double keyboardInset READ keyboardInset WRITE setKeyboardInset NOTIFY changed)
  Q_PROPERTY(bool covered READ covered WRITE setCovered NOTIFY changed)
  Q_PROPERTY(bool reducedMotion READ reducedMotion WRITE setReducedMotion NOTIFY changed)
  Q_PROPERTY(bool tickerActive READ tickerActive WRITE setTickerActive NOTIFY changed)
  Q_PROPERTY(bool rightToLeft READ rightToLeft WRITE setRightToLeft NOTIFY changed)
  Q_PROPERTY(double scrollOffset READ scrollOffset WRITE setScrollOffset NOTIFY changed)
  Q_PROPERTY(QString text READ text NOTIFY textChanged)
  Q_PROPERTY(bool submitEnabled READ submitEnabled NOTIFY textChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(ombrix::smart_search_view::State viewState READ viewState NOTIFY changed)
  Q_PROPERTY(bool showIntro READ showIntro NOTIFY changed)
  Q_PROPERTY(bool introPrepared READ introPrepared NOTIFY changed)
  Q_PROPERTY(bool greeting READ greeting NOTIFY changed)
  Q_PROPERTY(double introTop READ introTop NOTIFY changed)
  Q_PROPERTY(double introAvatarSize READ introAvatarSize NOTIFY changed)
  Q_PROPERTY(double loadingAvatarSize READ loadingAvatarSize NOTIFY changed)
  Q_PROPERTY(double composerAvatarSize READ composerAvatarSize NOTIFY changed)
  Q_PROPERTY(bool composerSlotShown READ composerSlotShown NOTIFY changed)
  Q_PROPERTY(ombrix::smart_avatar_slot::Slot avatarTarget READ avatarTarget NOTIFY changed)
  Q_PROPERTY(QString notice READ notice NOTIFY changed)
  Q_PROPERTY(bool truncated READ truncated NOTIFY changed)
  Q_PROPERTY(QString message READ message NOTIFY changed)
  Q_PROPERTY(bool messageIsError READ messageIsError NOTIFY changed)
  Q_PROPERTY(QStringList suggestions READ suggestions CONSTANT)
  Q_PROPERTY(ombrix::ChannelCardsModel* results READ results NOTIFY contentChanged)
  Q_PROPERTY(QString tooltip READ tooltip NOTIFY changed)
  Q_PROPERTY(QString hint READ hint NOTIFY changed)
  Q_PROPERTY(bool voiceAvailable READ voiceAvailable NOTIFY changed)
  Q_PROPERTY(bool listening READ listening NOTIFY changed)
  Q_PROPERTY(QString waitingText READ waitingText NOTIFY waitingChanged)
  Q_PROPERTY(QObject* avatar READ avatarObject NOTIFY contentChanged)
  Q_PROPERTY(QObject* flight READ flightObject NOTIFY contentChanged)

 public:
  using State = smart_search_view::State;
  using Slot = smart_avatar_slot::Slot;
  using Focus = smart_search_view::Focus;

  static constexpr const char* kRevealSeenKey = "smart_search_avatar_reveal_seen";
  static constexpr Millis kRevealDelay{1000};
  static constexpr Millis kReveal{1450};
  static constexpr Millis kGreetingDelay{1000};
  static constexpr Millis kGreeting{1450};
  static constexpr Millis kLaugh{1100};
  static constexpr Millis kDictationTimeout{25000};
  static constexpr Millis kWaitingStep{5000};
  static constexpr int kWaitingMessages = 6;

  struct Suggestion {
    QString label;
    std::string query;
  };

  explicit SmartSearchPageModel(QObject* parent = nullptr);
  SmartSearchPageModel(SmartSearchPageServices services, QObject* parent = nullptr);
  ~SmartSearchPageModel() override;

  void componentComplete() override;
  // Starts a model a test made: listens to the smart search cell, checks
  // voice input, prepares the intro.
  void start();

  bool tv() const { return services_.tv; }
  bool dark() const { return palette_.dark; }
  void setDark(bool dark);
  const SmartPalette& palette() const { return palette_; }
  double bodyHeight() const { return bodyHeight_; }
  void setBodyHeight(double h);
  double keyboardInset() const { return keyboardInset_; }
  void setKeyboardInset(double inset);
  bool covered() const { return covered_; }
  void setCovered(bool covered);
  bool reducedMotion() const { return reducedMotion_; }
  void setReducedMotion(bool reduced);
  bool tickerActive() const { return tickerActive_; }
  void setTickerActive(bool active);
  bool rightToLeft() const { return rightToLeft_; }
  void setRightToLeft(bool rtl);
  double scrollOffset() const { return scrollOffset_; }
  void setScrollOffset(double offset);

  QString text() const { return text_; }
  bool submitEnabled() const { return !text_.trimmed().isEmpty(); }
  bool busy() const { return state_.isLoading; }
  bool hasActivity() const;
  bool keyboardShown() const { return keyboardInset_ > 0; }
  bool showIntro() const { return !hasActivity() && !keyboardShown(); }
  bool hasResults() const;
  State viewState() const;
  bool introPrepared() const { return introPrepared_; }
  bool introStarted() const { return introStarted_; }
  bool greeting() const { return avatarPose_ == SmartAvatarPose::greeting; }
  SmartAvatarPose screenPose() const { return avatarPose_; }
  double introTop() const;
  double introAvatarSize() const;
  double loadingAvatarSize() const { return services_.tv ? 144 : 124; }
  double composerAvatarSize() const { return services_.tv ? 64 : 52; }
  bool composerSlotShown() const { return hasActivity() && !busy(); }
  Slot avatarTarget() const;
  SmartAvatarPose avatarPose() const;
  // Unbounded (infinity) while busy.
  double hideOffset() const;
  QPointF gaze() const { return gaze_; }
  QString notice() const;
  bool truncated() const;
  QString message() const;
  bool messageIsError() const { return state_.error.has_value(); }
  QStringList suggestions() const;
  static const std::vector<Suggestion>& suggestionList();
  ChannelCardsModel* results() const { return results_.get(); }
  QString tooltip() const;
  QString hint() const;
  bool voiceAvailable() const { return voiceAvailable_; }
  bool listening() const { return listening_; }
  QString waitingText() const;
  int waitingIndex() const { return waitingIndex_; }
  const SmartSearchState& state() const { return state_; }
  std::optional<int64_t> allowance() const { return allowance_; }
  // The intro's assistant is on screen (the intro shown, the page current).
  bool introVisible() const;
  const ClockTween& reveal() const { return *reveal_; }
  SmartAvatarMotion& avatar() { return *avatar_; }
  SmartAvatarFlight& flight() { return *flight_; }
  QObject* avatarObject() { return avatar_.get(); }
  QObject* flightObject() { return flight_.get(); }

  // The field's change handler (the text cut to 300 code points).
  Q_INVOKABLE void edit(const QString& text);
  Q_INVOKABLE void submit();
  Q_INVOKABLE void cancel();
  Q_INVOKABLE void suggest(int index);
  // A tap on the intro's assistant: it laughs.
  Q_INVOKABLE void tickleAvatar();
  Q_INVOKABLE void toggleDictation();
  // A control gained the focus: the assistant looks toward (x, y).
  Q_INVOKABLE void lookAt(double x, double y);
  // A frame was drawn (the intro's steps wait for one).
  Q_INVOKABLE void frameDrawn();
  // Follows the frames of `window` (a QQuickWindow) into `frameDrawn`.
  Q_INVOKABLE void attachWindow(QObject* window);
  // A result card's activation.
  void openResult(int index);
  // Shows a state of the request (each publication of the smart search
  // cell comes here; a tool may give one the backend does not produce).
  void show(const SmartSearchState& next) { publish(&state_, next); }

 signals:
  void changed();
  void paletteChanged();
  void textChanged();
  void waitingChanged();
  // The field's text was replaced (a suggestion, dictation, the length cut).
  void textReplaced(const QString& text);
  // Move the focus after the next layout.
  void focusRequested(ombrix::smart_search_view::Focus target);
  // Take the keyboard focus away (a submit off TV).
  void unfocusRequested();
  void scrollToTopRequested();
  // A frame is wanted for a pending intro step.
  void frameRequested();

 private:
  SmartSearchNotifier& notifier() const;
  Clock& clock() const;
  SpeechRecognizer& speech() const;
  void publish(const SmartSearchState* previous, const SmartSearchState& next);
  void update();
  void updateAvatar();
  void environmentChanged();
  QCoro::Task<void> prepareAvatarIntro();
  QCoro::Task<void> checkVoiceAvailability();
  void scheduleAvatarIntro();
  void playAvatarReveal();
  void finishAvatarIntro();
  void reactWithAvatar(SmartAvatarPose pose, Millis duration);
  void endDictation(bool cancel = false, bool updateUI = true);
  void cancelSpeech();
  QCoro::Task<void> runDictation(int64_t generation);
  void fillFromVoice(const std::string& words);
  void replaceText(const QString& text);
  void restartWaiting();

  SmartSearchPageServices services_;
  bool started_ = false;
  SmartPalette palette_ = SmartPalette::of(true);
  double bodyHeight_ = 700;
  double keyboardInset_ = 0;
  bool covered_ = false;
  bool reducedMotion_ = false;
  bool tickerActive_ = true;
  bool rightToLeft_ = false;
  double scrollOffset_ = 0;
  QString text_;
  SmartSearchState state_;
  std::optional<int64_t> allowance_;
  QPointF gaze_{0.0, 0.55};
  std::unique_ptr<ClockTween> reveal_;
  bool introPrepared_ = false;
  bool introStarted_ = false;
  bool introFramePending_ = false;
  std::shared_ptr<KeyValueStore> pendingPreferences_;
  std::unique_ptr<ClockTimer> avatarTimer_;
  SmartAvatarPose avatarPose_ = SmartAvatarPose::idle;
  bool voiceAvailable_ = false;
  bool listening_ = false;
  std::unique_ptr<ClockTimer> dictationTimeout_;
  std::function<void()> restoreSpeechHandlers_;
  int64_t dictationGeneration_ = 0;
  bool submitted_ = false;
  std::optional<size_t> pickedSuggestion_;
  int waitingIndex_ = 0;
  std::unique_ptr<ClockTimer> waitingTimer_;
  std::unique_ptr<ChannelCardsModel> results_;
  std::unique_ptr<SmartAvatarMotion> avatar_;
  std::unique_ptr<SmartAvatarFlight> flight_;
  std::weak_ptr<SmartSearchNotifier> notifier_;
  state::ProviderSubscription subscription_;
  QMetaObject::Connection frames_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix

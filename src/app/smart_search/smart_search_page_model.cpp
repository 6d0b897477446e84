/*
 * Runs the smart search page: it turns the request's state, the text field, the dictation and the
 * page's surroundings into the values the view shows. The request's state comes in through one
 * subscription, handled by `publish`; most other changes come through setters and commands and end
 * in `update`, which aims the avatar and then emits `changed`. View state, pose and slot are
 * worked out from the stored fields whenever they are asked for. `start` has to run first, as it
 * makes the tweens and the notifier link. The coroutines share an alive flag and test it after a
 * wait, before they touch the model.
 */
#include "app/smart_search/smart_search_page_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QQuickWindow>

#include "app/kit/app_context.h"
#include "base/async/async.h"
#include "core/preferences/token_storage.h"
#include "providers/smart_search_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/key_value_store.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/platform/speech_recognizer.h"

namespace ombrix {

namespace {

QString fromStd(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// At most the first `limit` code points of `text` (never half a pair).
QString firstCodePoints(const QString& text, size_t limit) {
  // Counted in code points, so a surrogate pair is one: with a limit of 1, an emoji followed by a
  // letter keeps the whole emoji.
  const QList<uint> points = text.toUcs4();
  if (static_cast<size_t>(points.size()) <= limit) return text;
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()),
                           static_cast<qsizetype>(limit));
}

SmartSearchPageServices appPageServices(AppContext& content, QObject* view) {
  SmartSearchPageServices s;
  s.container = &content.container();
  s.tv = PlatformUtils::isTVCached();
  s.catalogue = appCatalogueServices(content, view);
  return s;
}

QCoro::Task<std::shared_ptr<KeyValueStore>> appPreferences() {
  std::shared_ptr<KeyValueStore> store = TokenStorage::platform().store;
  if (!store) throw std::runtime_error("no preference store");
  co_return store;
}

}  // namespace

const std::vector<SmartSearchPageModel::Suggestion>& SmartSearchPageModel::suggestionList() {
  const AppLocalizations& l = AppLocalizations::instance();
  // Refilled on each call so the labels follow the current language. The reference is to one
  // vector per thread, whose contents the next call replaces.
  static thread_local std::vector<Suggestion> list;
  list = {{l.smartSearchSuggestionRomance(), "Recent romantic comedies"},
          {l.smartSearchSuggestionTrending(), "Movies trending this week"},
          {l.smartSearchSuggestionUnseenComedy(), "A comedy under 90 minutes I haven't seen"},
          {l.smartSearchSuggestionSimilar(), "A movie in the same style as \"Intouchables\""}};
  return list;
}

SmartSearchPageModel::SmartSearchPageModel(QObject* parent) : ContentModel(parent) {}

SmartSearchPageModel::SmartSearchPageModel(SmartSearchPageServices services, QObject* parent)
    : ContentModel(parent), services_(std::move(services)) {}

// The alive flag falls first, so a coroutine that resumes later leaves the model alone. Dictation
// is then cancelled and the recognizer's handlers restored, without an update from an object being
// destroyed.
SmartSearchPageModel::~SmartSearchPageModel() {
  *alive_ = false;
  avatarTimer_.reset();
  waitingTimer_.reset();
  if (listening_) endDictation(true, false);
  subscription_ = {};
}

void SmartSearchPageModel::componentComplete() {
  if (content()) {
    const bool tv = services_.tv;
    services_ = appPageServices(*content(), this);
    services_.tv = services_.tv || tv;
  }
  start();
}

Clock& SmartSearchPageModel::clock() const {
  return services_.clock ? *services_.clock : services_.container->clock();
}

SpeechRecognizer& SmartSearchPageModel::speech() const {
  return services_.speech ? *services_.speech : SpeechRecognizer::instance();
}

SmartSearchNotifier& SmartSearchPageModel::notifier() const {
  return services_.container->read(smartSearchProvider.notifier());
}

void SmartSearchPageModel::start() {
  // Without a container nothing starts, and a later call may still succeed; `update` and
  // `environmentChanged` do nothing until then.
  if (started_ || !services_.container) return;
  started_ = true;
  // At 1 the assistant is fully shown; only `prepareAvatarIntro` sets it back to 0, when the
  // reveal is to play.
  reveal_ = std::make_unique<ClockTween>(clock(), 1);
  avatar_ = std::make_unique<SmartAvatarMotion>(clock(), SmartAvatarPose::idle, gaze_);
  flight_ = std::make_unique<SmartAvatarFlight>(clock());
  ChannelCardsModel::Services cards;
  cards.container = services_.container;
  cards.clock = services_.clock;
  cards.activate = [this](int row, const Channel&) { openResult(row); };
  cards.navigateUp = [this] { emit focusRequested(Focus::input); };
  results_ =
      std::make_unique<ChannelCardsModel>(ChannelCardsModel::Style::Poster, std::move(cards));
  emit contentChanged();
  subscription_ = services_.container->listen(
      smartSearchProvider,
      [this](const SmartSearchState* previous, const SmartSearchState& next) {
        publish(previous, next);
      },
      true);
  notifier_ = notifier().weak_from_this();
  avatar_->setEnvironment(tickerActive_ && !covered_, reducedMotion_);
  detach(checkVoiceAvailability(), "smart-search.voice");
  detach(prepareAvatarIntro(), "smart-search.intro");
  update();
}

// ---- inputs

void SmartSearchPageModel::setDark(bool dark) {
  if (dark == palette_.dark) return;
  palette_ = SmartPalette::of(dark);
  emit paletteChanged();
}

void SmartSearchPageModel::setBodyHeight(double h) {
  if (h == bodyHeight_) return;
  bodyHeight_ = h;
  update();
}

void SmartSearchPageModel::setKeyboardInset(double inset) {
  if (inset == keyboardInset_) return;
  keyboardInset_ = inset;
  environmentChanged();
}

void SmartSearchPageModel::setCovered(bool covered) {
  if (covered == covered_) return;
  covered_ = covered;
  environmentChanged();
}

void SmartSearchPageModel::setReducedMotion(bool reduced) {
  if (reduced == reducedMotion_) return;
  reducedMotion_ = reduced;
  if (flight_) flight_->setReducedMotion(reduced);
  environmentChanged();
}

void SmartSearchPageModel::setTickerActive(bool active) {
  if (active == tickerActive_) return;
  tickerActive_ = active;
  environmentChanged();
}

void SmartSearchPageModel::setRightToLeft(bool rtl) {
  if (rtl == rightToLeft_) return;
  rightToLeft_ = rtl;
  update();
}

void SmartSearchPageModel::setScrollOffset(double offset) {
  if (offset == scrollOffset_) return;
  scrollOffset_ = offset;
  updateAvatar();
}

// The page's surroundings changed: a reveal cut short by another page or
// the keyboard completes at once and is not remembered; with reduced motion
// it completes and is remembered.
void SmartSearchPageModel::environmentChanged() {
  if (!started_) return;
  avatar_->setEnvironment(tickerActive_ && !covered_, reducedMotion_);
  const bool hidden = covered_ || keyboardShown();
  if (introStarted_ && reveal_->value() < 1 && (hidden || reducedMotion_)) {
    // The timer may still hold a reveal waiting for its delay; left alone, it would call
    // `playAvatarReveal` after the value has been set to 1.
    avatarTimer_.reset();
    reveal_->setValue(1);
    if (!hidden) finishAvatarIntro();
  }
  restartWaiting();
  scheduleAvatarIntro();
  update();
}

// ---- derived values

bool SmartSearchPageModel::hasActivity() const {
  return submitted_ || state_.isLoading || state_.result || state_.error;
}

bool SmartSearchPageModel::hasResults() const {
  return state_.result && state_.result->status == "ok" && !state_.result->items.empty();
}

SmartSearchPageModel::State SmartSearchPageModel::viewState() const {
  // The order decides: a running request wins over an earlier result, and a result without cards
  // falls to its message. Activity without any message is `edited`, so the intro doesn't come back
  // while it lasts.
  if (busy()) return State::loading;
  if (hasResults()) return State::results;
  if (!message().isEmpty()) return State::message;
  if (hasActivity()) return State::edited;
  return keyboardShown() ? State::composing : State::intro;
}

// A body 800 high gives 84; one 300 high gives 19, raised to 20.
double SmartSearchPageModel::introTop() const { return std::max(20.0, 0.13 * bodyHeight_ - 20); }

double SmartSearchPageModel::introAvatarSize() const {
  return services_.tv || bodyHeight_ >= 600 ? 108 : 80;
}

SmartSearchPageModel::Slot SmartSearchPageModel::avatarTarget() const {
  if (busy()) return Slot::loading;
  if (hasActivity()) return Slot::composer;
  // Until the store has been read there is no slot: `reveal_` still stands at 1, and the finished
  // assistant would show for a moment before its own reveal.
  if (showIntro() && introPrepared_) return Slot::intro;
  return Slot::none;
}

SmartAvatarPose SmartSearchPageModel::avatarPose() const {
  if (busy()) return SmartAvatarPose::thinking;
  if (state_.error) return SmartAvatarPose::error;
  if (hasResults()) return SmartAvatarPose::success;
  // The reactions held in `avatarPose_` show only in the intro; elsewhere the request alone sets
  // the pose.
  if (showIntro()) return avatarPose_;
  return SmartAvatarPose::idle;
}

double SmartSearchPageModel::hideOffset() const {
  // No scroll offset reaches infinity, so the avatar stays active for the whole request. In the
  // intro of a body 800 high the limit is 84 + 108 = 192.
  if (busy()) return std::numeric_limits<double>::infinity();
  if (hasActivity()) return composerAvatarSize() + 24;
  return introTop() + introAvatarSize();
}

QString SmartSearchPageModel::notice() const {
  if (!state_.result || state_.result->status != "ok") return {};
  const SmartSearchResult& r = *state_.result;
  const bool partial = r.partialMatch && !r.items.empty();
  // The lighthearted line only accompanies a reference or a partial match; alone it gives no
  // notice.
  if (!r.reference && !partial) return {};
  const AppLocalizations& l = AppLocalizations::instance();
  QStringList lines;
  if (r.reference) lines << l.smartSearchBasedOn(fromStd(r.reference->title));
  if (r.lightheartedPreference) lines << l.smartSearchLightheartedPreference();
  if (partial) lines << l.smartSearchPartialMatch();
  return lines.join('\n');
}

bool SmartSearchPageModel::truncated() const { return hasResults() && state_.result->truncated; }

QString SmartSearchPageModel::message() const {
  const AppLocalizations& l = AppLocalizations::instance();
  if (state_.error) {
    const std::string& code = *state_.error;
    if (code == "smart_search_daily_limit" || code == "smart_search_account_budget")
      return l.smartSearchDailyLimit();
    if (code == "smart_search_rate_limit" || code == "smart_search_busy")
      return l.smartSearchRateLimit();
    if (code == "smart_search_invalid_query") return l.smartSearchClarify();
    return l.smartSearchUnavailable();
  }
  if (!state_.result) return {};
  const SmartSearchResult& r = *state_.result;
  if (r.status == "clarify")
    return r.referenceClarification ? l.smartSearchReferenceClarify() : l.smartSearchClarify();
  if (r.status == "unsupported") return l.smartSearchUnsupported();
  if (r.status == "ok" && r.items.empty()) return l.noResults();
  return {};
}

QStringList SmartSearchPageModel::suggestions() const {
  QStringList out;
  for (const Suggestion& s : suggestionList()) out << s.label;
  return out;
}

QString SmartSearchPageModel::tooltip() const {
  const AppLocalizations& l = AppLocalizations::instance();
  QString notice = l.smartSearchAttemptNotice();
  if (state_.remaining) return l.smartSearchRemaining(*state_.remaining) + '\n' + notice;
  if (allowance_) return l.smartSearchAccountAllowance(*allowance_) + '\n' + notice;
  return notice;
}

QString SmartSearchPageModel::hint() const {
  const AppLocalizations& l = AppLocalizations::instance();
  return listening_ ? l.voiceSearchListening() : l.smartSearchHint();
}

QString SmartSearchPageModel::waitingText() const {
  const AppLocalizations& l = AppLocalizations::instance();
  switch (waitingIndex_) {
    case 1:
      return l.smartSearchWaitingSofa();
    case 2:
      return l.smartSearchWaitingRemote();
    case 3:
      return l.smartSearchWaitingCasting();
    case 4:
      return l.smartSearchWaitingRobots();
    case 5:
      return l.smartSearchWaitingSuspense();
    default:
      return l.smartSearchWaitingPopcorn();
  }
}

bool SmartSearchPageModel::introVisible() const { return *alive_ && showIntro() && !covered_; }

// ---- the state of the request

void SmartSearchPageModel::publish(const SmartSearchState* previous, const SmartSearchState& next) {
  const bool wasBusy = previous && previous->isLoading;
  state_ = next;
  if (next.result) allowance_ = next.result->limit;
  if (results_) results_->setChannels(hasResults() ? state_.result->items : std::vector<Channel>{});
  if (next.isLoading && !wasBusy) {
    waitingIndex_ = 0;
    emit waitingChanged();
  }
  restartWaiting();
  // On a TV the focus follows the request: to the action while it runs, then to the first result,
  // or to the field when there is none. `wasBusy` keeps other changes of state from moving it.
  if (services_.tv) {
    if (next.isLoading)
      emit focusRequested(Focus::action);
    else if (wasBusy)
      emit focusRequested(hasResults() ? Focus::firstResult : Focus::input);
  }
  update();
}

// The waiting messages step every 5 s while a request runs and the page
// may animate.
void SmartSearchPageModel::restartWaiting() {
  const bool run = busy() && tickerActive_ && !covered_;
  if (!run) {
    waitingTimer_.reset();
    return;
  }
  // A running timer is kept, so changes of state during a request don't delay the next message.
  if (waitingTimer_) return;
  waitingTimer_ = clock().schedule(
      kWaitingStep,
      [this] {
        waitingIndex_ = (waitingIndex_ + 1) % kWaitingMessages;
        emit waitingChanged();
      },
      true);
}

void SmartSearchPageModel::update() {
  if (!started_) return;
  updateAvatar();
  emit changed();
}

void SmartSearchPageModel::updateAvatar() {
  if (!started_) return;
  const Slot target = avatarTarget();
  const SmartAvatarPose pose = avatarPose();
  flight_->setTarget(
      target == Slot::none ? std::nullopt : std::optional<int>(static_cast<int>(target)), pose,
      reducedMotion_);
  const bool active = target != Slot::none && scrollOffset_ < hideOffset();
  // Only the intro follows the reveal; in the other slots the motion gets no tween.
  avatar_->configure(pose, gaze_, active, target == Slot::intro ? reveal_.get() : nullptr);
}

// ---- the field, the composer, the suggestions

void SmartSearchPageModel::replaceText(const QString& text) {
  // Stored before the signals, so an `edit` the field sends back with the same text finds nothing
  // to change in `text_`.
  text_ = text;
  emit textReplaced(text);
  emit textChanged();
}

void SmartSearchPageModel::edit(const QString& typed) {
  const QString text = firstCodePoints(typed, kSmartSearchMaxCodePoints);
  // A cut text has to go back to the field through `replaceText`; otherwise the field already
  // holds it and only `textChanged` is due.
  if (text != typed)
    replaceText(text);
  else if (text != text_) {
    text_ = text;
    emit textChanged();
  }
  if (listening_) endDictation(true);
  pickedSuggestion_.reset();
  if (state_.result || state_.error) {
    if (auto n = notifier_.lock()) n->clear();
  }
  // An emptied field ends the activity that a submit began.
  if (text.isEmpty()) submitted_ = false;
  update();
}

void SmartSearchPageModel::submit() {
  if (text_.trimmed().isEmpty() || busy()) return;
  if (listening_) endDictation(true);
  // A submit ends the intro for good: no later frame starts it, a waiting reveal or greeting is
  // dropped, and a reveal in progress jumps to its end.
  introStarted_ = true;
  avatarTimer_.reset();
  if (reveal_->value() < 1) reveal_->setValue(1);
  submitted_ = true;
  avatarPose_ = SmartAvatarPose::idle;
  update();
  if (!services_.tv) emit unfocusRequested();
  emit scrollToTopRequested();
  std::string query = text_.toStdString();
  // The suggestion's own query is sent only while the field still shows its label; any other text
  // goes out as typed.
  if (pickedSuggestion_ && suggestionList()[*pickedSuggestion_].label == text_)
    query = suggestionList()[*pickedSuggestion_].query;
  if (auto n = notifier_.lock()) detach(n->search(std::move(query)), "smart-search");
}

void SmartSearchPageModel::cancel() {
  if (auto n = notifier_.lock()) n->cancel();
  submitted_ = false;
  update();
}

void SmartSearchPageModel::suggest(int index) {
  const auto& list = suggestionList();
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return;
  replaceText(list[static_cast<size_t>(index)].label);
  edit(text_);
  // Has to follow `edit`, which clears the pick.
  pickedSuggestion_ = static_cast<size_t>(index);
  emit focusRequested(services_.tv ? Focus::action : Focus::input);
}

void SmartSearchPageModel::lookAt(double x, double y) {
  const QPointF g(x, y);
  if (g == gaze_) return;
  gaze_ = g;
  updateAvatar();
}

void SmartSearchPageModel::openResult(int index) {
  if (!results_) return;
  const std::vector<Channel>& list = results_->channels();
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return;
  services_.catalogue.open(list[static_cast<size_t>(index)], list);
}

// ---- the intro

QCoro::Task<void> SmartSearchPageModel::prepareAvatarIntro() {
  std::shared_ptr<bool> alive = alive_;
  bool seen = true;
  std::shared_ptr<KeyValueStore> store;
  try {
    QCoro::Task<std::shared_ptr<KeyValueStore>> opened;
    if (services_.openPreferences)
      opened = services_.openPreferences();
    else
      opened = appPreferences();
    store = co_await std::move(opened);
    const std::optional<std::string> value = store->get(kRevealSeenKey);
    seen = value.has_value() && *value == "true";
  } catch (...) {
    // An unreadable store counts as seen: the reveal does not play.
    seen = true;
    store.reset();
  }
  if (!*alive || introPrepared_) co_return;
  if (!seen) pendingPreferences_ = store;
  // A submit during the read has set `introStarted_`, and then the reveal must not start from 0.
  const bool play = !seen && !introStarted_ && !reducedMotion_;
  // Set before the slot opens with `introPrepared_`, so the first frame with the avatar already
  // has the right value.
  reveal_->setValue(play ? 0 : 1);
  introPrepared_ = true;
  update();
  scheduleAvatarIntro();
}

void SmartSearchPageModel::scheduleAvatarIntro() {
  if (!introPrepared_ || introStarted_) return;
  // The intro waits for a drawn frame, so its delay begins when the page is on screen and not
  // while it loads. The flag comes before the signal, as `frameDrawn` ignores a frame without it.
  introFramePending_ = true;
  emit frameRequested();
}

void SmartSearchPageModel::attachWindow(QObject* window) {
  auto* quick = qobject_cast<QQuickWindow*>(window);
  disconnect(frames_);
  if (!quick) return;
  // Swapped on the render thread; handled on this one.
  frames_ = connect(
      quick, &QQuickWindow::frameSwapped, this, [this] { frameDrawn(); }, Qt::QueuedConnection);
  connect(this, &SmartSearchPageModel::frameRequested, quick, &QQuickWindow::update,
          Qt::UniqueConnection);
  // A request emitted before a window was attached reached no one, so a frame is asked for here.
  quick->update();
}

void SmartSearchPageModel::frameDrawn() {
  if (!introFramePending_) return;
  introFramePending_ = false;
  // Hidden, the request is spent without starting the intro; `environmentChanged` asks again once
  // the page's surroundings change.
  if (introStarted_ || !introVisible()) return;
  introStarted_ = true;
  if (reveal_->value() < 1 && !reducedMotion_) {
    avatarTimer_ = clock().schedule(kRevealDelay, [this] { playAvatarReveal(); });
  } else {
    reveal_->setValue(1);
    finishAvatarIntro();
  }
}

void SmartSearchPageModel::playAvatarReveal() {
  if (!introVisible()) {
    reveal_->setValue(1);
    return;
  }
  // Only a run that reaches its end finishes the intro; one cut short
  // (`setValue`, the page closing) ends quietly.
  auto connection = std::make_shared<QMetaObject::Connection>();
  *connection = connect(reveal_.get(), &ClockTween::finished, this, [this, connection] {
    // The shared handle lets the slot cut its own connection, so a later run of the same tween
    // doesn't finish the intro twice.
    disconnect(*connection);
    finishAvatarIntro();
  });
  connect(
      reveal_.get(), &ClockTween::stopped, this, [connection] { disconnect(*connection); },
      Qt::SingleShotConnection);
  // The time shrinks with the distance left, which keeps the speed: from 0.25, three quarters of
  // `kReveal` remain.
  const double from = reveal_->value();
  reveal_->run(from, Millis(static_cast<int64_t>(std::llround(kReveal.count() * (1 - from)))));
}

void SmartSearchPageModel::finishAvatarIntro() {
  // While the page is hidden the reveal isn't marked as seen and no greeting is set.
  if (!introVisible()) return;
  if (auto store = std::move(pendingPreferences_)) {
    pendingPreferences_.reset();
    // The store is a parameter and not a capture: the coroutine keeps its parameters, while the
    // lambda's captures would go with the temporary at the end of this statement, before the write
    // is done.
    detach(
        [](std::shared_ptr<KeyValueStore> s) -> QCoro::Task<void> {
          try {
            co_await s->set(kRevealSeenKey, "true");
          } catch (...) {
            // A failed write only means the reveal plays once more.
          }
        }(store),
        "smart-search.intro");
  }
  avatarTimer_ = clock().schedule(
      kGreetingDelay, [this] { reactWithAvatar(SmartAvatarPose::greeting, kGreeting); });
}

void SmartSearchPageModel::reactWithAvatar(SmartAvatarPose pose, Millis duration) {
  // A repeated tap during a laugh changes nothing, so it doesn't lengthen the laugh.
  if (!introVisible() || reveal_->value() < 1 || avatarPose_ == pose) return;
  // One timer serves the reveal, the greeting and the way back to idle. A laugh thus takes the
  // place of a greeting, waiting or running.
  avatarTimer_.reset();
  avatarPose_ = pose;
  update();
  avatarTimer_ = clock().schedule(duration, [this] {
    avatarPose_ = SmartAvatarPose::idle;
    update();
  });
}

void SmartSearchPageModel::tickleAvatar() {
  if (services_.tv) return;
  reactWithAvatar(SmartAvatarPose::laughing, kLaugh);
}

// ---- dictation

QCoro::Task<void> SmartSearchPageModel::checkVoiceAvailability() {
  std::shared_ptr<bool> alive = alive_;
  QCoro::Task<bool> asked;
  if (services_.voiceAvailable)
    asked = services_.voiceAvailable();
  else
    asked = PlatformUtils::isTvVoiceSearchAvailable();
  const bool available = co_await std::move(asked);
  if (!*alive || !available) co_return;
  voiceAvailable_ = true;
  update();
}

void SmartSearchPageModel::toggleDictation() {
  if (listening_) {
    endDictation(true);
    return;
  }
  // The number marks this session. `endDictation` raises it too, so callbacks of an ended session
  // find themselves stale.
  const int64_t generation = ++dictationGeneration_;
  // Set before the recognizer is ready, so a second toggle in the meantime ends the session rather
  // than start another.
  listening_ = true;
  update();
  detach(runDictation(generation), "smart-search.dictation");
}

QCoro::Task<void> SmartSearchPageModel::runDictation(int64_t generation) {
  std::shared_ptr<bool> alive = alive_;
  // The flag is tested first: `dictationGeneration_` may only be read while the model exists.
  const auto active = [this, alive, generation] {
    return *alive && dictationGeneration_ == generation;
  };
  SpeechRecognizer& recognizer = speech();
  try {
    const bool available = co_await recognizer.initialize(recognizer.errorHandler);
    if (!active()) co_return;
    if (!available) {
      endDictation();
      co_return;
    }
    // The recognizer's handlers are saved before they're replaced below. A saved pair also tells
    // `endDictation` that this session has taken the recognizer and may cancel it.
    restoreSpeechHandlers_ = [&recognizer, error = recognizer.errorHandler,
                              status = recognizer.statusHandler] {
      recognizer.errorHandler = error;
      recognizer.statusHandler = status;
    };
    recognizer.errorHandler = [this, active](const std::string&) {
      if (active()) endDictation(true);
    };
    recognizer.statusHandler = [this, active](const std::string& status) {
      if (active() && status == "done") endDictation();
    };
    dictationTimeout_ = clock().schedule(kDictationTimeout, [this, active] {
      if (active()) endDictation(true);
    });
    SpeechListenOptions options;
    options.partialResults = false;
    options.mode = SpeechListenMode::dictation;
    recognizer.listen(std::move(options), [this, active](const SpeechRecognitionResult& result) {
      if (!active() || !result.finalResult) return;
      // Ended first, so that `edit` inside `fillFromVoice` no longer finds a dictation to cancel.
      endDictation();
      fillFromVoice(result.words);
    });
  } catch (...) {
    if (active()) endDictation(true);
  }
}

void SmartSearchPageModel::endDictation(bool cancel, bool updateUI) {
  // Raised first, so callbacks fired by the cancel below count as stale.
  ++dictationGeneration_;
  dictationTimeout_.reset();
  // Moved out and cleared before use, so a nested call can't restore twice.
  std::function<void()> restore = std::move(restoreSpeechHandlers_);
  restoreSpeechHandlers_ = nullptr;
  if (restore) {
    // Cancelled while this session's handlers, now inert, are still in place; the restored ones
    // then miss the calls the cancel makes at once.
    if (cancel) cancelSpeech();
    restore();
  }
  if (updateUI) {
    listening_ = false;
    update();
  }
}

void SmartSearchPageModel::cancelSpeech() {
  try {
    speech().cancel();
  } catch (const std::runtime_error&) {
    // A platform error or a missing platform implementation.
  }
}

void SmartSearchPageModel::fillFromVoice(const std::string& words) {
  // Trimmed before the cut, so blanks at the ends don't use up the limit.
  const QString text = firstCodePoints(fromStd(words).trimmed(), kSmartSearchMaxCodePoints);
  if (text.isEmpty()) return;
  replaceText(text);
  // `replaceText` fills the field; `edit` then clears the old result and any picked suggestion.
  edit(text);
  emit focusRequested(Focus::action);
}

}  // namespace ombrix

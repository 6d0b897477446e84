/*
 * Turns what the user types, says or picks into searches, and turns the search state that comes
 * back into what the page shows. Text first lands in query_, the field's own value; search() hands
 * it to the notifier, and the answer returns through the subscription to publish(), which stores
 * it in state_, feeds the card models and emits the change signals. The body, titles and hints are
 * computed from state_, so they follow the query last searched and not the one being typed.
 * start() has to run first, since it builds the card models and subscriptions. Coroutines, the
 * debounce timer and the speech callbacks hold a weak reference to alive_ and do nothing once the
 * model is gone.
 */
#include "app/search/search_screen_model.h"

#include <algorithm>

#include <QCoreApplication>
#include <QLocale>
#include <QMetaObject>
#include <QQuickWindow>
#include <QTimer>

#include "app/kit/app_context.h"
#include "app/kit/on_screen_keyboard_model.h"
#include "base/async/async.h"
#include "core/preferences/token_storage.h"
#include "providers/profile_cells.h"
#include "providers/search_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/platform/speech_recognizer.h"

namespace ombrix {

namespace {

// The length is passed along, so text with an embedded NUL is converted whole.
QString fromStd(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string toStd(const QString& s) { return s.toStdString(); }

bool blank(const QString& text) { return text.trimmed().isEmpty(); }

// clock, speech and keyboardLanguage stay at their defaults here, which makes clock(), speech()
// and keyboardRows() fall back to the container's clock, the process's recogniser and the system
// locale.
SearchScreenServices appSearchServices(AppContext& content, QObject* view) {
  SearchScreenServices s;
  s.container = &content.container();
  s.tv = PlatformUtils::isTVCached();
  s.catalogue = appCatalogueServices(content, view);
  return s;
}

QString sectionTitle(const QString& title, size_t count) {
  return title + " (" + QString::number(static_cast<qint64>(count)) + ")";
}

}  // namespace

SearchScreenModel::SearchScreenModel(QObject* parent) : ContentModel(parent) {}

SearchScreenModel::SearchScreenModel(SearchScreenServices services, bool openDiscover,
                                     QObject* parent)
    : ContentModel(parent), services_(std::move(services)), openDiscover_(openDiscover) {}

SearchScreenModel::~SearchScreenModel() {
  *alive_ = false;
  // window_ turns null by itself when the window is destroyed, and its connection goes with it, so
  // there is then nothing left to disconnect.
  if (window_) QObject::disconnect(frames_);
  // start() is where voice input is set up, so a model that was not started leaves the shared
  // recogniser alone.
  if (started_) speech().stop();
  debounce_.reset();
  searchSubscription_ = {};
  recentSubscription_ = {};
  profileSubscription_ = {};
  // Cleared once the page is gone, so the next visit starts empty and the
  // view tree is not rebuilt while it is torn down.
  if (auto notifier = searchNotifier_.lock()) {
    std::weak_ptr<SearchNotifier> weak = notifier;
    // The application is the timer's context because this object no longer exists when the call
    // runs on a later turn of the event loop. The notifier is held weakly, so it may also go away
    // in between.
    QTimer::singleShot(0, QCoreApplication::instance(), [weak] {
      if (auto n = weak.lock()) n->clear();
    });
  }
}

// Within an app context the services are replaced by the app's own; without one, those given to
// the constructor stay. Either way this must come before start(), which subscribes through
// services_.container.
void SearchScreenModel::componentComplete() {
  if (content()) {
    const bool tv = services_.tv;
    services_ = appSearchServices(*content(), this);
    // The page chose its layout from `tv` when it was made, before this.
    if (services_.tv != tv) emit contentChanged();
  }
  start();
}

SpeechRecognizer& SearchScreenModel::speech() const {
  return services_.speech ? *services_.speech : SpeechRecognizer::instance();
}

// Needs a container unless a clock was supplied, because the fallback dereferences it.
Clock& SearchScreenModel::clock() const {
  return services_.clock ? *services_.clock : services_.container->clock();
}

SearchNotifier& SearchScreenModel::notifier() const {
  return services_.container->read(searchProvider.notifier());
}

// A row's cards (`row`), or the grid's (none).
std::unique_ptr<ChannelCardsModel> SearchScreenModel::makeCards(std::optional<Section> row) {
  ChannelCardsModel::Services s;
  s.container = services_.container;
  s.clock = services_.clock;
  // The list is looked up when a card is activated, not captured now: the model that will hold it
  // is still being built at this point. The whole row or grid goes along with the chosen card.
  s.activate = [this, row](int, const Channel& item) {
    const ChannelCardsModel* list = !row                      ? grid_.get()
                                    : *row == Section::movies ? movies_.get()
                                    : *row == Section::series ? series_.get()
                                                              : live_.get();
    openResult(item, list->channels());
  };
  if (row) {
    s.navigatePrevious = [this] { emit keyboardFocusRequested(); };
    // Indexed by the value of Section, so the order must match the enum: movies 0, series 1, live
    // 2.
    static const char* ids[] = {"search:movies", "search:series", "search:live"};
    s.focusRowId = ids[static_cast<int>(*row)];
  }
  return std::make_unique<ChannelCardsModel>(ChannelCardsModel::Style::Poster, std::move(s));
}

void SearchScreenModel::start() {
  // Without a container started_ stays false, so a later call can still start the model; a second
  // call after a successful start does nothing.
  if (started_ || !services_.container) return;
  started_ = true;
  // publish() dereferences all four models without a null check, so they are built before the
  // search subscription is made.
  movies_ = makeCards(Section::movies);
  series_ = makeCards(Section::series);
  live_ = makeCards(Section::live);
  grid_ = makeCards(std::nullopt);
  emit cardsChanged();

  searchNotifier_ = notifier().weak_from_this();
  searchSubscription_ = services_.container->listen(
      searchProvider, [this](const SearchState*, const SearchState& next) { publish(next); }, true);
  recentSubscription_ = services_.container->listen(
      recentSearchesProvider,
      [this](const std::vector<std::string>*, const std::vector<std::string>& next) {
        QStringList out;
        out.reserve(static_cast<qsizetype>(next.size()));
        for (const std::string& term : next) out << fromStd(term);
        // An unchanged list emits nothing, which spares the view a rebuild of its delegates.
        if (out == recents_) return;
        recents_ = std::move(out);
        emit recentSearchesChanged();
      },
      true);
  profileSubscription_ = services_.container->listen(
      currentProfileProvider,
      [this](const state::AsyncValue<Profile>*, const state::AsyncValue<Profile>& next) {
        // While the profile is loading or has failed there is no value, and the recent searches
        // are left as they are until one arrives.
        if (const auto& profile = next.valueOrNull())
          detach(services_.container->read(recentSearchesProvider.notifier()).loadFor(profile->id),
                 "search.recents");
      },
      true);
  if (services_.tv) detach(initSpeech(), "search.speech");
  // Chip labels are translated text held in a list, so a change of locale has to announce the list
  // again even though the filter is the same.
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &SearchScreenModel::filterChipsChanged);
  emit changed();
  emit filterChipsChanged();
  emit actorListChanged();
}

void SearchScreenModel::setOpenDiscover(bool on) {
  if (on == openDiscover_) return;
  openDiscover_ = on;
  emit contentChanged();
}

void SearchScreenModel::setCovered(bool covered) {
  if (covered == covered_) return;
  covered_ = covered;
  emit coveredChanged();
}

// Only the first window is followed, and none once a frame was seen. The slot is queued because
// frameSwapped can be emitted from the render thread, while this model belongs to the UI thread.
void SearchScreenModel::attachWindow(QObject* window) {
  auto* quick = qobject_cast<QQuickWindow*>(window);
  if (!quick || frameSeen_ || window_) return;
  window_ = quick;
  frames_ = QObject::connect(
      quick, &QQuickWindow::frameSwapped, this, [this] { firstFrame(); }, Qt::QueuedConnection);
  // Asks for a frame, since an idle scene would not draw one and frameSwapped would not come.
  quick->update();
}

void SearchScreenModel::firstFrame() {
  // A queued frame signal can still be delivered after the disconnect, and the view may call this
  // directly, so the flag keeps the steps below to one run.
  if (frameSeen_) return;
  frameSeen_ = true;
  if (window_) QObject::disconnect(frames_);
  // A page pushed on top meanwhile keeps the wizard closed.
  if (openDiscover_ && !covered_) emit discoverRequested();
  // The TV layout has no filter bar: a filter left over from another
  // layout goes, and a set query runs again without it.
  if (services_.tv && state_.typeFilter) detach(notifier().setTypeFilter(std::nullopt), "search");
}

const char* SearchScreenModel::bodyKey(Body body, bool tv) {
  if (tv) return body == Body::idle ? "tv-search-idle" : "tv-search-results";
  return body == Body::idle ? "search-idle" : "search-results";
}

const char* SearchScreenModel::resultsKey(Results results) {
  // There is no default case, so a compiler can warn when a new Results value has no key. The
  // empty string after the switch covers values outside the enum.
  switch (results) {
    case Results::loading:
      return "search-loading";
    case Results::error:
      return "search-error";
    case Results::actorsLoading:
      return "search-actors-loading";
    case Results::actors:
      return "search-actors";
    case Results::grid:
      return "search-grid";
    case Results::sections:
      return "search-sections";
    case Results::noResults:
      return "search-no-results";
  }
  return "";
}

// Takes 30 % of the screen, held between 360 and 520, then caps that at 45 % so a narrow screen
// keeps room for results. A width of 1920 gives 576, held to 520; a width of 600 gives 180, raised
// to 360 and then capped at 270.
double SearchScreenModel::tvSearchPanelWidth(double screenWidth) {
  const double w = std::clamp(0.3 * screenWidth, 360.0, 520.0);
  return std::clamp(w, 0.0, std::max(0.0, 0.45 * screenWidth));
}

std::vector<QStringList> SearchScreenModel::tvSearchKeyboardRows(const std::string& languageCode) {
  const auto split = [](const char* row) { return QString(row).split(' '); };
  // The match is exact: a bare "fr" selects AZERTY, whereas a full locale name such as "fr_FR"
  // would get QWERTY. keyboardRows() cuts the system's name to two letters for this reason.
  if (languageCode == "fr")
    return {split("a z e r t"), split("y u i o p"), split("q s d f g"), split("h j k l m"),
            split("w x c v b n")};
  return {split("q w e r t"), split("y u i o p"), split("a s d f g"), split("h j k l"),
          split("z x c v b n m")};
}

std::vector<QStringList> SearchScreenModel::tvSearchSymbolRows() {
  return {QString("1 2 3 4 5").split(' '), QString("6 7 8 9 0").split(' '),
          QString("+ - . _ @").split(' '), QString("# & / : '").split(' ')};
}

// Judged by the searched query, so typing the first letter does not leave the idle page until the
// notifier publishes a state with a query.
SearchScreenModel::Body SearchScreenModel::body() const {
  return state_.query.empty() ? Body::idle : Body::results;
}

// The order of the tests decides the view. An error takes the whole area only when nothing was
// found and no actors are still loading; with anything to show, the results stay and
// showErrorHint() reports the problem. On TV the type filter is ignored, so neither the actors
// views nor the grid appear there.
SearchScreenModel::Results SearchScreenModel::results() const {
  const SearchState& s = state_;
  const bool actorsMode = !services_.tv && s.typeFilter == "actors";
  if (s.isLoading && !actorsMode) return Results::loading;
  if (s.hasError && s.results.empty() && s.actors.empty() && !s.isLoadingActors)
    return Results::error;
  if (actorsMode) {
    if (s.isLoadingActors) return Results::actorsLoading;
    if (!s.actors.empty()) return Results::actors;
    return Results::noResults;
  }
  if (!s.results.empty() || !s.actors.empty() || s.isLoadingActors)
    return !services_.tv && s.typeFilter ? Results::grid : Results::sections;
  return Results::noResults;
}

// No filter becomes an empty string, which equals the value of the "all" chip, so that chip is the
// selected one.
QString SearchScreenModel::typeFilter() const {
  return state_.typeFilter ? fromStd(*state_.typeFilter) : QString();
}

QVariantList SearchScreenModel::filterChips() const {
  const AppLocalizations& l10n = AppLocalizations::instance();
  const QString current = typeFilter();
  QVariantList out;
  const auto chip = [&](const QString& label, const QString& value) {
    out << QVariantMap{{"label", label}, {"value", value}, {"selected", value == current}};
  };
  chip(l10n.all(), "");
  chip(l10n.movies(), "movie");
  chip(l10n.series(), "series");
  chip(l10n.live(), "live");
  chip(l10n.castAndCrew(), "actors");
  return out;
}

QString SearchScreenModel::countText() const {
  if (state_.results.empty()) return {};
  const AppLocalizations& l10n = AppLocalizations::instance();
  // The number is the state's total, not the count of loaded cards: with 20 results loaded and a
  // total of 135, the line says 135.
  return state_.total == 1 ? l10n.oneResult() : l10n.nResults(state_.total);
}

// Needs something on screen, since an empty page has its own error or no-results view. On TV a
// local search alone does not raise the hint; there it takes an error.
bool SearchScreenModel::showErrorHint() const {
  const bool something = !state_.results.empty() || !state_.actors.empty();
  if (services_.tv) return state_.hasError && something;
  return (state_.hasError || state_.isLocalSearch) && something;
}

QString SearchScreenModel::errorHintText() const {
  const AppLocalizations& l10n = AppLocalizations::instance();
  // When a search is both local and failed, the local fallback text wins.
  return state_.isLocalSearch ? l10n.searchLocalFallback() : l10n.somethingWentWrong();
}

QString SearchScreenModel::noResultsText() const {
  return AppLocalizations::instance().noResultsFor(searchedQuery());
}

QVariantList SearchScreenModel::actors() const {
  QVariantList out;
  out.reserve(static_cast<qsizetype>(state_.actors.size()));
  for (const ActorSearchResult& a : state_.actors) {
    // A missing text and an empty one are treated alike: both show a dash.
    const QString knownFor = a.knownFor ? fromStd(*a.knownFor) : QString();
    out << QVariantMap{{"id", static_cast<qint64>(a.id)},
                       {"name", fromStd(a.name)},
                       {"knownFor", knownFor.isEmpty() ? QString::fromUtf8("\u2014") : knownFor},
                       {"photo", a.profileUrl ? fromStd(*a.profileUrl) : QString()}};
  }
  return out;
}

// The titles count the cards held by the row, giving for example "Movies (12)", and show 0 before
// start() has made the models.
QString SearchScreenModel::moviesTitle() const {
  return sectionTitle(AppLocalizations::instance().movies(),
                      static_cast<size_t>(movies_ ? movies_->count() : 0));
}
QString SearchScreenModel::seriesTitle() const {
  return sectionTitle(AppLocalizations::instance().series(),
                      static_cast<size_t>(series_ ? series_->count() : 0));
}
QString SearchScreenModel::liveTitle() const {
  return sectionTitle(AppLocalizations::instance().live(),
                      static_cast<size_t>(live_ ? live_->count() : 0));
}
QString SearchScreenModel::actorsTitle() const {
  return sectionTitle(AppLocalizations::instance().castAndCrew(), state_.actors.size());
}

void SearchScreenModel::publish(const SearchState& next) {
  // Both comparisons need the previous state, so they come before state_ is overwritten.
  const bool chipsChanged = next.typeFilter != state_.typeFilter;
  const bool actorsChanged = next.actors != state_.actors;
  state_ = next;
  // Only the shown view's cards are fed: the grid of one type, or the rows.
  if (!services_.tv && next.typeFilter && *next.typeFilter != "actors") {
    // Rows that are already empty are skipped, so switching to the grid does not reset models that
    // hold nothing.
    for (ChannelCardsModel* row : {movies_.get(), series_.get(), live_.get()})
      if (row->count() > 0) row->setChannels({});
    grid_->applyChannels(state_.results);
  } else {
    if (grid_->count() > 0) grid_->setChannels({});
    // A later answer lands anywhere in a row (the backend's lead the local
    // ones): applied around the held cards, so the first cards and the
    // focus stay.
    std::vector<const Channel*> films, shows, channels;
    // The rows receive pointers into state_.results, which is why they are built after the
    // assignment above and must not be kept past the next publication. Relative order within a
    // type is kept, and results of another type appear in no row.
    for (const Channel& c : state_.results) {
      if (c.type == "movie")
        films.push_back(&c);
      else if (c.type == "series")
        shows.push_back(&c);
      else if (c.type == "live")
        channels.push_back(&c);
    }
    movies_->applyChannels(films);
    series_->applyChannels(shows);
    live_->applyChannels(channels);
  }
  // Emitted after the cards are fed, because the row titles are read again on this signal and take
  // their counts from the models.
  emit changed();
  // Lists given to views as models: a new one rebuilds every delegate, so
  // they change only when their content does.
  if (chipsChanged) emit filterChipsChanged();
  if (actorsChanged) emit actorListChanged();
}

// Sets the field's text without searching. voiceChanged is emitted too because queryBoxText and
// queryBoxPlaceholder depend on the query but are announced by that signal.
void SearchScreenModel::updateController(const QString& text) {
  if (text == query_) return;
  query_ = text;
  emit queryChanged();
  emit voiceChanged();
}

void SearchScreenModel::search(const QString& text) {
  detach(notifier().search(toStd(text)), "search");
}

void SearchScreenModel::edit(const QString& text) {
  updateController(text);
  // Each edit replaces the pending timer: edits at 0 ms and 300 ms lead to a single search at 700
  // ms, with the second text.
  cancelDebounce();
  std::weak_ptr<bool> alive = alive_;
  debounce_ = clock().schedule(kDebounce, [this, alive, text] {
    if (alive.expired()) return;
    // Makes debouncePending() false before the search begins.
    debounce_.reset();
    search(text);
  });
}

void SearchScreenModel::clearQuery() {
  // A pending edit would otherwise fire after the clear and bring the old query back.
  cancelDebounce();
  updateController({});
  notifier().clear();
}

void SearchScreenModel::pickRecentSearch(const QString& text) {
  cancelDebounce();
  updateController(text);
  emit queryFocusRequested();
  search(text);
}

void SearchScreenModel::removeRecentSearch(const QString& text) {
  detach(services_.container->read(recentSearchesProvider.notifier()).remove(toStd(text)),
         "search.recents");
}

void SearchScreenModel::clearRecentSearches() {
  detach(services_.container->read(recentSearchesProvider.notifier()).clear(), "search.recents");
}

void SearchScreenModel::setTypeFilter(const QString& filter) {
  std::optional<std::string> value;
  if (!filter.isEmpty()) value = toStd(filter);
  detach(notifier().setTypeFilter(std::move(value)), "search");
}

// Repeats the query the failed state belongs to, even if the field has been edited since.
void SearchScreenModel::retry() { search(searchedQuery()); }

// Text is debounced through edit(), while an empty or all-space query skips the wait and is
// searched at once. Deleting the last letter therefore takes effect immediately.
void SearchScreenModel::setTvQuery(const QString& text) {
  updateController(text);
  if (!blank(text)) {
    edit(text);
    return;
  }
  cancelDebounce();
  search(text);
}

void SearchScreenModel::submitTvQuery(const QString& text) {
  cancelDebounce();
  updateController(text);
  search(text);
}

void SearchScreenModel::typeKey(const QString& character) { setTvQuery(query_ + character); }
void SearchScreenModel::typeSpace() { setTvQuery(query_ + ' '); }
// On an empty query nothing happens, not even a new search.
void SearchScreenModel::typeBackspace() {
  // Whole characters: an emoji is never split into a lone surrogate.
  if (!query_.isEmpty()) setTvQuery(withoutLastCharacter(query_));
}
void SearchScreenModel::typeClear() { setTvQuery({}); }

void SearchScreenModel::toggleSymbols() {
  symbols_ = !symbols_;
  emit keyboardChanged();
}

QVariantList SearchScreenModel::keyboardRows() const {
  std::string language = services_.keyboardLanguage;
  // The language part of the system locale's name is used: "fr_FR" becomes "fr".
  if (language.empty()) language = toStd(QLocale::system().name().left(2));
  QVariantList out;
  // Each row is wrapped in its own QVariant so the view receives a list of rows rather than one
  // flat list of keys.
  for (const QStringList& row : symbols_ ? tvSearchSymbolRows() : tvSearchKeyboardRows(language))
    out << QVariant(row);
  return out;
}

// Key releases are left unused, so a character is not entered twice. Backspace counts as used even
// on an empty query; keys without text, or with control characters, are handed back to the caller.
bool SearchScreenModel::hardwareKey(int qtKey, const QString& text, bool press) {
  if (!press) return false;
  if (qtKey == Qt::Key_Backspace) {
    typeBackspace();
    return true;
  }
  if (text.isEmpty() || hasControlCharacter(text)) return false;
  setTvQuery(query_ + text);
  return true;
}

QString SearchScreenModel::queryBoxText() const {
  if (!query_.isEmpty()) return query_;
  const AppLocalizations& l10n = AppLocalizations::instance();
  return listening_ ? l10n.voiceSearchListening() : l10n.searchHint();
}

QCoro::Task<void> SearchScreenModel::initSpeech() {
  // Copied before the first suspension: the page may be closed during either wait, and members
  // must not be touched before this has been checked again.
  std::weak_ptr<bool> alive = alive_;
  try {
    const bool autoStart = co_await TokenStorage::getVoiceSearchAutoStart();
    if (alive.expired()) co_return;
    // Named, not a temporary of the awaited call: the handler's captures
    // must be released exactly once.
    SpeechRecognizer::ErrorHandler onError = [this, alive](const std::string&) {
      if (!alive.expired()) stopListening();
    };
    QCoro::Task<bool> initializing = speech().initialize(std::move(onError));
    const bool available = co_await std::move(initializing);
    if (alive.expired()) co_return;
    // Both flags are set before the one signal, so startFocus is not read with only one of them
    // updated.
    speechAvailable_ = available;
    voiceAutoStart_ = autoStart;
    emit voiceChanged();
    // covered_ is read after the waits, so a page pushed on top in the meantime keeps the
    // microphone from opening.
    if (available && autoStart && !covered_) startListening();
  } catch (const std::exception&) {
    // A failure can also arrive after the page has closed. Otherwise voice counts as unavailable,
    // and the entry focus goes to the keyboard.
    if (alive.expired()) co_return;
    speechAvailable_ = false;
    emit voiceChanged();
  }
}

void SearchScreenModel::startListening() {
  SpeechListenOptions options;
  options.partialResults = true;
  options.mode = SpeechListenMode::confirmation;
  options.localeId = speechLocaleId(QLocale::system());
  std::weak_ptr<bool> alive = alive_;
  speech().listen(options, [this, alive](const SpeechRecognitionResult& r) {
    if (alive.expired()) return;
    // Partial results only show in the field. The search waits for a final result with words, and
    // a debounce still pending from the keys is dropped so it cannot replace the spoken query.
    updateController(fromStd(r.words));
    if (r.finalResult && !r.words.empty()) {
      stopListening();
      cancelDebounce();
      search(fromStd(r.words));
    }
  });
  listening_ = true;
  emit voiceChanged();
}

void SearchScreenModel::stopListening() {
  // The recogniser is told to stop even when listening_ is already false; the flag only keeps the
  // signal from being repeated.
  speech().stop();
  if (!listening_) return;
  listening_ = false;
  emit voiceChanged();
}

void SearchScreenModel::microphone() {
  if (listening_)
    stopListening();
  else
    startListening();
}

void SearchScreenModel::stopVoiceForSmartSearch() {
  if (listening_) stopListening();
}

void SearchScreenModel::loadMore() { detach(notifier().loadMore(), "search.more"); }

// The distance counts only while the grid is the view shown: 180 left asks for more, 250 does not.
void SearchScreenModel::gridScrolled(double remaining) {
  if (results() == Results::grid && remaining <= kGridPageDistance) loadMore();
}

void SearchScreenModel::rowScrolled(double remaining) {
  const Results shown = results();
  if (shown != Results::sections && shown != Results::actors) return;
  if (std::max(0.0, remaining) <= kRowPageDistance) loadMore();
}

void SearchScreenModel::cardFocused(Section section, int index) {
  const ChannelCardsModel* cards = section == Section::movies   ? movies_.get()
                                   : section == Section::series ? series_.get()
                                                                : live_.get();
  // With 20 cards, focus on index 15 or later asks for more. A row of five cards or fewer asks on
  // any focus, as the limit is then zero or below.
  if (cards && index >= cards->count() - kFocusPageWindow) loadMore();
}

// Runs when a result or an actor is opened, so a query enters the recent searches once it has led
// somewhere. The searched query is stored, trimmed, and not what is being typed; blank ones are
// skipped.
void SearchScreenModel::recordQuery() {
  const std::string trimmed = toStd(searchedQuery().trimmed());
  if (trimmed.empty()) return;
  detach(services_.container->read(recentSearchesProvider.notifier()).add(trimmed),
         "search.recents");
}

void SearchScreenModel::openResult(const Channel& item, const std::vector<Channel>& list) {
  recordQuery();
  services_.catalogue.open(item, list);
}

void SearchScreenModel::openActor(int index) {
  // The index comes from the view and is checked against the current list, which a publication may
  // have shortened.
  if (index < 0 || static_cast<size_t>(index) >= state_.actors.size()) return;
  const int64_t id = state_.actors[static_cast<size_t>(index)].id;
  recordQuery();
  // An actor with id 42 opens "/actor/42". Without a push function the query is still recorded but
  // no page opens.
  if (services_.catalogue.push) services_.catalogue.push("/actor/" + std::to_string(id), {});
}

}  // namespace ombrix

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "app/catalogue/catalogue_services.h"
#include "app/kit/channel_cards_model.h"
#include "app/kit/content_model.h"
#include "base/async/clock.h"
#include "core/search/search_state.h"
#include "runtime/state/container.h"

namespace ombrix {

class SearchNotifier;
class SpeechRecognizer;

// Namespace for the search page's view enums (QML: `SearchView.Body` …).
namespace search_view {
Q_NAMESPACE
QML_NAMED_ELEMENT(SearchView)
// The page's body: the idle page (empty query) or the results.
enum class Body { idle, results };
Q_ENUM_NS(Body)
// What the results area shows, first rule that applies.
enum class Results { loading, error, actorsLoading, actors, grid, sections, noResults };
Q_ENUM_NS(Results)
// Which control of the TV panel takes the focus at entry.
enum class StartFocus { keyboard, microphone };
Q_ENUM_NS(StartFocus)
// The result rows of the section list.
enum class Section { movies, series, live };
Q_ENUM_NS(Section)
}  // namespace search_view

// What the search page reaches outside itself.
struct SearchScreenServices {
  state::ProviderContainer* container = nullptr;
  Clock* clock = nullptr;  // null: the container's
  bool tv = false;
  // Opens a film or series page and live TV (with a zapping list).
  CatalogueServices catalogue;
  // The recogniser of voice input; null: the process's.
  SpeechRecognizer* speech = nullptr;
  // The device locale's language code ("fr": the AZERTY keyboard); empty:
  // the system's.
  std::string keyboardLanguage;
};

// "/search" (SearchScreen.qml): one query, typed into the app bar's field
// (or the TV panel's keyboard), handed to `SearchNotifier` 400 ms after the
// last edit; the type filter, the count line, the error hint and the
// results area chosen from the `SearchState`; the recent searches of the
// profile; the discover card; on TV the panel with its keyboard, hardware
// keys and voice input.
//
// The result rows and the grid are card models (`movies`, `series`, `live`,
// `grid`) that each publication updates in place: a page appends cards, so
// focus and scroll stay. Leaving the page (destroying the model) clears the
// search once the page is gone, so the next visit starts empty.
//
// Thread affinity: the UI thread.
class SearchScreenModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool openDiscover READ openDiscover WRITE setOpenDiscover NOTIFY contentChanged)
  Q_PROPERTY(bool covered READ covered WRITE setCovered NOTIFY coveredChanged)
  Q_PROPERTY(bool tv READ tv NOTIFY contentChanged)
  Q_PROPERTY(QString query READ query NOTIFY queryChanged)
  Q_PROPERTY(ombrix::search_view::Body body READ body NOTIFY changed)
  Q_PROPERTY(ombrix::search_view::Results results READ results NOTIFY changed)
  Q_PROPERTY(QString typeFilter READ typeFilter NOTIFY changed)
  Q_PROPERTY(QVariantList filterChips READ filterChips NOTIFY filterChipsChanged)
  Q_PROPERTY(QString countText READ countText NOTIFY changed)
  Q_PROPERTY(bool showErrorHint READ showErrorHint NOTIFY changed)
  Q_PROPERTY(QString errorHintText READ errorHintText NOTIFY changed)
  Q_PROPERTY(QString noResultsText READ noResultsText NOTIFY changed)
  Q_PROPERTY(QString searchedQuery READ searchedQuery NOTIFY changed)
  Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY changed)
  Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
  Q_PROPERTY(bool loadingActors READ loadingActors NOTIFY changed)
  Q_PROPERTY(QVariantList actors READ actors NOTIFY actorListChanged)
  Q_PROPERTY(QString moviesTitle READ moviesTitle NOTIFY changed)
  Q_PROPERTY(QString seriesTitle READ seriesTitle NOTIFY changed)
  Q_PROPERTY(QString liveTitle READ liveTitle NOTIFY changed)
  Q_PROPERTY(QString actorsTitle READ actorsTitle NOTIFY changed)
  Q_PROPERTY(ombrix::ChannelCardsModel* movies READ movies NOTIFY cardsChanged)
  Q_PROPERTY(ombrix::ChannelCardsModel* series READ series NOTIFY cardsChanged)
  Q_PROPERTY(ombrix::ChannelCardsModel* live READ live NOTIFY cardsChanged)
  Q_PROPERTY(ombrix::ChannelCardsModel* grid READ grid NOTIFY cardsChanged)
  Q_PROPERTY(QStringList recentSearches READ recentSearches NOTIFY recentSearchesChanged)
  // TV panel.
  Q_PROPERTY(QVariantList keyboardRows READ keyboardRows NOTIFY keyboardChanged)
  Q_PROPERTY(bool symbols READ symbols NOTIFY keyboardChanged)
  Q_PROPERTY(QString modeKeyLabel READ modeKeyLabel NOTIFY keyboardChanged)
  Q_PROPERTY(QString queryBoxText READ queryBoxText NOTIFY voiceChanged)
  Q_PROPERTY(bool queryBoxPlaceholder READ queryBoxPlaceholder NOTIFY voiceChanged)
  Q_PROPERTY(bool speechAvailable READ speechAvailable NOTIFY voiceChanged)
  Q_PROPERTY(bool voiceAutoStart READ voiceAutoStart NOTIFY voiceChanged)
  Q_PROPERTY(bool listening READ listening NOTIFY voiceChanged)
  Q_PROPERTY(ombrix::search_view::StartFocus startFocus READ startFocus NOTIFY voiceChanged)

 public:
  using Body = search_view::Body;
  using Results = search_view::Results;
  using StartFocus = search_view::StartFocus;
  using Section = search_view::Section;

  static constexpr Millis kDebounce{400};
  // The grid asks for more within this distance of its end; a row within
  // the other; a row's card among its last `kFocusPageWindow` on focus.
  static constexpr double kGridPageDistance = 200;
  static constexpr double kRowPageDistance = 300;
  static constexpr int kFocusPageWindow = 5;

  explicit SearchScreenModel(QObject* parent = nullptr);
  SearchScreenModel(SearchScreenServices services, bool openDiscover, QObject* parent = nullptr);
  ~SearchScreenModel() override;

  void componentComplete() override;
  // Starts a model a test made.
  void start();

  // The view keys of the bodies and results views.
  static const char* bodyKey(Body body, bool tv);
  static const char* resultsKey(Results results);
  // The TV panel's width for a screen width.
  Q_INVOKABLE static double tvSearchPanelWidth(double screenWidth);
  // The TV keyboard's letter rows (AZERTY for French, QWERTY otherwise)
  // and its symbol rows, one-character texts.
  static std::vector<QStringList> tvSearchKeyboardRows(const std::string& languageCode);
  static std::vector<QStringList> tvSearchSymbolRows();

  bool openDiscover() const { return openDiscover_; }
  void setOpenDiscover(bool on);
  bool covered() const { return covered_; }
  void setCovered(bool covered);
  bool tv() const { return services_.tv; }
  QString query() const { return query_; }
  const SearchState& state() const { return state_; }
  Body body() const;
  Results results() const;
  QString typeFilter() const;
  QVariantList filterChips() const;
  QString countText() const;
  bool showErrorHint() const;
  QString errorHintText() const;
  QString noResultsText() const;
  QString searchedQuery() const { return QString::fromStdString(state_.query); }
  bool loadingMore() const { return state_.isLoadingMore; }
  bool hasMore() const { return state_.hasMore; }
  bool loadingActors() const { return state_.isLoadingActors; }
  QVariantList actors() const;
  QString moviesTitle() const;
  QString seriesTitle() const;
  QString liveTitle() const;
  QString actorsTitle() const;
  ChannelCardsModel* movies() const { return movies_.get(); }
  ChannelCardsModel* series() const { return series_.get(); }
  ChannelCardsModel* live() const { return live_.get(); }
  ChannelCardsModel* grid() const { return grid_.get(); }
  QStringList recentSearches() const { return recents_; }
  QVariantList keyboardRows() const;
  bool symbols() const { return symbols_; }
  QString modeKeyLabel() const { return symbols_ ? "ABC" : "123#+"; }
  QString queryBoxText() const;
  bool queryBoxPlaceholder() const { return query_.isEmpty(); }
  bool speechAvailable() const { return speechAvailable_; }
  bool voiceAutoStart() const { return voiceAutoStart_; }
  bool listening() const { return listening_; }
  StartFocus startFocus() const {
    return speechAvailable_ && voiceAutoStart_ ? StartFocus::microphone : StartFocus::keyboard;
  }
  bool debouncePending() const { return debounce_ != nullptr; }

  // The query field: an edit (debounced search), the clear button.
  Q_INVOKABLE void edit(const QString& text);
  Q_INVOKABLE void clearQuery();
  // A recent search picked: into the field, searched at once.
  Q_INVOKABLE void pickRecentSearch(const QString& text);
  Q_INVOKABLE void removeRecentSearch(const QString& text);
  Q_INVOKABLE void clearRecentSearches();
  Q_INVOKABLE void setTypeFilter(const QString& filter);
  Q_INVOKABLE void retry();
  // The TV panel: its change and submit actions, the keyboard's keys.
  Q_INVOKABLE void setTvQuery(const QString& text);
  Q_INVOKABLE void submitTvQuery(const QString& text);
  Q_INVOKABLE void typeKey(const QString& character);
  Q_INVOKABLE void typeSpace();
  Q_INVOKABLE void typeBackspace();
  Q_INVOKABLE void typeClear();
  Q_INVOKABLE void toggleSymbols();
  // A hardware key that no focused control took (TV); whether it was used.
  Q_INVOKABLE bool hardwareKey(int qtKey, const QString& text, bool press);
  // Voice input (TV).
  Q_INVOKABLE void microphone();
  Q_INVOKABLE void stopVoiceForSmartSearch();
  // Paging: the grid's and a row's distance to their end, a row's card
  // focused.
  Q_INVOKABLE void gridScrolled(double remaining);
  Q_INVOKABLE void rowScrolled(double remaining);
  Q_INVOKABLE void cardFocused(ombrix::search_view::Section section, int index);
  Q_INVOKABLE void openActor(int index);
  // Shows a state of the search (each publication of the search cell
  // comes here; a test may give one the engine does not produce).
  void publish(const SearchState& next);
  // The view drew its first frame.
  Q_INVOKABLE void firstFrame();
  // Follows `window` (a QQuickWindow) until it has drawn a frame.
  Q_INVOKABLE void attachWindow(QObject* window);

 signals:
  void changed();
  void filterChipsChanged();
  void actorListChanged();
  void cardsChanged();
  void queryChanged();
  void coveredChanged();
  void recentSearchesChanged();
  void keyboardChanged();
  void voiceChanged();
  // Put the focus in the query field (a recent search was picked).
  void queryFocusRequested();
  // Give the focus back to the first key of the TV keyboard.
  void keyboardFocusRequested();
  // Open the discover wizard over the page.
  void discoverRequested();

 private:
  SearchNotifier& notifier() const;
  Clock& clock() const;
  SpeechRecognizer& speech() const;
  void updateController(const QString& text);
  void search(const QString& text);
  void cancelDebounce() { debounce_.reset(); }
  void openResult(const Channel& item, const std::vector<Channel>& list);
  void recordQuery();
  void loadMore();
  QCoro::Task<void> initSpeech();
  void startListening();
  void stopListening();
  std::unique_ptr<ChannelCardsModel> makeCards(std::optional<Section> row);

  SearchScreenServices services_;
  bool openDiscover_ = false;
  bool covered_ = false;
  bool started_ = false;
  bool frameSeen_ = false;
  QString query_;
  SearchState state_;
  std::unique_ptr<ClockTimer> debounce_;
  std::weak_ptr<SearchNotifier> searchNotifier_;
  std::unique_ptr<ChannelCardsModel> movies_, series_, live_, grid_;
  QStringList recents_;
  bool symbols_ = false;
  bool speechAvailable_ = false;
  bool voiceAutoStart_ = true;
  bool listening_ = false;
  state::ProviderSubscription searchSubscription_;
  state::ProviderSubscription recentSubscription_;
  state::ProviderSubscription profileSubscription_;
  QPointer<QObject> window_;
  QMetaObject::Connection frames_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix

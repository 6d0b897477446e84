#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include "app/kit/channel_cards_model.h"
#include "app/kit/content_model.h"
#include "models/discover.h"
#include "runtime/state/container.h"

namespace ombrix {

// Namespace for the wizard's results view (QML: `DiscoverResultsView.Kind`).
namespace discover_results_view {
Q_NAMESPACE
QML_NAMED_ELEMENT(DiscoverResultsView)
enum class Kind { loading, empty, grid };
Q_ENUM_NS(Kind)
}  // namespace discover_results_view

// The discover wizard (DiscoverWizard.qml): three steps (type, moods,
// refinement) whose answers make a `DiscoverQuery`, then one page of
// suggestions from `discoverProvider`, with refine and new-picks actions.
//
// Focus: the view registers each control under its focus key ("type.any",
// "mood.35", "runtime.short", "result.0", "refine", "close", …). Requests are
// numbered; the view reports every frame it draws with `frameDrawn`, and
// only the newest request still pending then is carried out (`focusKey`),
// unless a mouse press put the wizard into pointer mode (not on TV) or
// another page covers it. A key press ends pointer mode.
//
// Thread affinity: the UI thread.
class DiscoverWizardModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int step READ step NOTIFY changed)
  Q_PROPERTY(bool showResults READ showResults NOTIFY changed)
  Q_PROPERTY(QString type READ type NOTIFY changed)
  Q_PROPERTY(QVariantList typeCards READ typeCards NOTIFY changed)
  Q_PROPERTY(QVariantList moods READ moods NOTIFY changed)
  Q_PROPERTY(bool showRuntime READ showRuntime NOTIFY changed)
  Q_PROPERTY(QVariantList runtimeChoices READ runtimeChoices NOTIFY changed)
  Q_PROPERTY(QVariantList yearChoices READ yearChoices NOTIFY changed)
  Q_PROPERTY(QVariantList languageChoices READ languageChoices NOTIFY changed)
  Q_PROPERTY(bool goodOnly READ goodOnly WRITE setGoodOnly NOTIFY changed)
  Q_PROPERTY(bool excludeWatched READ excludeWatched WRITE setExcludeWatched NOTIFY changed)
  Q_PROPERTY(bool recoBoost READ recoBoost WRITE setRecoBoost NOTIFY changed)
  Q_PROPERTY(bool excludeAnimation READ excludeAnimation WRITE setExcludeAnimation NOTIFY changed)
  Q_PROPERTY(int page READ page NOTIFY changed)
  Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
  Q_PROPERTY(ombrix::discover_results_view::Kind resultsKind READ resultsKind NOTIFY changed)
  Q_PROPERTY(QString resultsCountText READ resultsCountText NOTIFY changed)
  Q_PROPERTY(ombrix::ChannelCardsModel* cards READ cards NOTIFY changed)
  Q_PROPERTY(bool tv READ tv CONSTANT)
  Q_PROPERTY(bool pointerMode READ pointerMode NOTIFY changed)
  Q_PROPERTY(bool covered READ covered WRITE setCovered NOTIFY changed)
  Q_PROPERTY(int dialogMaxWidth READ dialogMaxWidth NOTIFY changed)

 public:
  using ResultsKind = discover_results_view::Kind;

  struct Services {
    state::ProviderContainer* container = nullptr;
    bool tv = false;
    // Opens a route above the wizard ("/detail/movie/603").
    std::function<void(const std::string& route)> push;
  };

  // One mood of a type's list: the TMDB genre id and its Lucide glyph.
  struct Mood {
    int64_t id;
    const char* glyph;
  };
  // The moods offered for a type, in order ("any": the film moods, then the
  // series moods that are not among them).
  static std::vector<Mood> moodsFor(const std::string& type);
  // The mood's name in a language, else "Genre <id>".
  static QString moodLabel(int64_t genreId, const std::string& languageCode);

  explicit DiscoverWizardModel(QObject* parent = nullptr);
  DiscoverWizardModel(Services services, QObject* parent = nullptr);
  ~DiscoverWizardModel() override;

  void componentComplete() override;
  // Starts a model a test made: asks for the focus of the first step.
  void start();

  int step() const { return step_; }
  bool showResults() const { return showResults_; }
  QString type() const { return QString::fromStdString(type_); }
  QVariantList typeCards() const;
  QVariantList moods() const;
  bool showRuntime() const { return type_ == "movie"; }
  QVariantList runtimeChoices() const;
  QVariantList yearChoices() const;
  QVariantList languageChoices() const;
  bool goodOnly() const { return goodOnly_; }
  bool excludeWatched() const { return excludeWatched_; }
  bool recoBoost() const { return recoBoost_; }
  bool excludeAnimation() const { return excludeAnimation_; }
  void setGoodOnly(bool on) { setFlag(goodOnly_, on); }
  void setExcludeWatched(bool on) { setFlag(excludeWatched_, on); }
  void setRecoBoost(bool on) { setFlag(recoBoost_, on); }
  void setExcludeAnimation(bool on) { setFlag(excludeAnimation_, on); }
  int page() const { return static_cast<int>(page_); }
  QString progressText() const { return QString::number(step_) + " / 3"; }
  ResultsKind resultsKind() const { return resultsKind_; }
  QString resultsCountText() const;
  ChannelCardsModel* cards() const { return cards_.get(); }
  bool tv() const { return services_.tv; }
  bool pointerMode() const { return pointerMode_; }
  bool covered() const { return covered_; }
  void setCovered(bool covered);
  int dialogMaxWidth() const { return services_.tv && (step_ > 1 || showResults_) ? 760 : 520; }

  // The query of the current answers and page.
  DiscoverQuery query() const;
  const std::vector<int64_t>& pickedMoods() const { return moods_; }
  const std::string& runtime() const { return runtime_; }
  const std::string& year() const { return year_; }
  const std::string& langOrigin() const { return langOrigin_; }

  Q_INVOKABLE void goToStep(int step);
  Q_INVOKABLE void selectType(const QString& type);
  Q_INVOKABLE void toggleMood(int genreId);
  Q_INVOKABLE void setRuntime(const QString& value);
  Q_INVOKABLE void setYear(const QString& value);
  Q_INVOKABLE void setLangOrigin(const QString& value);
  Q_INVOKABLE void seeResults();
  Q_INVOKABLE void newPicks();
  Q_INVOKABLE void openResult(int index);
  // Escape, the back key, a click on the barrier: the back rule.
  Q_INVOKABLE void back();
  Q_INVOKABLE void close() { emit closeRequested(); }

  // The view's reports: a frame drawn, a mouse press inside the dialog, a
  // key press seen before the focused control.
  Q_INVOKABLE void frameDrawn();
  Q_INVOKABLE void pointerPressed();
  Q_INVOKABLE void keyPressed();
  // Follows the frames `window` (a QQuickWindow) draws, asks it for one
  // when a focus request waits, and sees every key press before its
  // focused control does (the event goes on unchanged).
  Q_INVOKABLE void attachWindow(QObject* window);

  // Layout rules: mood chips per line, result columns, and whether a picker
  // that allows it puts two choices on a line.
  Q_INVOKABLE static int moodColumns(double width) { return width >= 600 ? 3 : 2; }
  Q_INVOKABLE static int resultColumns(double width);
  Q_INVOKABLE static bool pickerTwoPerLine(double width) { return width < 480; }
  Q_INVOKABLE static int sideInset(double screenWidth) { return screenWidth > 640 ? 48 : 16; }

  // Focus requests made so far (tests).
  int64_t focusRequestCount() const { return focusRequest_; }

  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  void changed();
  // Give the focus to the control registered under `key`, when shown.
  void focusKey(const QString& key);
  // Take the focus away from the wizard's control that holds it.
  void focusCleared();
  void closeRequested();

 private:
  void setFlag(bool& flag, bool on);
  void requestFocus(std::string key);
  void focusChoices();
  void listenResults();
  void takeResults(const state::AsyncValue<std::vector<DiscoverItem>>& value, bool initial);
  void makeCards();

  Services services_;
  int step_ = 1;
  std::string type_ = "any";
  std::vector<int64_t> moods_;
  std::string runtime_ = "any";
  std::string year_ = "any";
  bool goodOnly_ = false;
  std::string langOrigin_;
  bool excludeWatched_ = false;
  bool recoBoost_ = false;
  bool excludeAnimation_ = false;
  bool showResults_ = false;
  int64_t page_ = 1;
  int64_t focusRequest_ = 0;
  std::optional<std::pair<int64_t, std::string>> pendingFocus_;
  bool pointerMode_ = false;
  bool covered_ = false;
  bool subscribing_ = false;
  ResultsKind resultsKind_ = ResultsKind::loading;
  std::vector<DiscoverItem> items_;
  std::optional<int64_t> focusedPage_;
  std::unique_ptr<ChannelCardsModel> cards_;
  state::ProviderSubscription results_;
  QPointer<QObject> window_;
  QMetaObject::Connection frames_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix

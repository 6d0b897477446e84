/*
 * Holds the answers of the discover wizard, turns them into a query and feeds the suggestions it
 * yields to a model of poster cards. Answers are stored by small setters that emit `changed`, on
 * which QML reads the properties again. `seeResults` and `newPicks` set the page and call
 * `listenResults`; values then arrive in `takeResults`, which fills `items_` and the cards in the
 * same order. Focus moves take a separate path: `requestFocus` stores a key, and `frameDrawn`
 * emits it once the window has drawn a frame.
 */
#include "app/search/discover_wizard_model.h"

#include <algorithm>

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QQuickWindow>

#include "app/kit/app_context.h"
#include "app/routes/app_router.h"
#include "models/tmdb_genres.h"
#include "providers/discover_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/router/router.h"

namespace ombrix {

namespace {

using Mood = DiscoverWizardModel::Mood;

// Lucide glyphs.
constexpr const char* kComedy = "\uE164";
constexpr const char* kRomance = "\uE0F2";
constexpr const char* kAction = "\uE1B4";
constexpr const char* kHorror = "\uE0BA";
constexpr const char* kThriller = "\uE3C6";
constexpr const char* kSciFi = "\uE286";
constexpr const char* kDrama = "\uE521";
constexpr const char* kFantasy = "\uE412";
constexpr const char* kDocumentary = "\uE1A5";
constexpr const char* kAdventure = "\uE09B";
constexpr const char* kCrime = "\uE2CB";
constexpr const char* kMystery = "\uE151";
constexpr const char* kWar = "\uE158";
constexpr const char* kFamily = "\uE46E";

// Display order of the film moods. The list must keep 35, the key `focusChoices` falls back on
// when no mood is picked.
const std::vector<Mood>& filmMoods() {
  static const std::vector<Mood> moods{
      {35, kComedy},  {10749, kRomance}, {28, kAction},    {27, kHorror},      {53, kThriller},
      {878, kSciFi},  {18, kDrama},      {16, kFantasy},   {99, kDocumentary}, {12, kAdventure},
      {14, kFantasy}, {80, kCrime},      {9648, kMystery}, {10752, kWar},      {10751, kFamily}};
  return moods;
}

// Series moods use some ids the film list lacks (10759, 10765, 10768), so a pick made for one type
// may not exist for the other. 35 must stay here too.
const std::vector<Mood>& seriesMoods() {
  static const std::vector<Mood> moods{
      {35, kComedy},      {10759, kAdventure}, {10765, kSciFi},  {18, kDrama},  {16, kFantasy},
      {99, kDocumentary}, {80, kCrime},        {9648, kMystery}, {10768, kWar}, {10751, kFamily}};
  return moods;
}

// The focus key joins prefix and value, "runtime" and "short" giving "runtime.short";
// `focusChoices` builds its keys the same way, so both must change together.
QVariantMap choice(const std::string& prefix, const std::string& value, const QString& label,
                   const std::string& selected) {
  return {{"value", QString::fromStdString(value)},
          {"label", label},
          {"focusKey", QString::fromStdString(prefix + "." + value)},
          {"selected", value == selected}};
}

// The push callback keeps a bare pointer to the router, which therefore has to outlive the model.
DiscoverWizardModel::Services appWizardServices(AppContext& content) {
  DiscoverWizardModel::Services s;
  s.container = &content.container();
  s.tv = PlatformUtils::isTVCached();
  Router* router = &content.appRouter().router();
  s.push = [router](const std::string& route) { router->push(route); };
  return s;
}

}  // namespace

std::vector<Mood> DiscoverWizardModel::moodsFor(const std::string& type) {
  if (type == "movie") return filmMoods();
  if (type == "series") return seriesMoods();
  std::vector<Mood> all = filmMoods();
  // Compared by id alone, so the film entry and its glyph win. For "any", the 15 film moods are
  // followed by 10759, 10765 and 10768, 18 in all.
  for (const Mood& m : seriesMoods())
    if (std::none_of(all.begin(), all.end(), [&](const Mood& f) { return f.id == m.id; }))
      all.push_back(m);
  return all;
}

QString DiscoverWizardModel::moodLabel(int64_t genreId, const std::string& languageCode) {
  if (const auto name = tmdbGenreName(genreId, languageCode))
    return QString::fromUtf8(name->data(), static_cast<qsizetype>(name->size()));
  return "Genre " + QString::number(genreId);
}

// One column per full 160 units of width, kept between 2 and 4: 300 gives 1, raised to 2; 500
// gives 3; 1000 gives 6, cut to 4.
int DiscoverWizardModel::resultColumns(double width) {
  return std::clamp(static_cast<int>(width / 160), 2, 4);
}

DiscoverWizardModel::DiscoverWizardModel(QObject* parent) : ContentModel(parent) {}

DiscoverWizardModel::DiscoverWizardModel(Services services, QObject* parent)
    : ContentModel(parent), services_(std::move(services)) {
  makeCards();
}

DiscoverWizardModel::~DiscoverWizardModel() {
  *alive_ = false;
  // The subscription's callback captures `this`, so it is dropped while the other members still
  // exist.
  results_ = {};
  if (window_) window_->removeEventFilter(this);
}

void DiscoverWizardModel::componentComplete() {
  // Services have to be set before `makeCards`, which copies the container pointer into the card
  // model. The default constructor makes no cards, so `cards()` is null until this has run.
  if (content()) services_ = appWizardServices(*content());
  makeCards();
  start();
}

void DiscoverWizardModel::start() {
  emit changed();
  focusChoices();
}

void DiscoverWizardModel::makeCards() {
  ChannelCardsModel::Services s;
  s.container = services_.container;
  // A card's row is used as an index into `items_`, which holds only while both lists are filled
  // together.
  s.activate = [this](int row, const Channel&) { openResult(row); };
  cards_ = std::make_unique<ChannelCardsModel>(ChannelCardsModel::Style::Poster, std::move(s));
}

QVariantList DiscoverWizardModel::typeCards() const {
  const AppLocalizations& l10n = AppLocalizations::instance();
  const auto card = [&](const char* value, const QString& label, const char* glyph) {
    return QVariantMap{{"value", value},
                       {"label", label},
                       {"glyph", QString::fromUtf8(glyph)},
                       {"focusKey", QString("type.") + value},
                       {"selected", type_ == value}};
  };
  return {card("movie", l10n.discoverTypeMovie(), "\uE29B"),
          card("series", l10n.discoverTypeSeries(), "\uE203"),
          card("any", l10n.discoverTypeAny(), "\uE15E")};
}

QVariantList DiscoverWizardModel::moods() const {
  const std::string language = AppLocalizations::instance().languageCode();
  QVariantList out;
  for (const Mood& m : moodsFor(type_)) {
    // A picked mood swaps its own glyph for one shared by all picked moods.
    const bool picked = std::find(moods_.begin(), moods_.end(), m.id) != moods_.end();
    out << QVariantMap{{"id", static_cast<int>(m.id)},
                       {"label", moodLabel(m.id, language)},
                       {"glyph", QString::fromUtf8(picked ? "\uE226" : m.glyph)},
                       {"focusKey", "mood." + QString::number(m.id)},
                       {"selected", picked}};
  }
  return out;
}

QVariantList DiscoverWizardModel::runtimeChoices() const {
  const AppLocalizations& l10n = AppLocalizations::instance();
  return {choice("runtime", "any", l10n.discoverRuntimeAny(), runtime_),
          choice("runtime", "short", l10n.discoverRuntimeShort(), runtime_),
          choice("runtime", "standard", l10n.discoverRuntimeStandard(), runtime_),
          choice("runtime", "long", l10n.discoverRuntimeLong(), runtime_)};
}

QVariantList DiscoverWizardModel::yearChoices() const {
  const AppLocalizations& l10n = AppLocalizations::instance();
  return {choice("year", "any", l10n.discoverYearAny(), year_),
          choice("year", "recent", l10n.discoverYearRecent(), year_),
          choice("year", "classic", l10n.discoverYearClassic(), year_)};
}

QVariantList DiscoverWizardModel::languageChoices() const {
  QVariantList out{
      choice("language", "", AppLocalizations::instance().discoverLanguageAny(), langOrigin_)};
  for (const char* code : {"en", "fr", "ja", "ko"})
    out << choice("language", code, QString(code).toUpper(), langOrigin_);
  return out;
}

QString DiscoverWizardModel::resultsCountText() const {
  return AppLocalizations::instance().discoverResultsCount(static_cast<qint64>(items_.size()));
}

void DiscoverWizardModel::setCovered(bool covered) {
  if (covered_ == covered) return;
  covered_ = covered;
  emit changed();
}

// Builds a fresh query from the stored answers without changing them.
DiscoverQuery DiscoverWizardModel::query() const {
  DiscoverQuery q;
  q.type = type_;
  q.genres = moods_;
  // Picks are kept in the order they were made; sorting makes 35 then 18 ask for the same genres
  // as 18 then 35.
  std::sort(q.genres.begin(), q.genres.end());
  if (excludeAnimation_) q.excludeGenres = {16};
  // The runtime answer is ignored for series but stays in `runtime_`, so it is there again when
  // the type goes back to "movie".
  q.runtime = type_ == "series" ? "any" : runtime_;
  q.year = year_;
  q.goodOnly = goodOnly_;
  q.langOrigin = langOrigin_;
  q.excludeWatched = excludeWatched_;
  q.recoBoost = recoBoost_;
  q.page = page_;
  return q;
}

// `flag` refers to one of the model's own members. Staying silent on an equal value keeps QML
// bindings from being evaluated again for nothing.
void DiscoverWizardModel::setFlag(bool& flag, bool on) {
  if (flag == on) return;
  flag = on;
  emit changed();
}

// Leaves the results view if it is open and ends its subscription, while the answers are kept.
// Steps outside 1 to 3 are clamped, so 5 opens step 3.
void DiscoverWizardModel::goToStep(int step) {
  step_ = std::clamp(step, 1, 3);
  showResults_ = false;
  page_ = 1;
  results_ = {};
  focusedPage_.reset();
  emit changed();
  focusChoices();
}

void DiscoverWizardModel::selectType(const QString& type) {
  const std::string value = type.toStdString();
  // Unknown types are ignored, and choosing the current type again does not lose the picked moods.
  if (value == type_ || (value != "movie" && value != "series" && value != "any")) return;
  type_ = value;
  // The mood lists differ by type: 28 is offered for films but not for series, and would otherwise
  // stay picked with no chip to remove it.
  moods_.clear();
  emit changed();
}

void DiscoverWizardModel::toggleMood(int genreId) {
  const auto it = std::find(moods_.begin(), moods_.end(), genreId);
  if (it == moods_.end()) {
    moods_.push_back(genreId);
  } else {
    moods_.erase(it);
  }
  emit changed();
}

void DiscoverWizardModel::setRuntime(const QString& value) {
  runtime_ = value.toStdString();
  emit changed();
}

void DiscoverWizardModel::setYear(const QString& value) {
  year_ = value.toStdString();
  emit changed();
}

void DiscoverWizardModel::setLangOrigin(const QString& value) {
  langOrigin_ = value.toStdString();
  emit changed();
}

void DiscoverWizardModel::seeResults() {
  showResults_ = true;
  page_ = 1;
  // Forgetting the focused page lets page 1 take the focus again when the results are reopened.
  focusedPage_.reset();
  listenResults();
  emit changed();
  // Comes after `listenResults` on purpose: a newer request replaces the pending one, so "close"
  // wins over a "result.0" requested while subscribing. Results that arrive later move the focus
  // to the first card.
  requestFocus("close");
}

void DiscoverWizardModel::newPicks() {
  if (!showResults_) return;
  // `focusedPage_` needs no reset, as the new page number already differs from it.
  ++page_;
  listenResults();
  emit changed();
  requestFocus("close");
}

void DiscoverWizardModel::openResult(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size()) || !services_.push) return;
  services_.push(items_[static_cast<size_t>(index)].toChannel().detailRoute());
}

// Goes back one level: from the results to the step they were opened from, from step 3 to 2, and
// from step 1 out of the wizard.
void DiscoverWizardModel::back() {
  if (showResults_) {
    goToStep(step_);
  } else if (step_ <= 1) {
    emit closeRequested();
  } else {
    goToStep(step_ - 1);
  }
}

void DiscoverWizardModel::focusChoices() {
  if (step_ == 1) {
    requestFocus("type." + type_);
  } else if (step_ == 2) {
    // The first mood still picked, in order of picking, gets the focus.
    requestFocus("mood." + std::to_string(moods_.empty() ? 35 : moods_.front()));
  } else if (type_ == "movie") {
    requestFocus("runtime." + runtime_);
  } else {
    requestFocus("year." + year_);
  }
}

void DiscoverWizardModel::requestFocus(std::string key) {
  // One slot only: a second request before the next frame overwrites the first.
  pendingFocus_ = std::pair(++focusRequest_, std::move(key));
  // An idle window draws nothing, and without a frame the request would never be carried out.
  if (auto* window = qobject_cast<QQuickWindow*>(window_.data())) window->update();
}

void DiscoverWizardModel::frameDrawn() {
  if (!pendingFocus_) return;
  // The request is taken out before the checks, so one refused because of a cover or pointer mode
  // is dropped, not kept for later.
  const auto [number, key] = *std::exchange(pendingFocus_, std::nullopt);
  if (number != focusRequest_ || covered_) return;
  if (!services_.tv && pointerMode_) return;
  emit focusKey(QString::fromStdString(key));
}

void DiscoverWizardModel::pointerPressed() {
  if (services_.tv) return;
  if (!pointerMode_) {
    pointerMode_ = true;
    emit changed();
  }
  // Sent on every press, even when pointer mode was already on, since a control may have gained
  // the focus since.
  emit focusCleared();
}

void DiscoverWizardModel::keyPressed() {
  if (!pointerMode_ || covered_) return;
  pointerMode_ = false;
  emit changed();
}

// May be called again with another window or with null; the filter and the frame connection of the
// former window are removed first, so frames are not reported twice.
void DiscoverWizardModel::attachWindow(QObject* window) {
  if (window_) window_->removeEventFilter(this);
  QObject::disconnect(frames_);
  window_ = window;
  auto* quick = qobject_cast<QQuickWindow*>(window);
  if (!quick) return;
  quick->installEventFilter(this);
  // Frames may be drawn on the render thread: the report is queued.
  frames_ = connect(quick, &QQuickWindow::frameSwapped, this, &DiscoverWizardModel::frameDrawn,
                    Qt::QueuedConnection);
  // The request may have been made before there was a window to ask for a frame.
  if (pendingFocus_) quick->update();
}

bool DiscoverWizardModel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) keyPressed();
  return QObject::eventFilter(watched, event);
}

void DiscoverWizardModel::listenResults() {
  // The old subscription goes first, so that a late value of the former page cannot land in the
  // new one. Without a container the view stays in the loading state.
  results_ = {};
  items_.clear();
  if (cards_) cards_->setChannels({});
  resultsKind_ = ResultsKind::loading;
  if (!services_.container) return;
  const DiscoverQuery asked = query();
  // The value present when subscribing is no change of the cell's value.
  subscribing_ = true;
  results_ = services_.container->listen(
      discoverProvider(asked),
      [this](const state::AsyncValue<std::vector<DiscoverItem>>& value) {
        takeResults(value, subscribing_);
      },
      true);
  subscribing_ = false;
}

// `initial` is true for a value delivered during the `listen` call itself; such a value never
// triggers the step back to the previous page.
void DiscoverWizardModel::takeResults(const state::AsyncValue<std::vector<DiscoverItem>>& value,
                                      bool initial) {
  const ResultsKind before = resultsKind_;
  const std::vector<DiscoverItem>* items = value.valueOrNull() ? &*value.valueOrNull() : nullptr;
  // A reload that still carries items keeps the grid on screen. A failure with no value falls to
  // the next branch and shows as empty.
  if (value.isLoading() && !items) {
    resultsKind_ = ResultsKind::loading;
    items_.clear();
  } else if (!items || items->empty()) {
    resultsKind_ = ResultsKind::empty;
    items_.clear();
  } else {
    resultsKind_ = ResultsKind::grid;
    items_ = *items;
  }
  std::vector<Channel> channels;
  channels.reserve(items_.size());
  for (const DiscoverItem& item : items_) channels.push_back(item.toChannel());
  if (cards_) cards_->setChannels(std::move(channels));
  emit changed();

  // Focus goes to the first card once per page, so later updates of the same page leave the user's
  // position alone.
  if (resultsKind_ == ResultsKind::grid && focusedPage_ != page_) {
    focusedPage_ = page_;
    requestFocus("result.0");
  } else if (resultsKind_ == ResultsKind::empty && before != ResultsKind::empty) {
    if (page_ == 1) {
      requestFocus("refine");
    } else if (!initial) {
      // Past the last page: after this frame, back to the page before,
      // which the cell keeps.
      const int64_t emptyPage = page_;
      std::weak_ptr<bool> alive = alive_;
      // `listenResults` replaces the subscription whose callback is running now, hence the queued
      // call. It checks again on arrival, as the user may have left the results or changed page
      // meanwhile.
      QMetaObject::invokeMethod(
          this,
          [this, alive, emptyPage] {
            if (alive.expired() || !showResults_ || page_ != emptyPage) return;
            --page_;
            // Example: page 1 was shown and focused, page 2 came back empty. Back on page 1,
            // `focusedPage_` would still be 1 and the first card would get no focus without this
            // reset.
            focusedPage_.reset();
            listenResults();
            emit changed();
          },
          Qt::QueuedConnection);
    }
  }
}

}  // namespace ombrix

/*
 * Presents one content type as a paged grid with a title, a sort selector, an optional resume row
 * and genre chips. Both models are filled by start(), which subscribes to providers keyed by the
 * content type; the callbacks copy provider values into members and emit change signals. User
 * choices travel the other way: a new sort is written to the filter cache and reaches the page
 * again through the filter subscription. The chips likewise only report a choice and wait for the
 * selection to be set from outside.
 */
#include "app/catalogue/browse_view_model.h"

#include "app/catalogue/catalogue_rules.h"
#include "app/kit/app_context.h"
#include "base/async/async.h"
#include "providers/browse_cells.h"
#include "providers/platform_cells.h"
#include "providers/source_cells.h"
#include "providers/stremio_catalog_cells.h"
#include "providers/watch_history_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

BrowseViewModel::BrowseViewModel(QObject* parent)
    : ContentModel(parent), sort_(std::make_unique<ContentSortSelectorModel>(false, false, false)) {
  connect(sort_.get(), &ContentSortSelectorModel::chosen, this, &BrowseViewModel::chooseSort);
}

BrowseViewModel::BrowseViewModel(CatalogueServices services, std::string contentType,
                                 QObject* parent)
    : BrowseViewModel(parent) {
  services_ = std::move(services);
  type_ = std::move(contentType);
}

BrowseViewModel::~BrowseViewModel() {
  *alive_ = false;
  // The callbacks capture `this` and use the other members, so they are disconnected before those
  // members are destroyed.
  platformSubscription_ = {};
  subscriptions_.clear();
}

bool BrowseViewModel::hasResume() const {
  return resumeRail() && kind_ == Kind::grid && resume_ && resume_->count() > 0;
}

void BrowseViewModel::setContentType(const QString& type) {
  if (type.toStdString() == type_) return;
  type_ = type.toStdString();
  emit contentChanged();
}

// QML calls this after the initial properties are set, so type_ already has its value when start()
// builds the provider keys from it.
void BrowseViewModel::componentComplete() {
  if (content()) services_ = appCatalogueServices(*content(), this);
  start();
}

void BrowseViewModel::makeCards() {
  ChannelCardsModel::Services s;
  s.container = services_.container;
  // The list is read from cards_ at the moment of activation, so the opened channel comes with the
  // grid's current contents.
  s.activate = [this](int, const Channel& channel) { services_.open(channel, cards_->channels()); };
  s.navigateUp = [this] {
    if (services_.tv && hasResume()) {
      emit focusResume();
    } else {
      emit headerUp();
    }
  };
  if (services_.tv) s.navigatePrevious = [this] { emit leftEdge(); };
  cards_ = std::make_unique<ChannelCardsModel>(ChannelCardsModel::Style::Plain, std::move(s));
  // Remembered items belong to the cards model that was just replaced.
  nodes_.clear();
  emit cardsChanged();
}

void BrowseViewModel::showResume(const state::AsyncValue<WatchHistoryList>& history) {
  std::vector<WatchHistoryItem> items;
  if (const auto& list = history.valueOrNull()) {
    for (const WatchHistoryItem& item : *list) {
      // The history covers all content types; entries without a channel cannot be matched to this
      // page and are dropped.
      if (item.channel && item.channel->type == type_) items.push_back(item);
    }
  }
  // The row model is created at the first non-empty history and then kept. If the history later
  // becomes empty it receives an empty list, and hasResume() turns false through its count.
  if (resume_) {
    resume_->setItems(std::move(items));
  } else if (!items.empty()) {
    ContinueWatchingRowModel::Services s;
    s.container = services_.container;
    // Copies the callback itself rather than capturing `this`, so the row depends on nothing else
    // in this model.
    s.push = [push = services_.push](const std::string& route) {
      if (push) push(route, {});
    };
    s.openLive = [open = services_.openLive](const Channel& channel, std::string title) {
      if (open) open(channel, {channel}, std::move(title), std::nullopt);
    };
    s.moveLeftToMenu = [this] { emit leftEdge(); };
    resume_ = std::make_unique<ContinueWatchingRowModel>(
        std::move(s), "browse:continueWatching:" + type_, false, std::move(items));
    emit resumeChanged();
  }
  emit changed();
}

void BrowseViewModel::start() {
  if (!services_.container) return;
  state::ProviderContainer& c = *services_.container;
  // Must precede the subscriptions, because showResult() uses cards_ without a null check.
  makeCards();
  // Lets start() run again without leaving the earlier callbacks connected beside the new ones.
  subscriptions_.clear();
  subscriptions_.push_back(c.listen(
      browseFilterCacheProvider(type_),
      [this](const std::optional<BrowseFilter>& remembered) {
        filter_ = remembered.value_or(kDefaultBrowseFilter);
        // The page's own type wins over whatever the remembered or default filter carries.
        filter_.channelType = type_;
        sort_->setValue(browseSelectorSort(filter_.sort));
        // The platform list depends on the filter's country. Dropping the old subscription and
        // list first keeps the title from being built with platforms of the previous filter.
        platformSubscription_ = {};
        platforms_.reset();
        if (filter_.providerID) {
          PlatformListKey key{type_, browsePlatformCountry(filter_, services_.language())};
          platformSubscription_ = services_.container->listen(
              platformProvidersProvider(key),
              [this](const state::AsyncValue<std::vector<PlatformProvider>>& list) {
                platforms_ = list.valueOrNull();
                showHeader();
              },
              true);
        }
        showHeader();
      },
      true));
  subscriptions_.push_back(c.listen(
      sourcesStateProvider,
      [this](const state::AsyncValue<ProfileScopedList<Source>>& sources) {
        const auto& list = sources.valueOrNull();
        // Unknown sources count as present: sorting is withdrawn only when the list is known to be
        // empty, not while it is loading.
        hasSort_ = !list || !list->empty();
        emit changed();
      },
      true));
  subscriptions_.push_back(c.listen(
      browseProvider(type_), [this](const state::AsyncValue<BrowseResult>&) { showResult(); },
      true));
  if (type_ != "live") {
    subscriptions_.push_back(c.listen(
        continueWatchingStateProvider,
        [this](const state::AsyncValue<WatchHistoryList>& history) { showResume(history); }, true));
  }
}

void BrowseViewModel::cardFocused(int index, QQuickItem* card) {
  focused_ = index;
  // The index is recorded on every device, since showResult() needs it; items are remembered only
  // in TV mode.
  if (!services_.tv || !card || !cards_ || index < 0 || index >= cards_->count()) return;
  // Keyed by channel id and not by position, so a card can still be found after an update has
  // moved it to another index. cardNode() translates the index back through the current list.
  nodes_.remember(cards_->channels()[static_cast<size_t>(index)].id, card);
}

QQuickItem* BrowseViewModel::cardNode(int index) {
  if (!services_.tv || !cards_ || index < 0 || index >= cards_->count()) return nullptr;
  return nodes_.node(cards_->channels()[static_cast<size_t>(index)].id);
}

void BrowseViewModel::showHeader() {
  title_ = browseTitle(filter_, platforms_ ? &*platforms_ : nullptr, type_);
  emit changed();
}

void BrowseViewModel::showResult() {
  const state::AsyncValue<BrowseResult> value = services_.container->read(browseProvider(type_));
  const std::optional<BrowseResult>& result = value.valueOrNull();
  // An error counts as failure only when no reload is running. During a reload an earlier result,
  // if there is one, stays in the grid; without one the page shows loading.
  if (value.hasError() && !value.isLoading()) {
    kind_ = Kind::failed;
    countText_ = result ? browseCountText(result->total) : QString();
    hasMore_ = false;
    emit changed();
    return;
  }
  if (!result || (value.isLoading() && !value.hasValue())) {
    kind_ = Kind::loading;
    countText_.clear();
    hasMore_ = false;
    emit changed();
    return;
  }
  // The old ids must be collected before updateChannels() replaces them, because the focus target
  // is worked out by comparing both lists.
  std::vector<std::string> before;
  before.reserve(cards_->channels().size());
  for (const Channel& ch : cards_->channels()) before.push_back(ch.id);
  std::vector<std::string> after;
  after.reserve(result->channels.size());
  for (const Channel& ch : result->channels) after.push_back(ch.id);
  const int target = gridFocusAfterChange(before, focused_, after);
  cards_->updateChannels(result->channels);
  kind_ = result->channels.empty() ? Kind::empty : Kind::grid;
  countText_ = browseCountText(result->total);
  // An empty page stops further loading, even if the result claims there is more.
  hasMore_ = result->hasMore && !result->channels.empty();
  emit changed();
  // The focus signals follow changed(), so the view has been told of the new kind and cards first.
  // Apart from the header constant, a negative target leaves the focus as it is.
  if (target == kFocusHeader) {
    focused_ = -1;
    emit focusHeader();
  } else if (target >= 0) {
    focused_ = target;
    emit focusCard(target);
  }
}

void BrowseViewModel::scrolled(qreal contentHeight, qreal contentY, qreal viewportHeight) {
  // Scroll events arrive in quick succession; the hasMore_ test comes first and ends the work
  // early once the list is complete.
  if (hasMore_ && pagedListWantsMore(contentHeight, contentY, viewportHeight)) loadMore();
}

void BrowseViewModel::loadMore() {
  if (!services_.container) return;
  detach(loadingMore(), "browse more");
}

QCoro::Task<void> BrowseViewModel::loadingMore() {
  try {
    co_await services_.container->read(browseProvider(type_).notifier()).loadMore();
  } catch (...) {
    // The failure is the grid's state now.
  }
}

void BrowseViewModel::retry() {
  if (!services_.container) return;
  detach(refreshing(), "browse retry");
}

QCoro::Task<void> BrowseViewModel::refreshing() {
  co_await services_.container->read(browseProvider(type_).notifier()).refresh();
}

void BrowseViewModel::back() {
  // With nothing remembered, the filter subscription falls back to kDefaultBrowseFilter, so the
  // page does not reopen with the old choice.
  if (services_.container)
    services_.container->read(browseFilterCacheProvider(type_).notifier()).clear();
  emit backRequested();
}

void BrowseViewModel::chooseSort(const QString& key) {
  if (!services_.container || key.isEmpty()) return;
  // Only the sort differs from the current filter. filter_ is not assigned here; it follows when
  // the cache notifies the subscription made in start().
  BrowseFilter next = filter_.copyWith({.sort = key.toStdString()});
  services_.container->read(browseFilterCacheProvider(type_).notifier()).set(std::move(next));
}

// ---- genre chips

GenreChipsModel::GenreChipsModel(QObject* parent) : ContentModel(parent) { followLanguage(); }

GenreChipsModel::GenreChipsModel(CatalogueServices services, std::string contentType,
                                 QObject* parent)
    : ContentModel(parent), services_(std::move(services)), type_(std::move(contentType)) {
  followLanguage();
}

void GenreChipsModel::followLanguage() {
  // "All" and the genres' names in the new language (the genre list is read
  // in the interface's language).
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this, [this] {
    // The language is part of the genre key, so a new one needs new subscriptions and not just a
    // re-read of the labels.
    if (services_.container) start();
  });
}

GenreChipsModel::~GenreChipsModel() = default;

void GenreChipsModel::setContentType(const QString& type) {
  if (type.toStdString() == type_) return;
  type_ = type.toStdString();
  emit contentChanged();
}

void GenreChipsModel::setSelectedGenre(const QString& genre) {
  std::optional<std::string> next;
  // An empty string stands for no genre and is stored as an empty optional, which selectedIndex()
  // maps to the "All" chip.
  if (!genre.isEmpty()) next = genre.toStdString();
  if (next == selected_) return;
  selected_ = std::move(next);
  emit changed();
}

void GenreChipsModel::componentComplete() {
  if (content()) services_ = appCatalogueServices(*content(), this);
  start();
}

void GenreChipsModel::start() {
  if (!services_.container) return;
  state::ProviderContainer& c = *services_.container;
  subscriptions_.clear();
  subscriptions_.push_back(c.listen(
      sourcesStateProvider,
      [this](const state::AsyncValue<ProfileScopedList<Source>>& sources) {
        const auto& list = sources.valueOrNull();
        // Kept apart from hasSources_ because "not loaded yet" and "loaded but empty" lead to
        // different chips in recompute().
        sourcesKnown_ = list.has_value();
        hasSources_ = list && !list->empty();
        recompute();
      },
      true));
  if (type_ == "movie" || type_ == "series") {
    subscriptions_.push_back(c.listen(
        genresProvider(GenreListKey{type_, services_.language()}),
        [this](const state::AsyncValue<std::vector<std::string>>& genres) {
          // A list that has no value yet, or failed without one, counts as empty, so the other
          // source can still supply chips.
          catalogue_ = genres.valueOrNull().value_or(std::vector<std::string>{});
          recompute();
        },
        true));
    subscriptions_.push_back(c.listen(
        stremioGenresProvider(type_),
        [this](const state::AsyncValue<std::vector<std::string>>& genres) {
          addons_ = genres.valueOrNull().value_or(std::vector<std::string>{});
          recompute();
        },
        true));
  }
}

void GenreChipsModel::recompute() {
  static const std::vector<std::string> kNone;
  // Three cases: while the sources are unknown there are no chips at all; with a known empty list
  // only addons_ contributes names; otherwise both lists are passed on.
  names_ = sourcesKnown_ ? genreChipNames(hasSources_ ? catalogue_ : kNone, addons_, type_)
                         : std::vector<std::string>{};
  emit changed();
}

QStringList GenreChipsModel::labels() const {
  QStringList out;
  // Without names even the "All" chip is left out, since there would be nothing to choose between.
  if (names_.empty()) return out;
  out.push_back(AppLocalizations::instance().all());
  for (const std::string& n : names_) out.push_back(QString::fromStdString(n));
  return out;
}

int GenreChipsModel::selectedIndex() const {
  if (!selected_) return 0;
  for (size_t i = 0; i < names_.size(); ++i) {
    // Chip 0 is "All", so names are shifted by one. With names {"Drama", "Comedy"}, selecting
    // "Comedy" gives 2, no selection gives 0, and a genre not in the list gives -1.
    if (names_[i] == *selected_) return static_cast<int>(i) + 1;
  }
  return -1;
}

void GenreChipsModel::activate(int index) {
  // The upper bound is inclusive because of the leading "All" chip: two names make 0, 1 and 2
  // valid.
  if (index < 0 || static_cast<size_t>(index) > names_.size()) return;
  const std::optional<std::string> choice = genreChipChoice(names_, index, selected_);
  // No choice is reported as an empty string, the form setSelectedGenre() accepts. selected_ stays
  // unchanged until that setter is called.
  emit genreSelected(QString::fromStdString(choice.value_or("")));
}

}  // namespace ombrix

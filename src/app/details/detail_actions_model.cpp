/*
 * Keeps the favourite heart in step with the favourites list and builds the sheet models the view
 * opens. A page, or a container and title given at construction, supplies the title; every page
 * change and every favourites update leads to readFavorite(), which recomputes the flag. Toggling
 * runs as a detached coroutine that reports through stepFinished, and running_ counts those still
 * under way so that settled() can wait for them. Sheet models are replaced before their request
 * signal is sent, so the view finds the new one.
 */
#include "app/details/detail_actions_model.h"

#include <QDebug>

#include <QCoro/QCoroSignal>

#include "app/details/channel_detail_screen_model.h"
#include "app/kit/snack_bar_host.h"
#include "base/async/async.h"
#include "base/logging/log_categories.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/clipboard.h"
#include "runtime/platform/haptics.h"
#include "runtime/platform/share_sheet.h"

namespace ombrix {

namespace {

constexpr std::chrono::milliseconds kFavoriteFailureDuration{2000};

bool isTitleType(const std::string& type) { return type == "movie" || type == "series"; }

}  // namespace

bool isDetailFavorite(const FavoritesList& favorites, const Channel& title) {
  // The type must match along with the number, because TMDB numbers films and series separately:
  // film 1399 and series 1399 are different titles. Live channels skip this block even when they
  // carry an id.
  if (title.tmdbId && isTitleType(title.type)) {
    for (const VirtualFavorite& f : favorites.virtualFavorites) {
      if (f.tmdbId == *title.tmdbId && f.type == title.type) return true;
    }
    for (const Channel& f : favorites.channels) {
      if (f.tmdbId == title.tmdbId && f.type == title.type) return true;
    }
  }
  // Also reached by films and series whose TMDB id found no match above.
  for (const Channel& f : favorites.channels) {
    if (f.id == title.id) return true;
  }
  return hasSourceRefFavorite(favorites.virtualFavorites, title);
}

DetailActionsModel::DetailActionsModel(QObject* parent) : QObject(parent) {}

DetailActionsModel::DetailActionsModel(
    state::ProviderContainer* container, Channel title,
    std::function<void(const QString&, std::chrono::milliseconds)> pageMessage, QObject* parent)
    : QObject(parent),
      container_(container),
      title_(std::move(title)),
      pageMessage_(std::move(pageMessage)) {
  listenToFavorites();
  readFavorite();
}

// Coroutines hold their own copy of this flag, so they can still read it after the model is gone.
DetailActionsModel::~DetailActionsModel() { *alive_ = false; }

void DetailActionsModel::setPage(ChannelDetailScreenModel* page) {
  if (page_ == page) return;
  // Without this, changes of the former page would keep running onPage() against the new one.
  if (page_) disconnect(page_, nullptr, this, nullptr);
  page_ = page;
  if (page_) connect(page_, &ChannelDetailScreenModel::changed, this, [this] { onPage(); });
  onPage();
  emit pageChanged();
}

void DetailActionsModel::onPage() {
  // Clearing the page leaves the last container and title in place, so the heart keeps its state.
  if (!page_) return;
  if (!container_ && page_->container()) container_ = page_->container();
  if (page_->shownTitle()) title_ = *page_->shownTitle();
  listenToFavorites();
  readFavorite();
}

void DetailActionsModel::listenToFavorites() {
  // onPage() runs on each page change, so the active check keeps it from subscribing again every
  // time.
  if (!container_ || favoritesSubscription_.isActive()) return;
  favoritesSubscription_ =
      container_->listen(favoritesListStateProvider, [this](const auto&...) { readFavorite(); });
}

void DetailActionsModel::readFavorite() {
  // A list without a value, for instance before it has loaded, counts as not favourite. The signal
  // is sent only when the flag flips, so repeated calls are quiet.
  bool next = false;
  if (container_ && title_) {
    const auto& favorites = container_->read(favoritesListStateProvider);
    if (const auto& value = favorites.valueOrNull()) next = isDetailFavorite(*value, *title_);
  }
  if (next == favorite_) return;
  favorite_ = next;
  emit favoriteChanged();
}

void DetailActionsModel::showPageMessage(const QString& message,
                                         std::chrono::milliseconds duration) {
  if (page_) {
    page_->showPageMessage(message, duration);
  } else if (pageMessage_) {
    pageMessage_(message, duration);
  }
}

QString DetailActionsModel::favoriteTooltip() const {
  const AppLocalizations& l10n = AppLocalizations::instance();
  return favorite_ ? l10n.removeFromFavorites() : l10n.addToFavorites();
}

void DetailActionsModel::toggleFavorite() {
  if (!container_ || !title_) return;
  // Counted before the coroutine starts, so a settled() call made right after the tap already sees
  // it. Two quick taps make 2, and the wait ends at 0.
  ++running_;
  detach(sendToggle(*title_), "detail favourite");
}

// Takes the title by value, so a page change during the waits does not alter which title is
// toggled.
QCoro::Task<void> DetailActionsModel::sendToggle(Channel title) {
  const std::shared_ptr<bool> alive = alive_;
  co_await Haptics::menuOpen();
  std::shared_ptr<FavoriteIdsNotifier> notifier = favoriteIdsNotifier(*container_);
  std::exception_ptr failure;
  try {
    if (!title.tmdbId || !isTitleType(title.type)) {
      auto toggling = notifier->toggleChannel(title);
      (void)co_await std::move(toggling);
    } else {
      auto toggling = notifier->toggleTmdb(*title.tmdbId, title.type);
      (void)co_await std::move(toggling);
    }
  } catch (...) {
    // Held until after the alive check, since showing the message touches members.
    failure = std::current_exception();
  }
  if (!*alive) co_return;
  if (failure) {
    QString error;
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
    } catch (...) {
      error = QStringLiteral("unknown");
    }
    qCDebug(lcFavorites).noquote()
        << "[FAVORITE] toggle failed for" << QString::fromStdString(title.id)
        << "(tmdb=" << title.tmdbId.value_or(0) << ", type=" << QString::fromStdString(title.type)
        << "):" << error;
    showPageMessage(AppLocalizations::instance().failedToLoadContent(), kFavoriteFailureDuration);
  }
  // The count drops and the flag is reread before the signal, because settled() tests running_ as
  // soon as it wakes. Signalling first could leave it waiting for a signal that never comes.
  --running_;
  readFavorite();
  emit stepFinished();
}

void DetailActionsModel::openMoreActions() {
  if (!page_) return;
  const std::optional<DetailMoreActionsInputs> inputs = page_->moreActionsInputs();
  if (!inputs) return;
  // A sheet set from outside wins. Otherwise the clipboard form is made once, owned here and
  // reused by later requests.
  if (!shareSheet_) {
    if (!ownShareSheet_) {
      ownShareSheet_ = std::make_unique<ClipboardShareSheet>(Clipboard::system(), [] {
        ToastMessenger::showText(AppLocalizations::instance().linkCopied());
      });
    }
    shareSheet_ = ownShareSheet_.get();
  }
  DetailMoreActionsServices services;
  services.container = page_->container();
  services.shareSheet = shareSheet_;
  services.tv = page_->tv();
  // The sheet's model may outlive the page; a message arriving then is dropped.
  QPointer<ChannelDetailScreenModel> page = page_;
  services.showPageMessage = [page](const QString& message, Millis duration) {
    if (page) page->showPageMessage(message, duration);
  };
  // A sheet still closing keeps its model until the events it is handling end.
  if (moreActions_) moreActions_.release()->deleteLater();
  moreActions_ = std::make_unique<DetailMoreActionsModel>(std::move(services), *inputs);
  emit sheetsChanged();
  emit moreActionsRequested();
}

void DetailActionsModel::openAddToList() {
  if (!page_ || !page_->shownTitle()) return;
  // Deleted late for the same reason as the more-actions model.
  if (addToList_) addToList_.release()->deleteLater();
  addToList_ = std::make_unique<AddToListSheetModel>(page_->container(), *page_->shownTitle(),
                                                     Clock::system());
  emit sheetsChanged();
  emit addToListRequested();
}

// The model is dismissed but kept until the next request replaces it. The add-to-list model needs
// no call here.
void DetailActionsModel::sheetClosed() {
  if (moreActions_) moreActions_->dismiss();
}

QCoro::Task<void> DetailActionsModel::settled() {
  QPointer<DetailActionsModel> self(this);
  while (self && self->running_ > 0) {
    co_await qCoro(self.data(), &DetailActionsModel::stepFinished);
  }
}

ChannelDetailScreenModel* DetailActionsModel::page() const { return page_.data(); }

}  // namespace ombrix

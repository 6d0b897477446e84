/*
 * Takes a title page from its route to playable content. The route is parsed into input_, an IMDb
 * id is first resolved to a TMDB key, and the detail cell then leads through onDetail() to
 * rebuildContent(), which creates the DetailContentModel and starts the cells that keep the page
 * current. The selector and the episode strip are derived from that model and refreshed as its
 * selection changes. The stream picker runs beside this as a coroutine that showStreamPicker()
 * suspends until the sheet closes. Many callbacks can outlast the page or its content, so they
 * hold a QPointer or the shared alive_ flag.
 */
#include "app/details/channel_detail_screen_model.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTimer>

#include "app/details/channel_detail_values.h"
#include "app/details/detail_page_services.h"
#include "app/details/synopsis_fit.h"
#include "app/kit/app_context.h"
#include "app/kit/playback_launch.h"
#include "app/routes/app_router.h"
#include "base/async/async.h"
#include "base/async/shared_completion.h"
#include "base/logging/log_categories.h"
#include "core/details/episode_variants.h"
#include "core/details/series_episode_selection.h"
#include "core/preferences/token_storage.h"
#include "core/series_freshness/series_freshness_repository.h"
#include "core/sources/source_priority.h"
#include "providers/series_history_cells.h"
#include "providers/source_cells.h"
#include "providers/source_priority_cells.h"
#include "providers/source_status_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/stremio_imdb_cells.h"
#include "providers/title_detail_cells.h"
#include "providers/title_related_cells.h"
#include "providers/title_versions_cells.h"
#include "providers/watch_history_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/platform_settings.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/router/router_model.h"

namespace ombrix {

namespace {

using channel_detail_values::q;

// Gives a key only for a positive id of a movie or series. A missing or unparsable id arrives as 0
// from toLongLong(), so ("movie", 0) gives none, while ("movie", 603) does.
std::optional<DetailKey> keyOf(const std::string& type, qlonglong tmdbId) {
  if (tmdbId <= 0 || (type != "movie" && type != "series")) return std::nullopt;
  return DetailKey{.tmdbId = tmdbId, .type = type};
}

// Lets the picker lambda in rebuildContent() return a finished task without being a coroutine
// itself. A lambda coroutine reaches its captures through the closure object, which may be gone
// when it resumes.
QCoro::Task<std::optional<StremioStreamEntry>> noPickedStream() { co_return std::nullopt; }

}  // namespace

// Leaves the services and the route empty: componentComplete() takes the services from the
// AppContext, and setRoute() brings the route.
ChannelDetailScreenModel::ChannelDetailScreenModel(QObject* parent)
    : ContentModel(parent), picker_(new StremioStreamPickerModel(this)) {
  tv_ = PlatformUtils::isTVCached();
  updateLayout();
}

// Takes the services and the route ready-made. Nothing is subscribed until start() runs.
ChannelDetailScreenModel::ChannelDetailScreenModel(ChannelDetailServices services,
                                                   QVariantMap route, QObject* parent)
    : ContentModel(parent),
      services_(std::move(services)),
      route_(std::move(route)),
      picker_(new StremioStreamPickerModel(this)) {
  tv_ = PlatformUtils::isTVCached();
  readRoute();
  updateLayout();
}

ChannelDetailScreenModel::~ChannelDetailScreenModel() {
  // The content goes first, so a picker it awaits resumes into a page that
  // is gone; a waiter resumed from here must not end the destruction with a
  // throw.
  *alive_ = false;
  // The selector's actions hold a raw pointer to the content, so the selector has to go first.
  selector_.reset();
  content_.reset();
  try {
    // Releases a coroutine still waiting in showStreamPicker(). It finds alive_ false and answers
    // nullopt without reading a member.
    if (std::shared_ptr<SharedCompletion> closed = std::move(sheetClosed_)) closed->complete();
  } catch (...) {
  }
}

// Opens the sheet and suspends until it closes. The answer is the entry the user picked, or
// nullopt when the sheet was dismissed without a choice.
QCoro::Task<std::optional<StremioStreamEntry>> ChannelDetailScreenModel::showStreamPicker(
    std::string title, DetailStreamLoader loader) {
  const std::shared_ptr<bool> alive = alive_;
  // One picker waits at a time. An earlier caller is released here, or its coroutine would hang
  // once its completion is replaced below.
  if (std::shared_ptr<SharedCompletion> earlier = std::move(sheetClosed_)) earlier->complete();
  sheetChoice_.reset();
  QPointer<ChannelDetailScreenModel> self(this);
  picker_->open(title.empty() ? AppLocalizations::instance().stremioAddons() : q(title),
                std::move(loader), tv_, [self, alive](const StremioStreamEntry& entry) {
                  // The first choice closes the sheet, so a second tap arriving after it is
                  // ignored and can't replace the answer.
                  if (!*alive || !self || !self->sheetOpen_) return;
                  self->sheetChoice_ = entry;
                  self->dismissSheet();
                });
  // Shared by the member and this frame, because dismissSheet() moves the member away while the
  // wait still needs the completion.
  auto closed = std::make_shared<SharedCompletion>();
  sheetClosed_ = closed;
  sheetOpen_ = true;
  emit sheetChanged();
  auto waiting = closed->wait();
  co_await std::move(waiting);
  if (!*alive) co_return std::nullopt;
  std::optional<StremioStreamEntry> answer = std::move(sheetChoice_);
  sheetChoice_.reset();
  co_return answer;
}

// A choice has to be stored in sheetChoice_ before this call, as the picker's callback does;
// otherwise the waiter gets nullopt. Closing a sheet that is already closed does nothing.
void ChannelDetailScreenModel::dismissSheet() {
  if (!sheetOpen_) return;
  sheetOpen_ = false;
  emit sheetChanged();
  // The waiter resumes after the sheet's own close handling has returned,
  // not inside it.
  if (std::shared_ptr<SharedCompletion> closed = std::move(sheetClosed_)) {
    QTimer::singleShot(0, this, [closed] { closed->complete(); });
  }
}

bool ChannelDetailScreenModel::entranceAnimated() const {
  return !tv_ && !PlatformSettings::instance().reducedMotion();
}

// Plays a film and does nothing for other kinds of title. A resume position is passed only if the
// saved progress has one. With an add-on chosen, the content model starts the film through it;
// otherwise the film's own stream plays under historyId(), so that progress is kept for the chosen
// version.
void ChannelDetailScreenModel::playFromTitleBar() {
  if (!content_ || !detail_ || titleKind() != TitleKind::movie) return;
  const Channel& ch = shown_ ? *shown_ : detail_->channel;
  std::optional<int64_t> resume;
  if (filmProgress_ && filmProgress_->hasResumePosition()) resume = filmProgress_->progressSeconds;
  if (content_->extensionSelected()) {
    detach(content_->playExtensionMovie(resume), "[title-page] add-on");
    return;
  }
  content_->play(DetailPlayArgs{.streamUrl = content_->filmStreamUrl(),
                                .title = ch.localizedTitle(language()),
                                .channelId = historyId(),
                                .resumeSeconds = resume});
}

void ChannelDetailScreenModel::setRoute(const QVariantMap& route) {
  if (route_ == route) return;
  route_ = route;
  readRoute();
  emit contentChanged();
}

void ChannelDetailScreenModel::readRoute() {
  // Emptied first, so a route sets at most one target: the channel id, the TMDB key or the IMDb
  // pair. With an unknown route name or a "detail" route with a bad id, none is set and
  // watchDetail() subscribes to nothing.
  input_ = {};
  const QString name = route_.value(QStringLiteral("name")).toString();
  const QVariantMap args = route_.value(QStringLiteral("args")).toMap();
  input_.fromQuality = args.value(QStringLiteral("fromQuality")).toBool();
  if (name == QStringLiteral("channel")) {
    input_.channelId = args.value(QStringLiteral("id")).toString().toStdString();
  } else if (name == QStringLiteral("detail")) {
    input_.key = keyOf(args.value(QStringLiteral("type")).toString().toStdString(),
                       args.value(QStringLiteral("tmdbId")).toLongLong());
  } else if (name == QStringLiteral("imdbDetail")) {
    input_.fromQuality = false;
    input_.imdb = std::pair{args.value(QStringLiteral("type")).toString().toStdString(),
                            args.value(QStringLiteral("imdbId")).toString().toStdString()};
  }
}

void ChannelDetailScreenModel::setViewWidth(double width) {
  if (width == width_) return;
  width_ = width;
  updateLayout();
}

void ChannelDetailScreenModel::setViewHeight(double height) {
  if (height == height_) return;
  height_ = height;
  updateLayout();
}

// The scale is no input of detailLayout(), so the layout is announced as changed but not computed
// again.
void ChannelDetailScreenModel::setTextScale(double scale) {
  if (scale == textScale_) return;
  textScale_ = scale;
  emit layoutChanged();
  emit changed();
}

void ChannelDetailScreenModel::updateLayout() {
  layout_ = detailLayout(width_, height_, tv_, PlatformSettings::instance().reducedMotion());
  emit layoutChanged();
}

// Called by QML once the initial properties are set, so the route is known before start().
// Callbacks that were supplied are kept and only the empty ones are filled in, but the container
// is taken from the AppContext whenever there is one.
void ChannelDetailScreenModel::componentComplete() {
  if (content()) {
    services_.container = &content()->container();
    QPointer<AppContext> app = content();
    if (!services_.launchContext) {
      services_.launchContext = [app](QObject* view) {
        return appLaunchContext(view, app->appRouter().router());
      };
    }
    QPointer<RouterModel> router = content()->router();
    if (!services_.replace) {
      services_.replace = [router](const std::string& route) {
        if (router) router->replace(QString::fromStdString(route));
      };
    }
    if (!services_.leave) {
      services_.leave = [router] {
        if (!router) return;
        // With nothing to go back to, as when the page was the first one opened, leaving goes to
        // the home page.
        if (!router->pop()) router->go(QStringLiteral("/home"));
      };
    }
  }
  start();
}

// A language given in the services overrides the app's own.
std::string ChannelDetailScreenModel::language() const {
  return services_.language.empty() ? AppLocalizations::instance().languageCode()
                                    : services_.language;
}

void ChannelDetailScreenModel::start() {
  if (!services_.container) return;
  subscribe();
}

void ChannelDetailScreenModel::subscribe() {
  state::ProviderContainer& c = *services_.container;
  // Brings later changes to the add-ons; onDetail() reads the current list itself when the detail
  // arrives.
  addonsSubscription_ = c.listen(
      stremioAddonsProvider,
      [this](const state::AsyncValue<std::vector<StremioAddonEntry>>&) { onAddons(); }, false);
  // An IMDb route takes two steps: the id is resolved to a TMDB key, and only then is the detail
  // followed.
  if (input_.imdb) {
    kind_ = Kind::resolving;
    emit changed();
    imdbSubscription_ = c.listen(
        tmdbFromImdbProvider(input_.imdb->second),
        [this](const state::AsyncValue<TmdbFromImdbResult>& value) {
          // Waits for a final answer. An error without a value yields no key either, so it also
          // ends at the add-on's page.
          if (value.isLoading()) return;
          const auto& found = value.valueOrNull();
          const auto key = found ? keyOf(found->type, found->tmdbId) : std::nullopt;
          if (!key) {
            // No TMDB title: the add-on's own page shows it.
            if (services_.replace) {
              services_.replace("/stremio-detail/" + input_.imdb->first + "/" +
                                input_.imdb->second);
            }
            return;
          }
          // With the key stored, the page goes on as for a "detail" route, and retry() and
          // contentKey() find it too.
          input_.key = key;
          input_.fromQuality = false;
          watchDetail();
        },
        true);
    return;
  }
  watchDetail();
}

// Follows the one cell that supplies the detail, by key if there is one, else by channel id. Both
// cells share a handler, so the two kinds of route behave alike from here on.
void ChannelDetailScreenModel::watchDetail() {
  state::ProviderContainer& c = *services_.container;
  kind_ = Kind::loading;
  emit changed();
  auto handle = [this](const state::AsyncValue<ChannelDetailRef>& value) {
    // Only a load with nothing to show returns to the loading state; a refresh that still has a
    // value falls through and keeps the page.
    if (value.isLoading() && !value.hasValue()) {
      kind_ = Kind::loading;
      emit changed();
      return;
    }
    // An error counts once loading has ended, so a new attempt doesn't flash the failure again.
    if (value.hasError() && !value.isLoading()) {
      kind_ = Kind::failed;
      detail_.reset();
      emit changed();
      return;
    }
    // The value is a pointer that may be null, in which case the state stays as it is.
    if (const auto& detail = value.valueOrNull(); detail && *detail) {
      detail_ = *detail;
      onDetail();
    }
  };
  if (input_.key) {
    detailSubscription_ = c.listen(tmdbDetailProvider(*input_.key), handle, true);
  } else if (input_.channelId) {
    detailSubscription_ = c.listen(channelDetailProvider(*input_.channelId), handle, true);
  }
}

// Invalidates the cell that watchDetail() already follows, so the new answer arrives through the
// existing subscription. The choice between key and channel id has to match the one made there.
void ChannelDetailScreenModel::retry() {
  if (!services_.container) return;
  kind_ = Kind::loading;
  emit changed();
  if (input_.key) {
    services_.container->invalidate(tmdbDetailProvider(*input_.key));
  } else if (input_.channelId) {
    services_.container->invalidate(channelDetailProvider(*input_.channelId));
  }
}

// The route's key wins. Without one, the channel's own TMDB id serves if it is positive and the
// type is movie or series; a live channel gets nullopt and so has no record or ratings to follow.
std::optional<DetailKey> ChannelDetailScreenModel::contentKey() const {
  if (input_.key) return input_.key;
  if (!detail_) return std::nullopt;
  const Channel& ch = detail_->channel;
  if (ch.tmdbId && *ch.tmdbId > 0 && (ch.type == "movie" || ch.type == "series")) {
    return DetailKey{.tmdbId = *ch.tmdbId, .type = ch.type};
  }
  return std::nullopt;
}

void ChannelDetailScreenModel::onAddons() {
  if (!services_.container) return;
  const auto addons = services_.container->read(stremioAddonsProvider);
  // A refresh with a list at hand is not loading, so rebuildContent() can judge by the list it
  // has.
  addonsLoading_ = addons.isLoading() && !addons.hasValue();
  streamAddons_.clear();
  // Which add-ons fit depends on the title's type, so without a detail the list stays empty until
  // onDetail() calls again.
  if (detail_) {
    if (const auto& list = addons.valueOrNull()) {
      for (const StremioAddonEntry& a : *list) {
        if (a.manifest.providesStream(detail_->channel.type)) {
          streamAddons_.emplace_back(a.id, a.name);
        }
      }
    }
  }
  if (kind_ == Kind::content) rebuildContent();
}

// The add-ons come first because rebuildContent() judges by them whether the title can be played.
// If content is already showing, onAddons() has rebuilt it, hence the check.
void ChannelDetailScreenModel::onDetail() {
  onAddons();
  if (kind_ != Kind::content) rebuildContent();
}

// Brings the page in line with the detail and the add-ons. The content model is replaced only when
// there is none or the detail is another object; if just the add-ons or the key changed, the model
// and the user's selection stay and only the cells are followed anew.
void ChannelDetailScreenModel::rebuildContent() {
  if (!detail_) return;
  const Channel& ch = detail_->channel;
  // Only a title opened by key whose id starts with "tmdb:" can be unplayable, and then only
  // without held episodes and without a stream add-on.
  const bool playable = !input_.key || !ch.id.starts_with("tmdb:") ||
                        (detail_->episodesBySeason && !detail_->episodesBySeason->empty()) ||
                        !streamAddons_.empty();
  // The verdict waits for the add-ons: such a title gives false while they load and true once they
  // have loaded with none that fits.
  noPlayableVersion_ = playable ? false : !addonsLoading_;
  const BuiltInputs next{.detail = detail_.get(),
                         .key = contentKey(),
                         .fromQuality = input_.fromQuality,
                         .noPlayable = noPlayableVersion_,
                         .addonsLoading = addonsLoading_};
  // Equal inputs end the work here, so a repeated emission neither rebuilds the content nor
  // subscribes again. The detail is compared by address, not by its fields.
  if (built_ && *built_ == next) return;
  const bool sameTitle = built_ && built_->detail == next.detail;
  built_ = next;
  ++contentGeneration_;
  if (!sameTitle || !content_) {
    LaunchContext context =
        services_.launchContext ? services_.launchContext(this) : LaunchContext{.view = this};
    QPointer<ChannelDetailScreenModel> self(this);
    DetailPageServices services = detailPageServices(
        *services_.container, context,
        [self](std::string title,
               DetailStreamLoader loader) -> QCoro::Task<std::optional<StremioStreamEntry>> {
          if (!self) return noPickedStream();
          return self->showStreamPicker(std::move(title), std::move(loader));
        });
    // Goes before the assignment below destroys the old content its actions point to.
    // updateSelector() makes a new one.
    selector_.reset();
    content_ = std::make_unique<DetailContentModel>(
        std::move(services), DetailContentModel::Inputs{.channel = ch,
                                                        .m3uEpisodes = heldEpisodes(),
                                                        .fromQuality = input_.fromQuality,
                                                        .tvMode = tv_,
                                                        .languageCode = language()});
    // Which cells apply depends on the chosen version, source or add-on, so each change of
    // selection follows them anew.
    connect(content_.get(), &DetailContentModel::selectionChanged, this,
            [this] { watchContentCells(); });
    // Nothing of the previous title's record or ratings may show under the new one. Without a key
    // no record will be requested, so it counts as settled at once.
    record_.reset();
    recordSettled_ = !contentKey().has_value();
    ratingsCell_.reset();
    shown_ = ch;
  }
  // Set before watchContentCells(), which emits changed, so QML reads the new state together with
  // the content.
  kind_ = Kind::content;
  watchContentCells();
}

// Takes a snapshot for the actions menu, or nullopt while no content is showing. The title is the
// channel with its record laid over it.
std::optional<DetailMoreActionsInputs> ChannelDetailScreenModel::moreActionsInputs() const {
  if (kind_ != Kind::content || !shown_ || !content_ || !detail_) return std::nullopt;
  DetailMoreActionsInputs in;
  in.title = *shown_;
  in.episodes = detail_->episodesBySeason;
  in.chosenVersion = content_->selectedVariant();
  in.isXtreamSeries = shown_->type == "series" && shown_->xtreamId.has_value();
  in.episodesChannelId =
      content_->allVersionsSourceId()
          ? allVersionsEpisodesChannelId(shown_->id, *content_->allVersionsSourceId())
          : content_->activeChannelId();
  // The menu can outlive the content. Its callbacks hold a QPointer and copies of the ids, so they
  // do nothing once the model has been replaced.
  QPointer<DetailContentModel> model(content_.get());
  const std::string seriesId = in.episodesChannelId;
  const std::optional<EpisodesBySeason> episodes = in.episodes;
  in.randomEpisode = [model, seriesId, episodes] {
    if (model) detach(model->playRandomEpisode(seriesId, episodes), "detail random episode");
  };
  // Stays empty for a series, or when no add-on is chosen.
  if (content_->extensionSelected() && shown_->type != "series") {
    const Channel title = *shown_;
    in.addonDownload = [model, title] {
      if (model) detach(model->downloadExtension(title), "detail add-on download");
    };
  }
  return in;
}

void ChannelDetailScreenModel::showPageMessage(const QString& message,
                                               std::chrono::milliseconds duration) {
  const LaunchContext context =
      services_.launchContext ? services_.launchContext(this) : LaunchContext{.view = this};
  // The message is dropped if the view is no longer mounted or the context has no way to show it.
  if (context.mounted() && context.showMessage) context.showMessage(message, duration);
}

// The result points at the episodes but shares ownership of the whole detail, so they stay valid
// after detail_ is replaced, without a copy.
std::shared_ptr<const EpisodesBySeason> ChannelDetailScreenModel::heldEpisodes() const {
  if (!detail_ || !detail_->episodesBySeason) return nullptr;
  return {detail_, &*detail_->episodesBySeason};
}

// The id that playback is recorded under: that of the chosen version, else the title's own, else
// empty before a detail exists.
std::string ChannelDetailScreenModel::historyId() const {
  if (content_ && content_->selectedVariant()) return content_->selectedVariant()->channelId;
  return detail_ ? detail_->channel.id : std::string();
}

// Replaces the episode strip when the episodes it should list come from somewhere else, and
// removes it for titles that have none. Season and playback calls go back to the content model
// through guarded callbacks.
void ChannelDetailScreenModel::updateEpisodeStrip() {
  const Channel* title = shown();
  std::optional<std::pair<std::string, const void*>> wanted;
  const bool series = content_ && detail_ && title && title->type == "series";
  // An xtreamId takes precedence, so held items feed the strip only for a series without one.
  const bool xtreamSeries = series && title->xtreamId.has_value();
  const bool itemSeries =
      series && !xtreamSeries && detail_->episodesBySeason && !detail_->episodesBySeason->empty();
  std::string episodesId;
  if (xtreamSeries) {
    episodesId = content_->allVersionsSourceId()
                     ? allVersionsEpisodesChannelId(title->id, *content_->allVersionsSourceId())
                     : content_->activeChannelId();
    wanted = std::pair{episodesId, nullptr};
  } else if (itemSeries) {
    // The origin is identified by a pair: an xtream series by its episodes id with a null pointer,
    // held items by an empty id with their address. Another version changes the id and so calls
    // for a new strip.
    wanted = std::pair{std::string(), static_cast<const void*>(&*detail_->episodesBySeason)};
  }
  // With the same origin the strip is kept, and whatever state it holds survives the many calls
  // made as cells emit.
  if (wanted == stripFor_) return;
  stripFor_ = wanted;
  std::unique_ptr<EpisodeStripModel> old = std::move(strip_);
  if (wanted) {
    QPointer<DetailContentModel> content(content_.get());
    QPointer<ChannelDetailScreenModel> self(this);
    EpisodeStripServices s;
    s.container = services_.container;
    s.launchXtream = [content](PlaybackRequest request) {
      if (!content) return;
      // Saves the chosen version before playback starts, so the choice is stored even if the
      // launch fails.
      content->persistActiveSeriesVariant();
      content->launchPrepared(std::move(request));
    };
    s.playItem = [content](DetailPlayArgs args) {
      if (!content) return;
      // An episode whose id starts with "stremio:ep:" is played through the add-on path even when
      // no add-on is selected now.
      const bool addon = args.channelId && args.channelId->starts_with("stremio:ep:");
      if (content->extensionSelected() || addon) {
        detach(content->playStremioEpisode(std::move(args)), "[title-page] add-on episode");
      } else {
        content->play(args);
      }
    };
    s.downloadAddonEpisode = [content](Channel episode) {
      if (content)
        detach(content->downloadExtension(std::move(episode)), "[title-page] add-on download");
    };
    s.chosenSeason = [content]() -> std::optional<int64_t> {
      return content ? content->selectedSeason() : std::nullopt;
    };
    s.chooseSeason = [content](int64_t season) {
      if (content) content->setSelectedSeason(season);
    };
    s.showMessage = [self](const QString& message, std::chrono::milliseconds duration) {
      if (self) self->showPageMessage(message, duration);
    };
    EpisodeStripInputs in;
    in.episodesChannelId = episodesId;
    in.seriesId = title->id;
    // Left null for an xtream series, which has episodesChannelId instead.
    if (itemSeries) in.items = heldEpisodes();
    in.fallbackImage = seriesEpisodeFallbackImage(*title, language());
    in.languageCode = language();
    in.tv = tv_;
    strip_ = std::make_unique<EpisodeStripModel>(std::move(s), std::move(in));
  }
  emit episodeStripChanged();
  // The old strip outlives the signal, so QML can rebind to the new one first. Its deletion is
  // deferred to the event loop because this method may be running inside one of the strip's own
  // callbacks.
  if (old) old.release()->deleteLater();
}

// Makes the version selector on first use and refreshes its inputs on each call. The cells are
// read here rather than passed in, so a callback can call it without knowing what else has
// changed.
void ChannelDetailScreenModel::updateSelector() {
  if (!content_ || !detail_ || !services_.container) return;
  state::ProviderContainer& c = *services_.container;
  if (!selector_) {
    // The selector measures its labels with this font through the function passed below.
    QFont font = QGuiApplication::font();
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    // A raw pointer is enough because the selector is reset before its content in both
    // rebuildContent() and the destructor.
    DetailContentModel* content = content_.get();
    VersionSelectorActions actions{
        .chooseOwnRow = [content] { content->selectQualityVariant(std::nullopt, true); },
        .chooseVersion =
            [content](const QualityVariant& v) { content->selectQualityVariant(v, true); },
        .chooseAllVersions =
            [content](const std::string& id) { content->selectAllVersions(id, true); },
        .chooseAddon = [content](const std::string& id) { content->selectExtension(id); }};
    selector_ = std::make_unique<VersionSelectorModel>(
        [font](const QString& text) { return QFontMetricsF(font).horizontalAdvance(text); }, width_,
        std::move(actions));
  }
  const std::map<std::string, std::string> names = c.read(sourceNameMapProvider);
  const bool multiple = c.read(hasMultipleSourcesProvider);
  const auto priorities = c.read(sourcePriorityMapProvider);
  std::map<std::string, int64_t> addonPriorities;
  const auto allAddons = c.read(stremioAllAddonsProvider);
  // Until the add-ons have loaded, the map is empty and the selector gets no priorities for them.
  if (const auto& list = allAddons.valueOrNull()) {
    for (const StremioAddonEntry& a : *list) addonPriorities[a.id] = a.priorityOrder;
  }
  // A title known only from TMDB gets no row of its own, just versions, all-versions rows and
  // add-ons.
  VersionSelectorInputs inputs{
      .versions = content_->versions(),
      .hasOwnRow = !detail_->channel.isTmdbOnly(),
      .allVersionsLabels = allVersionsLabels(content_->allVersionsSources(), names, multiple),
      .addonNames = streamAddons_,
      .sourceNames = names,
      .sourcePositions = priorities.valueOrNull() ? *priorities.valueOrNull() : SourcePriorityMap{},
      .addonPriorities = std::move(addonPriorities)};
  // The selection is read back from the content model on each call, so the marked row follows it
  // and the selector keeps no choice of its own to fall out of step.
  selector_->setInputs(std::move(inputs),
                       content_->selectedVariant()
                           ? std::optional<std::string>(content_->selectedVariant()->channelId)
                           : std::nullopt,
                       content_->allVersionsSourceId(), content_->selectedExtensionId());
}

}  // namespace ombrix

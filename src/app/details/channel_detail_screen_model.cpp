#include "app/details/channel_detail_screen_model.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTimer>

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

constexpr double kSynopsisLineHeight = 1.4;

QString q(const std::string& text) { return QString::fromStdString(text); }
QString q(const std::optional<std::string>& text) {
  return text ? QString::fromStdString(*text) : QString();
}

std::optional<DetailKey> keyOf(const std::string& type, qlonglong tmdbId) {
  if (tmdbId <= 0 || (type != "movie" && type != "series")) return std::nullopt;
  return DetailKey{.tmdbId = tmdbId, .type = type};
}

QCoro::Task<std::optional<StremioStreamEntry>> noPickedStream() { co_return std::nullopt; }

template <typename T>
bool settled(const state::AsyncValue<T>& value) {
  return !value.isLoading() && value.hasValue() && !value.hasError();
}

}  // namespace

ChannelDetailScreenModel::ChannelDetailScreenModel(QObject* parent)
    : ContentModel(parent), picker_(new StremioStreamPickerModel(this)) {
  tv_ = PlatformUtils::isTVCached();
  updateLayout();
}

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
  selector_.reset();
  content_.reset();
  try {
    if (std::shared_ptr<SharedCompletion> closed = std::move(sheetClosed_)) closed->complete();
  } catch (...) {
  }
}

QCoro::Task<std::optional<StremioStreamEntry>> ChannelDetailScreenModel::showStreamPicker(
    std::string title, DetailStreamLoader loader) {
  const std::shared_ptr<bool> alive = alive_;
  if (std::shared_ptr<SharedCompletion> earlier = std::move(sheetClosed_)) earlier->complete();
  sheetChoice_.reset();
  QPointer<ChannelDetailScreenModel> self(this);
  picker_->open(title.empty() ? AppLocalizations::instance().stremioAddons() : q(title),
                std::move(loader), tv_, [self, alive](const StremioStreamEntry& entry) {
                  if (!*alive || !self || !self->sheetOpen_) return;
                  self->sheetChoice_ = entry;
                  self->dismissSheet();
                });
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
        if (!router->pop()) router->go(QStringLiteral("/home"));
      };
    }
  }
  start();
}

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
  addonsSubscription_ = c.listen(
      stremioAddonsProvider,
      [this](const state::AsyncValue<std::vector<StremioAddonEntry>>&) { onAddons(); }, false);
  if (input_.imdb) {
    kind_ = Kind::resolving;
    emit changed();
    imdbSubscription_ = c.listen(
        tmdbFromImdbProvider(input_.imdb->second),
        [this](const state::AsyncValue<TmdbFromImdbResult>& value) {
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
          input_.key = key;
          input_.fromQuality = false;
          watchDetail();
        },
        true);
    return;
  }
  watchDetail();
}

void ChannelDetailScreenModel::watchDetail() {
  state::ProviderContainer& c = *services_.container;
  kind_ = Kind::loading;
  emit changed();
  auto handle = [this](const state::AsyncValue<ChannelDetailRef>& value) {
    if (value.isLoading() && !value.hasValue()) {
      kind_ = Kind::loading;
      emit changed();
      return;
    }
    if (value.hasError() && !value.isLoading()) {
      kind_ = Kind::failed;
      detail_.reset();
      emit changed();
      return;
    }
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
  addonsLoading_ = addons.isLoading() && !addons.hasValue();
  streamAddons_.clear();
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

void ChannelDetailScreenModel::onDetail() {
  onAddons();
  if (kind_ != Kind::content) rebuildContent();
}

void ChannelDetailScreenModel::rebuildContent() {
  if (!detail_) return;
  const Channel& ch = detail_->channel;
  const bool playable = !input_.key || !ch.id.starts_with("tmdb:") ||
                        (detail_->episodesBySeason && !detail_->episodesBySeason->empty()) ||
                        !streamAddons_.empty();
  noPlayableVersion_ = playable ? false : !addonsLoading_;
  const BuiltInputs next{.detail = detail_.get(),
                         .key = contentKey(),
                         .fromQuality = input_.fromQuality,
                         .noPlayable = noPlayableVersion_,
                         .addonsLoading = addonsLoading_};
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
    selector_.reset();
    content_ = std::make_unique<DetailContentModel>(
        std::move(services), DetailContentModel::Inputs{.channel = ch,
                                                        .m3uEpisodes = detail_->episodesBySeason,
                                                        .fromQuality = input_.fromQuality,
                                                        .tvMode = tv_,
                                                        .languageCode = language()});
    connect(content_.get(), &DetailContentModel::selectionChanged, this,
            [this] { watchContentCells(); });
    record_.reset();
    recordSettled_ = !contentKey().has_value();
    ratingsCell_.reset();
    shown_ = ch;
  }
  kind_ = Kind::content;
  watchContentCells();
}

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
  QPointer<DetailContentModel> model(content_.get());
  const std::string seriesId = in.episodesChannelId;
  const std::optional<EpisodesBySeason> episodes = in.episodes;
  in.randomEpisode = [model, seriesId, episodes] {
    if (model) detach(model->playRandomEpisode(seriesId, episodes), "detail random episode");
  };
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
  if (context.mounted() && context.showMessage) context.showMessage(message, duration);
}

std::string ChannelDetailScreenModel::historyId() const {
  if (content_ && content_->selectedVariant()) return content_->selectedVariant()->channelId;
  return detail_ ? detail_->channel.id : std::string();
}

void ChannelDetailScreenModel::watchContentCells() {
  if (!detail_ || !services_.container) return;
  state::ProviderContainer& c = *services_.container;
  contentSubscriptions_.clear();
  const Channel& ch = detail_->channel;
  if (const auto key = contentKey()) {
    contentSubscriptions_.push_back(c.listen(
        detailProvider(*key),
        [this](const state::AsyncValue<nlohmann::json>& value) {
          if (const auto& record = value.valueOrNull()) record_ = *record;
          recordSettled_ = value.hasValue() || value.hasError();
          shown_ = record_ ? overlayDetailOnto(detail_->channel, *record_) : detail_->channel;
          emit changed();
        },
        true));
    contentSubscriptions_.push_back(c.listen(
        detailRatingsProvider(*key),
        [this](const state::AsyncValue<nlohmann::json>& value) {
          if (const auto& ratings = value.valueOrNull()) ratingsCell_ = *ratings;
          emit changed();
        },
        true));
  }
  filmProgress_.reset();
  if (ch.type != "series" && ch.type != "live") {
    contentSubscriptions_.push_back(c.listen(
        contentProgressStateProvider(ContentProgressKey{ch.id, ch.type, true}),
        [this](const state::AsyncValue<ChannelProgress>& value) {
          const auto& p = value.valueOrNull();
          filmProgress_ = p ? std::optional<ChannelProgress>(*p) : std::nullopt;
          emit changed();
        },
        true));
  }
  contentSubscriptions_.push_back(c.listen(
      channelQualityVariantsProvider(ch.id),
      [this](const state::AsyncValue<ChannelQualityVariants>& value) {
        if (const auto& v = value.valueOrNull(); v && content_) {
          content_->setVersions(v->variants, v->rawName, v->categoryNames);
          updateSelector();
          updatePlay();
        }
      },
      true));
  auto order = [this] {
    if (!content_ || !services_.container) return;
    const auto sources = services_.container->read(sourcesStateProvider);
    const auto priorities = services_.container->read(sourcePriorityMapProvider);
    const SourcePriorityMap empty;
    const SourcePriorityMap& map = priorities.valueOrNull() ? *priorities.valueOrNull() : empty;
    std::vector<std::string> ids;
    if (const auto& list = sources.valueOrNull()) {
      for (const Source& s : orderSourcesByPriority(*list, map)) ids.push_back(s.id);
    }
    content_->setSourceOrder(std::move(ids));
    content_->setSourcePriorities(map);
    content_->selectDefaultExtensionForExtensionOnlyProfile(
        streamAddons_, sources.valueOrNull() && sources.valueOrNull()->empty());
  };
  contentSubscriptions_.push_back(c.listen(
      sourcesStateProvider,
      [order](const state::AsyncValue<ProfileScopedList<Source>>&) { order(); }, true));
  contentSubscriptions_.push_back(c.listen(
      sourcePriorityMapProvider, [order](const state::AsyncValue<SourcePriorityMap>&) { order(); },
      true));
  contentSubscriptions_.push_back(c.listen(
      stremioAllAddonsProvider,
      [this](const state::AsyncValue<std::vector<StremioAddonEntry>>& value) {
        if (!content_) return;
        std::map<std::string, int64_t> priorities;
        if (const auto& list = value.valueOrNull()) {
          for (const StremioAddonEntry& a : *list) priorities[a.id] = a.priorityOrder;
        }
        content_->setAddonPriorities(std::move(priorities));
        updateSelector();
      },
      true));
  contentSubscriptions_.push_back(c.listen(
      watchHistoryMapProvider,
      [this](const std::map<std::string, WatchHistoryItem>& history) {
        if (!content_) return;
        std::vector<std::string> ids;
        ids.reserve(history.size());
        for (const auto& [id, item] : history) ids.push_back(id);
        content_->setHistoryIds(std::move(ids));
      },
      true));
  contentSubscriptions_.push_back(c.listen(
      sourceNameMapProvider,
      [this](const std::map<std::string, std::string>&) { updateSelector(); }, false));
  contentSubscriptions_.push_back(c.listen(
      hasMultipleSourcesProvider, [this](bool) { updateSelector(); }, false));
  // An add-on chosen for a series with a TMDB id: the add-on's episodes.
  content_->setAddonEpisodes(std::nullopt);
  if (content_->extensionSelected() && ch.type == "series") {
    const std::optional<int64_t> tmdb = content_->titleTmdbId();
    if (tmdb && *tmdb > 0) {
      contentSubscriptions_.push_back(c.listen(
          stremioSeriesEpisodesProvider(StremioSeriesEpisodesRequest{*tmdb}),
          [this](const state::AsyncValue<AddonSeriesEpisodesRef>& value) {
            const auto& episodes = value.valueOrNull();
            if (!content_ || !episodes) return;
            content_->setAddonEpisodes(
                *episodes ? std::optional<EpisodesBySeason>((*episodes)->bySeason) : std::nullopt);
          },
          true));
    }
  }
  updateSelector();
  updatePlay();
  updateEpisodeStrip();
  watchCatchUp();
  emit changed();
}

void ChannelDetailScreenModel::updateEpisodeStrip() {
  const Channel* title = shown();
  std::optional<std::pair<std::string, const void*>> wanted;
  const bool series = content_ && detail_ && title && title->type == "series";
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
    wanted = std::pair{std::string(), static_cast<const void*>(&*detail_->episodesBySeason)};
  }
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
      content->persistActiveSeriesVariant();
      content->launchPrepared(std::move(request));
    };
    s.playItem = [content](DetailPlayArgs args) {
      if (!content) return;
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
    if (itemSeries) in.items = detail_->episodesBySeason;
    in.fallbackImage = seriesEpisodeFallbackImage(*title, language());
    in.languageCode = language();
    in.tv = tv_;
    strip_ = std::make_unique<EpisodeStripModel>(std::move(s), std::move(in));
  }
  emit episodeStripChanged();
  if (old) old.release()->deleteLater();
}

void ChannelDetailScreenModel::updateSelector() {
  if (!content_ || !detail_ || !services_.container) return;
  state::ProviderContainer& c = *services_.container;
  if (!selector_) {
    QFont font = QGuiApplication::font();
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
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
  if (const auto& list = allAddons.valueOrNull()) {
    for (const StremioAddonEntry& a : *list) addonPriorities[a.id] = a.priorityOrder;
  }
  VersionSelectorInputs inputs{
      .versions = content_->versions(),
      .hasOwnRow = !detail_->channel.isTmdbOnly(),
      .allVersionsLabels = allVersionsLabels(content_->allVersionsSources(), names, multiple),
      .addonNames = streamAddons_,
      .sourceNames = names,
      .sourcePositions = priorities.valueOrNull() ? *priorities.valueOrNull() : SourcePriorityMap{},
      .addonPriorities = std::move(addonPriorities)};
  selector_->setInputs(std::move(inputs),
                       content_->selectedVariant()
                           ? std::optional<std::string>(content_->selectedVariant()->channelId)
                           : std::nullopt,
                       content_->allVersionsSourceId(), content_->selectedExtensionId());
}

void ChannelDetailScreenModel::updatePlay() {
  if (!detail_ || !content_ || !services_.container) return;
  state::ProviderContainer& c = *services_.container;
  const Channel& ch = detail_->channel;
  const bool series = ch.type == "series";
  const bool addon = content_->extensionSelected();
  playSubscriptions_.clear();
  seriesChoice_.reset();
  m3uChoice_.reset();
  PlayControl control = PlayControl::playResume;
  if (addonsLoading_ && !noPlayableVersion_ && ch.id.starts_with("tmdb:") && !series) {
    control = PlayControl::loadingAddons;
  } else if (noPlayableVersion_) {
    control = PlayControl::noVersion;
  } else if (series && addon) {
    control = PlayControl::none;
  } else if (series && !content_->allVersionsSourceId() && !content_->selectedVariant() &&
             detail_->episodesBySeason && !detail_->episodesBySeason->empty()) {
    control = PlayControl::m3uEpisode;
  } else if (series &&
             (ch.xtreamId || content_->selectedVariant() || content_->allVersionsSourceId())) {
    control = PlayControl::seriesLoading;
  }

  auto relabel = [this] {
    switch (playControl_) {
      case PlayControl::playResume:
        playEnabled_ = true;
        switch (plainChoice_.label) {
          case PlayResumeChoice::Label::play:
            playLabel_ = AppLocalizations::instance().play();
            break;
          case PlayResumeChoice::Label::watchAgain:
            playLabel_ = AppLocalizations::instance().watchAgain();
            break;
          case PlayResumeChoice::Label::resume:
            playLabel_ = q(formatResumeTime(*plainChoice_.resumeSeconds));
            break;
        }
        break;
      case PlayControl::seriesEpisode:
        playLabel_ = q(seriesChoice_->label());
        playEnabled_ = seriesChoice_->enabled();
        break;
      case PlayControl::m3uEpisode:
        playLabel_ = m3uChoice_ ? q(m3uChoice_->label()) : QString();
        playEnabled_ = m3uChoice_ && m3uChoice_->enabled();
        break;
      case PlayControl::loadingAddons:
        playLabel_ = AppLocalizations::instance().loading();
        playEnabled_ = false;
        break;
      case PlayControl::noVersion:
        playLabel_ = AppLocalizations::instance().noVersionAvailable();
        playEnabled_ = false;
        break;
      case PlayControl::seriesFailed:
        playLabel_ = AppLocalizations::instance().failedToLoadEpisodes();
        playEnabled_ = false;
        break;
      case PlayControl::seriesLoading:
      case PlayControl::none:
        playLabel_.clear();
        playEnabled_ = false;
        break;
    }
    emit changed();
  };
  playControl_ = control;

  if (control == PlayControl::playResume) {
    plainChoice_ = {};
    playSubscriptions_.push_back(c.listen(
        contentProgressStateProvider(ContentProgressKey{historyId(), ch.type, true}),
        [this, relabel](const state::AsyncValue<ChannelProgress>& value) {
          const auto& p = value.valueOrNull();
          plainChoice_ = playResumeChoice(p ? std::optional<ChannelProgress>(*p) : std::nullopt);
          progress_ = p ? std::optional<ChannelProgress>(*p) : std::nullopt;
          relabel();
        },
        true));
  } else if (control == PlayControl::m3uEpisode) {
    std::vector<std::string> ids;
    for (const auto& [season, items] : *detail_->episodesBySeason) {
      for (const Channel& e : items) ids.push_back(e.id);
    }
    // `loaded`: the progress has come (the season of the next episode then
    // shows, once per source).
    auto choose = [this, relabel](const std::map<std::string, BatchProgressEntry>& progress,
                                  bool loaded) {
      m3uChoice_ = m3uSeriesPlayChoice(*detail_->episodesBySeason, progress);
      showNextEpisodeSeason(loaded ? &progress : nullptr);
      relabel();
    };
    const bool addonEpisodes = std::any_of(
        ids.begin(), ids.end(), [](const auto& id) { return id.starts_with("stremio:ep:"); });
    if (addonEpisodes) {
      // Add-on episodes have no rows of their own: the series progress and
      // the watched keys stand in.
      seriesProgressSettled_ = false;
      watchedKeysSettled_ = false;
      auto fromSeries = [this, choose] {
        std::vector<Channel> flat;
        for (const auto& [season, items] : *detail_->episodesBySeason) {
          flat.insert(flat.end(), items.begin(), items.end());
        }
        choose(extensionEpisodeProgress(flat, seriesProgress_, watchedKeys_),
               seriesProgressSettled_ && watchedKeysSettled_);
      };
      playSubscriptions_.push_back(c.listen(
          contentProgressStateProvider(ContentProgressKey{ch.id, "series", false}),
          [this, fromSeries](const state::AsyncValue<ChannelProgress>& value) {
            const auto& p = value.valueOrNull();
            seriesProgress_ = p ? std::optional<ChannelProgress>(*p) : std::nullopt;
            seriesProgressSettled_ = !value.isLoading();
            fromSeries();
          },
          true));
      playSubscriptions_.push_back(c.listen(
          watchedEpisodesStateProvider(ch.id),
          [this, fromSeries](const state::AsyncValue<WatchedEpisodeKeys>& value) {
            watchedKeys_ = value.valueOrNull() ? std::set<std::string>(*value.valueOrNull())
                                               : std::set<std::string>{};
            watchedKeysSettled_ = !value.isLoading();
            fromSeries();
          },
          true));
    } else {
      playSubscriptions_.push_back(c.listen(
          batchProgressStateProvider(batchProgressKey(ids)),
          [choose](const state::AsyncValue<BatchProgressMap>& value) {
            static const std::map<std::string, BatchProgressEntry> none;
            choose(value.valueOrNull() ? *value.valueOrNull() : none, !value.isLoading());
          },
          true));
    }
  } else if (control == PlayControl::seriesLoading) {
    const std::string episodesId =
        content_->allVersionsSourceId()
            ? allVersionsEpisodesChannelId(ch.id, *content_->allVersionsSourceId())
            : content_->activeChannelId();
    auto choose = [this, relabel] {
      if (seasonsFailed_) {
        playControl_ = PlayControl::seriesFailed;
      } else if (!seasons_) {
        playControl_ = PlayControl::seriesLoading;
      } else {
        seriesChoice_ = seriesPlayChoice(*seasons_, seriesProgress_, watchedKeys_);
        if (seriesChoice_) {
          playControl_ = PlayControl::seriesEpisode;
          handSeriesChoiceOver();
        } else {
          // No season holds an episode: the version plays directly.
          playControl_ = PlayControl::playResume;
          plainChoice_ = playResumeChoice(progress_);
        }
      }
      relabel();
    };
    seasons_.reset();
    seasonsFailed_ = false;
    seriesProgressSettled_ = false;
    watchedKeysSettled_ = false;
    playSubscriptions_.push_back(c.listen(
        episodesProvider(episodesId),
        [this, choose](const state::AsyncValue<std::vector<EpisodeSeason>>& value) {
          if (value.isLoading() && !value.hasValue()) return;
          seasonsFailed_ = value.hasError() && !value.hasValue();
          if (const auto& s = value.valueOrNull()) seasons_ = *s;
          choose();
        },
        true));
    playSubscriptions_.push_back(c.listen(
        contentProgressStateProvider(ContentProgressKey{ch.id, "series", false}),
        [this, choose](const state::AsyncValue<ChannelProgress>& value) {
          const auto& p = value.valueOrNull();
          seriesProgress_ = p ? std::optional<ChannelProgress>(*p) : std::nullopt;
          seriesProgressSettled_ = settled(value);
          choose();
        },
        true));
    playSubscriptions_.push_back(c.listen(
        watchedEpisodesStateProvider(ch.id),
        [this, choose](const state::AsyncValue<WatchedEpisodeKeys>& value) {
          watchedKeys_ = value.valueOrNull() ? std::set<std::string>(*value.valueOrNull())
                                             : std::set<std::string>{};
          watchedKeysSettled_ = settled(value);
          choose();
        },
        true));
  }
  relabel();
}

void ChannelDetailScreenModel::showNextEpisodeSeason(
    const std::map<std::string, BatchProgressEntry>* progress) {
  if (!content_ || !detail_ || !detail_->episodesBySeason) return;
  const std::optional<int64_t> before = content_->selectedSeason();
  content_->applySeasonShown(*detail_->episodesBySeason, progress);
  const std::optional<int64_t> after = content_->selectedSeason();
  if (strip_ && after && after != before) strip_->selectSeason(static_cast<int>(*after));
}

void ChannelDetailScreenModel::handSeriesChoiceOver() {
  if (!content_ || !detail_ || !seriesChoice_ || !seasons_ || !seriesProgressSettled_ ||
      !watchedKeysSettled_) {
    return;
  }
  int64_t total = 0;
  for (const EpisodeSeason& season : *seasons_) {
    total += static_cast<int64_t>(season.episodes.size());
  }
  content_->maybeSyncResumePointer(
      ResumePointerDecisionInputs{.allWatched = seriesChoice_->allWatched,
                                  .resuming = seriesChoice_->resuming,
                                  .progress = seriesProgress_,
                                  .loadedEpisodeCount = total,
                                  .chosenEpisodeNumber = seriesChoice_->episodeNumber,
                                  .chosenEpisodeId = seriesChoice_->episodeId,
                                  .chosenSeason = seriesChoice_->season,
                                  .chosenEpisodeTitle = seriesChoice_->title,
                                  .seriesId = detail_->channel.id,
                                  .watchedKeys = watchedKeys_});
}

void ChannelDetailScreenModel::watchCatchUp() {
  catchUpSubscriptions_.clear();
  catchUp_ = {};
  if (!content_ || !detail_ || !services_.container) return;
  const Channel& ch = detail_->channel;
  const std::optional<int64_t> tmdb = content_->titleTmdbId();
  if (ch.type != "series" || !tmdb || *tmdb <= 0) return;
  state::ProviderContainer& c = *services_.container;
  const bool addon = content_->extensionSelected();
  const bool heldItems = !content_->allVersionsSourceId() && !content_->selectedVariant() &&
                         detail_->episodesBySeason && !detail_->episodesBySeason->empty();
  catchUp_.xtream = !addon && !heldItems &&
                    (ch.xtreamId || content_->selectedVariant() || content_->allVersionsSourceId());
  catchUp_.addon = addon;
  if (!catchUp_.xtream && !addon && !heldItems) return;
  catchUpSubscriptions_.push_back(c.listen(
      watchedEpisodesStateProvider(ch.id),
      [this](const state::AsyncValue<WatchedEpisodeKeys>& value) {
        catchUp_.watchedSettled = settled(value);
        catchUp_.watched = value.valueOrNull() ? std::set<std::string>(*value.valueOrNull())
                                               : std::set<std::string>{};
        reportCatchUp();
      },
      true));
  if (catchUp_.xtream) {
    const std::string episodesId =
        content_->allVersionsSourceId()
            ? allVersionsEpisodesChannelId(ch.id, *content_->allVersionsSourceId())
            : content_->activeChannelId();
    catchUpSubscriptions_.push_back(c.listen(
        episodesProvider(episodesId),
        [this](const state::AsyncValue<std::vector<EpisodeSeason>>& value) {
          catchUp_.seasonsSettled = settled(value);
          catchUp_.seasons =
              value.valueOrNull() ? *value.valueOrNull() : std::vector<EpisodeSeason>{};
          reportCatchUp();
        },
        true));
    return;
  }
  if (addon) {
    catchUpSubscriptions_.push_back(c.listen(
        stremioSeriesEpisodesProvider(StremioSeriesEpisodesRequest{*tmdb}),
        [this](const state::AsyncValue<AddonSeriesEpisodesRef>& value) {
          catchUp_.itemsSettled = settled(value);
          catchUp_.items.clear();
          if (const auto& episodes = value.valueOrNull(); episodes && *episodes) {
            for (const auto& [season, items] : (*episodes)->bySeason) {
              catchUp_.items.insert(catchUp_.items.end(), items.begin(), items.end());
            }
          }
          reportCatchUp();
        },
        true));
    return;
  }
  std::vector<std::string> ids;
  for (const auto& [season, items] : *detail_->episodesBySeason) {
    for (const Channel& e : items) {
      catchUp_.items.push_back(e);
      ids.push_back(e.id);
    }
  }
  catchUp_.itemsSettled = true;
  catchUpSubscriptions_.push_back(c.listen(
      batchProgressStateProvider(batchProgressKey(ids)),
      [this](const state::AsyncValue<BatchProgressMap>& value) {
        catchUp_.batchSettled = settled(value);
        catchUp_.anyCompleted = false;
        if (const auto& map = value.valueOrNull()) {
          for (const auto& [id, entry] : *map) catchUp_.anyCompleted |= entry.isCompleted();
        }
        reportCatchUp();
      },
      true));
}

void ChannelDetailScreenModel::reportCatchUp() {
  if (!content_ || !catchUp_.watchedSettled) return;
  const std::optional<int64_t> tmdb = content_->titleTmdbId();
  if (!tmdb) return;
  std::vector<std::string> keys;
  if (catchUp_.xtream) {
    if (!catchUp_.seasonsSettled || catchUp_.watched.empty()) return;
    for (const EpisodeSeason& season : catchUp_.seasons) {
      for (const EpisodeDetail& e : season.episodes) {
        keys.push_back(watchedEpisodeKey(e.seasonNumber, e.episodeNumber));
      }
    }
  } else if (catchUp_.addon) {
    if (!catchUp_.itemsSettled || catchUp_.items.empty() || catchUp_.watched.empty()) return;
    keys = releasedExtensionEpisodeKeys(catchUp_.items, services_.container->clock().now());
  } else {
    if (!catchUp_.batchSettled || catchUp_.items.empty() ||
        (catchUp_.watched.empty() && !catchUp_.anyCompleted)) {
      return;
    }
    for (const Channel& e : catchUp_.items) {
      const int64_t season = e.seasonNumber.value_or(0);
      const int64_t episode = e.episodeNumber.value_or(0);
      if (season > 0 && episode > 0) keys.push_back(watchedEpisodeKey(season, episode));
    }
  }
  content_->catchUpFromOpenedDetail(*tmdb, std::move(keys));
}

void ChannelDetailScreenModel::play() {
  if (!content_ || !detail_ || !playEnabled_) return;
  const Channel& ch = shown_ ? *shown_ : detail_->channel;
  const std::string lang = language();
  switch (playControl_) {
    case PlayControl::playResume: {
      if (content_->extensionSelected() && ch.type == "movie") {
        detach(content_->playExtensionMovie(plainChoice_.resumeSeconds), "[title-page] add-on");
        return;
      }
      const std::string channelId = historyId();
      content_->play(DetailPlayArgs{.streamUrl = content_->filmStreamUrl(),
                                    .title = ch.localizedTitle(lang),
                                    .channelId = channelId,
                                    .resumeSeconds = plainChoice_.resumeSeconds});
      return;
    }
    case PlayControl::seriesEpisode: {
      content_->persistActiveSeriesVariant();
      const std::string episodesId =
          content_->allVersionsSourceId()
              ? allVersionsEpisodesChannelId(ch.id, *content_->allVersionsSourceId())
              : content_->activeChannelId();
      PlaybackRequest request = seriesPlayRequest(*seriesChoice_, *seasons_, episodesId);
      if (!seriesChoice_->missingEpisode) {
        content_->launchPrepared(std::move(request));
        return;
      }
      detach(playAcrossVersions(std::move(request), *seriesChoice_, ch.id, episodesId),
             "[title-page] episode across versions");
      return;
    }
    case PlayControl::m3uEpisode: {
      const auto chain = buildM3uNextEpisodeChain(*detail_->episodesBySeason, lang, ch.id);
      const auto next = chain.find(m3uChoice_->episode.id);
      DetailPlayArgs args{.streamUrl = m3uChoice_->episode.streamUrl,
                          .title = m3uChoice_->episode.localizedTitle(lang),
                          .channelId = m3uChoice_->episode.id,
                          .nextEpisode = next == chain.end() ? nullptr : next->second,
                          .resumeSeconds = m3uChoice_->resumeSeconds,
                          .trackPreferenceScope = ch.id};
      if (content_->extensionSelected() || m3uChoice_->episode.id.starts_with("stremio:ep:")) {
        detach(content_->playStremioEpisode(std::move(args)), "[title-page] add-on episode");
      } else {
        content_->play(args);
      }
      return;
    }
    default:
      return;
  }
}

QCoro::Task<void> ChannelDetailScreenModel::playAcrossVersions(PlaybackRequest request,
                                                               SeriesPlayChoice choice,
                                                               std::string seriesId,
                                                               std::string episodesChannelId) {
  const std::shared_ptr<bool> alive = alive_;
  QPointer<ChannelDetailScreenModel> self(this);
  std::optional<PlaybackRequest> found;
  {
    auto resolving = resolveEpisodeAcrossVariants(services_.container, std::move(seriesId),
                                                  std::move(episodesChannelId), choice.season,
                                                  choice.episodeNumber);
    found = co_await std::move(resolving);
  }
  if (!*alive || !self || !content_) co_return;
  if (found) {
    if (choice.resuming && choice.resumeSeconds > 5)
      found->set("resumeSeconds", choice.resumeSeconds);
    request = std::move(*found);
  }
  content_->launchPrepared(std::move(request));
}

QCoro::Task<std::optional<PlaybackRequest>> ChannelDetailScreenModel::resolveEpisodeAcrossVariants(
    state::ProviderContainer* container, std::string seriesId, std::string episodesChannelId,
    int64_t season, int64_t episode) {
  if (!container) co_return std::nullopt;
  const state::ContainerHandle handle = state::ContainerHandle::of(*container);
  ChannelQualityVariants versions;
  std::optional<std::string> preferred;
  try {
    auto reading = handle.get().read(channelQualityVariantsProvider(seriesId).future());
    versions = co_await std::move(reading);
    auto preferring = TokenStorage::getPreferredQuality();
    preferred = co_await std::move(preferring);
  } catch (const std::exception& e) {
    qCWarning(lcDetails, "[title-page] versions for a missing episode failed: %s", e.what());
    co_return std::nullopt;
  }
  if (versions.variants.empty()) co_return std::nullopt;
  const std::vector<std::string> order = crossVersionSearchOrder(
      versions.variants, versions.categoryNames, preferred, episodesChannelId);
  for (const std::string& id : order) {
    if (!handle.isAlive()) co_return std::nullopt;
    std::vector<EpisodeSeason> seasons;
    try {
      auto loading = handle.get().read(episodesProvider(id).future());
      seasons = co_await std::move(loading);
    } catch (const std::exception&) {
      continue;  // a version whose seasons cannot be read is skipped
    }
    if (auto request = episodeAcrossVersions({{id, std::move(seasons)}}, season, episode)) {
      co_return request;
    }
  }
  co_return std::nullopt;
}

// ---- Derived texts ----

ChannelDetailScreenModel::TitleKind ChannelDetailScreenModel::titleKind() const {
  const Channel* ch = shown();
  if (!ch) return TitleKind::movie;
  if (ch->type == "series") return TitleKind::series;
  if (ch->type == "live") return TitleKind::live;
  return TitleKind::movie;
}

QString ChannelDetailScreenModel::title() const {
  return shown() ? q(shown()->localizedTitle(language())) : QString();
}

QString ChannelDetailScreenModel::logoUrl() const {
  if (!shown() || !detailUsesLogo(textScale_)) return {};
  return q(shown()->localizedLogoImage(language()));
}

bool ChannelDetailScreenModel::titlePending() const {
  return shown() && logoUrl().isEmpty() && contentKey() && !recordSettled_ &&
         detailUsesLogo(textScale_);
}

QString ChannelDetailScreenModel::backdropUrl() const {
  return shown() ? q(shown()->localizedBackdropImage(language())) : QString();
}

QString ChannelDetailScreenModel::year() const {
  return shown() ? q(detailFacts(*shown()).year) : QString();
}

QString ChannelDetailScreenModel::runtime() const {
  return shown() ? q(detailFacts(*shown()).runtime) : QString();
}

QString ChannelDetailScreenModel::certification() const {
  return shown() ? q(detailFacts(*shown()).certification) : QString();
}

namespace {

QVariantList ratingMaps(const std::vector<ContentRating>& list) {
  QVariantList out;
  for (const ContentRating& r : list) {
    out.push_back(QVariantMap{{QStringLiteral("provider"), q(r.provider)},
                              {QStringLiteral("label"), q(r.label)},
                              {QStringLiteral("kind"), q(r.kind)},
                              {QStringLiteral("score"), r.score},
                              {QStringLiteral("scale"), static_cast<qlonglong>(r.scale)},
                              {QStringLiteral("displayScore"), q(r.displayScore())}});
  }
  return out;
}

}  // namespace

QVariantList ChannelDetailScreenModel::ratings() const {
  if (!shown()) return {};
  return ratingMaps(detailRatings(ratingsCell_ ? &*ratingsCell_ : nullptr,
                                  record_ ? &*record_ : nullptr, *shown()));
}

QVariantList ChannelDetailScreenModel::tvRatings() const {
  if (!shown()) return {};
  return ratingMaps(tvRatingsForDisplay(detailRatings(ratingsCell_ ? &*ratingsCell_ : nullptr,
                                                      record_ ? &*record_ : nullptr, *shown())));
}

QString ChannelDetailScreenModel::ratingValue() const {
  if (!shown() || !shown()->ratingValue || shown()->ratingValue->empty()) return {};
  return q(shown()->ratingValue);
}

bool ChannelDetailScreenModel::communityEntry() const {
  const Channel* ch = shown();
  return ch && ch->tmdbId && *ch->tmdbId > 0 && (ch->type == "movie" || ch->type == "series");
}

qlonglong ChannelDetailScreenModel::tmdbId() const {
  return shown() && shown()->tmdbId ? *shown()->tmdbId : 0;
}

QStringList ChannelDetailScreenModel::genres() const {
  QStringList out;
  if (!shown()) return out;
  const std::vector<std::string> names =
      record_ ? genresFromDetail(*record_, language()) : shown()->localizedGenreNames(language());
  for (const auto& name : names) out << q(name);
  return out;
}

QString ChannelDetailScreenModel::synopsis() const {
  return shown() ? q(shown()->localizedDescription(language())) : QString();
}

QString ChannelDetailScreenModel::stickyResume() const {
  if (titleKind() != TitleKind::movie || !filmProgress_ || !filmProgress_->hasResumePosition()) {
    return {};
  }
  return AppLocalizations::instance().resume() + QStringLiteral(" · ") +
         q(formatStickyPosition(filmProgress_->progressSeconds));
}

double ChannelDetailScreenModel::backdropScaleAt(double scrollOffset) const {
  if (!layout_.backdropScales || PlatformSettings::instance().reducedMotion()) return 1.0;
  return detailBackdropScale(scrollOffset, layout_.collapseOffset);
}

QString ChannelDetailScreenModel::tvSynopsisText(double maxHeight, double maxWidth,
                                                 const QFont& font) const {
  const TextLayoutSynopsisMeasure measure(font, kSynopsisLineHeight);
  const int lines = synopsisLines(maxHeight, measure.lineHeight());
  if (lines < 1) return {};
  return fitCompleteSentences(synopsis(), measure, lines, maxHeight - 16, maxWidth);
}

int ChannelDetailScreenModel::tvSynopsisLines(double maxHeight, const QFont& font) const {
  const TextLayoutSynopsisMeasure measure(font, kSynopsisLineHeight);
  return synopsisLines(maxHeight, measure.lineHeight());
}

}  // namespace ombrix

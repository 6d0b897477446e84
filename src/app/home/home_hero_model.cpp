/*
 * Supplies the home hero's rows, view state, sizes and key handling to QML. watch() subscribes to
 * the state container and passes its values to the public setters, which a caller can also use
 * directly when there is no container. The view follows from items_ and loading_, while paging
 * lives in slider_, whose count setItems sets after replacing the rows. data() looks texts and
 * artwork up by the language code when asked, so a language change has to announce changed rows,
 * and it also subscribes again because the featured provider is keyed by that code.
 */
#include "app/home/home_hero_model.h"

#include <algorithm>
#include <cmath>

#include "app/kit/decorative_pieces.h"
#include "app/kit/responsive.h"
#include "core/home/home_artwork.h"
#include "providers/home_feed_cells.h"
#include "providers/profile_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

constexpr double kStripWidth = 154;
constexpr double kArrowsWidth = 104;
constexpr double kStripMinWidth = 440;

// Any type other than "live" or "series" gets the movie label, including one this code does not
// know.
std::string heroTypeLabel(const Channel& channel) {
  const AppLocalizations& l10n = AppLocalizations::instance();
  if (channel.type == "live") return l10n.live().toStdString();
  if (channel.type == "series") return l10n.discoverTypeSeries().toStdString();
  return l10n.discoverTypeMovie().toStdString();
}

QString heroText(const std::optional<std::string>& text) {
  return text ? QString::fromStdString(*text) : QString();
}

}  // namespace

// The type label comes first, and a year or genre that is absent takes its separator with it. A
// film of 2021 with the genres Drama, Crime and War gives the movie label, then 2021, Drama and
// Crime; War is dropped by the limit of two.
std::string featuredMetadataLine(const Channel& channel, std::string_view languageCode) {
  std::vector<std::string> parts{heroTypeLabel(channel)};
  if (channel.tmdbYear && *channel.tmdbYear > 0) parts.push_back(std::to_string(*channel.tmdbYear));
  const std::vector<std::string> genres = channel.localizedGenreNames(languageCode);
  for (size_t i = 0; i < genres.size() && i < 2; ++i) parts.push_back(genres[i]);
  std::string line;
  for (const std::string& part : parts) {
    if (!line.empty()) line += " · ";
    line += part;
  }
  return line;
}

// The button gets what the strip and arrows leave over. Three titles at width 500 off TV show
// both, so it may grow to 500 - 154 - 104 = 242. At width 400 the strip goes and the button gets
// 296. The floor of 0 keeps a very narrow row from giving a negative width.
WideFeaturedActionsLayout wideFeaturedActionsLayout(int count, double width, bool tv) {
  WideFeaturedActionsLayout out;
  out.strip = count >= 2 && width >= kStripMinWidth;
  out.arrows = count >= 2 && !tv;
  out.buttonMaxWidth =
      std::max(0.0, width - (out.strip ? kStripWidth : 0) - (out.arrows ? kArrowsWidth : 0));
  return out;
}

FeaturedCrossfadeSlide featuredCrossfadeSlide(double page, int slide, int slideCount, bool blend,
                                              bool keepNeighbours) {
  FeaturedCrossfadeSlide out;
  // Without slides the clamp below would have an upper bound of -1, under its lower bound, which
  // std::clamp does not allow. The default result is an unbuilt slide.
  if (slideCount <= 0) return out;
  const double p = std::clamp(page, 0.0, static_cast<double>(slideCount - 1));
  const int nearest = static_cast<int>(std::lround(p));
  // With blend, lower and upper are the slides on either side of a fractional page, and on a whole
  // page they are the same slide. Without blend both are the nearest one, so a single slide is
  // painted and the change is a cut.
  const int lower = blend ? static_cast<int>(std::floor(p)) : nearest;
  const int upper = blend ? static_cast<int>(std::ceil(p)) : nearest;
  const int margin = keepNeighbours ? 1 : 0;
  out.built =
      slide >= std::max(lower - margin, 0) && slide <= std::min(slideCount - 1, upper + margin);
  if (!out.built) return out;
  out.painted = slide >= lower && slide <= upper;
  // The upper slide fades in over a lower one that stays fully opaque. At page 1.25 slide 1 has
  // opacity 1 and slide 2 has 0.25, and slide 1 is interactive. From page 1.5 on, lround picks
  // slide 2 for input.
  out.opacity = (slide == upper && lower != upper) ? p - lower : 1.0;
  out.interactive = slide == nearest;
  return out;
}

HomeHeroModel::HomeHeroModel(Services services, HeroSliderController::Options options,
                             QObject* parent)
    : QAbstractListModel(parent), services_(std::move(services)) {
  Clock& clock = services_.clock ? *services_.clock : Clock::system();
  // The slider has to exist before watch(), since a listener that runs during the subscription
  // ends in setItems or setProfile, and both use slider_. It starts with no slides.
  slider_ = std::make_unique<HeroSliderController>(clock, options, 0);
  watch();
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &HomeHeroModel::followLanguage);
}

void HomeHeroModel::followLanguage() {
  const std::string name = AppLocalizations::instance().localeName().toStdString();
  // Keeps the language part of the locale name: "pt_BR" and "pt-BR" both become "pt", a name
  // without a separator stays whole, and an empty one falls back to "en". A change of region alone
  // therefore keeps the subscriptions.
  const std::string code =
      name.empty() ? std::string("en") : name.substr(0, name.find_first_of("_-"));
  if (code != services_.languageCode) {
    services_.languageCode = code;
    // The featured titles of the new language (its own artwork, if any).
    subscriptions_.clear();
    // The old subscriptions are dropped first; otherwise the previous language's listener would
    // stay and could still replace the items.
    watch();
  }
  // The type labels and genres of the metadata lines.
  if (count() > 0) emit dataChanged(index(0), index(count() - 1));
}

// Members are destroyed in reverse order of declaration, so subscriptions_ goes before the items_
// and slider_ that its callbacks use. Keep it declared after them.
HomeHeroModel::~HomeHeroModel() = default;

void HomeHeroModel::watch() {
  state::ProviderContainer* c = services_.container;
  if (!c) return;
  const auto takeItems = [this](const std::vector<ChannelRef>& refs) {
    std::vector<Channel> items;
    items.reserve(refs.size());
    for (const ChannelRef& ref : refs) {
      // Null references are skipped, so rows number the channels present and may not match
      // positions in the provider's list.
      if (ref) items.push_back(*ref);
    }
    setItems(std::move(items));
  };
  subscriptions_.push_back(
      c->listen(homeFeaturedChannelsProvider(services_.languageCode), takeItems, true));
  subscriptions_.push_back(c->listen(
      homeFeaturedLoadingProvider,
      [this, c, takeItems](bool loading) {
        // The titles that end the loading come in the same change, their
        // listener perhaps not run yet: taken first, so that the frame gives
        // way to them and never to nothing in between.
        if (!loading && items_.empty())
          takeItems(c->read(homeFeaturedChannelsProvider(services_.languageCode)));
        setLoading(loading);
      },
      true));
  subscriptions_.push_back(c->listen(
      firstSetupFeaturedProfileProvider,
      [this](const std::optional<Profile>& p) { setFirstSetupPreview(p.has_value()); }, true));
  subscriptions_.push_back(c->listen(
      currentProfileProvider,
      [this](const state::AsyncValue<Profile>& value) {
        // Without a profile value the key keeps its empty fields, and setProfile compares that
        // like any other key.
        HeroProfileKey key;
        if (const auto& p = value.valueOrNull()) key = {p->id, p->isKids, p->kidsAge};
        setProfile(key);
      },
      true));
}

void HomeHeroModel::setItems(std::vector<Channel> items) {
  beginResetModel();
  items_ = std::move(items);
  endResetModel();
  // The slider gets its count after the reset, when count() and the rows already describe the new
  // list.
  slider_->setCount(count());
  updateView();
}

void HomeHeroModel::setLoading(bool loading) {
  loading_ = loading;
  updateView();
}

void HomeHeroModel::setFirstSetupPreview(bool preview) {
  if (preview == firstSetupPreview_) return;
  firstSetupPreview_ = preview;
  emit viewChanged();
}

// The first key is just remembered, so learning the profile at start-up does not restart the
// slider. Later a different id, kids flag or age does, and an equal key changes nothing.
void HomeHeroModel::setProfile(const HeroProfileKey& key) {
  const bool changed = profile_ && *profile_ != key;
  profile_ = key;
  if (changed) slider_->restart();
}

// Items win over loading: a reload with titles on hand keeps the slider, and loading_ matters just
// for an empty list.
void HomeHeroModel::updateView() {
  View next = View::slider;
  if (items_.empty()) next = loading_ ? View::loading : View::hidden;
  if (next == view_) {
    // The signal goes out even with the view unchanged, because the count property notifies
    // through it too.
    emit viewChanged();  // the count
    return;
  }
  view_ = next;
  emit viewChanged();
}

QVariantMap HomeHeroModel::layout(qreal width, qreal height, qreal textScale) const {
  const bool tv = slider_->tv();
  ResponsiveContext c;
  c.width = width;
  c.height = height;
  c.textScale = textScale;
  c.isTv = tv;
  const bool wide = responsive::usesWideFeaturedHero(width, tv);
  const qreal wideHeight = responsive::wideFeaturedHeight(width, height, textScale, tv);
  const qreal extra = responsive::featuredTextExtraHeight(textScale);
  const qreal compact = responsive::compactFeaturedHeight(width, height);
  const qreal action = responsive::wideFeaturedActionHeight(textScale, tv);
  const qreal gutter = responsive::wideFeaturedGutter(c);
  // The gap under the buttons is 8% of the wide height, held between 28 and 46, with 16 more on
  // TV. A wide height of 500 gives 40, or 56 on TV; textBottom then adds the button height and 12.
  const qreal actionBottom = std::clamp(0.08 * wideHeight, 28.0, 46.0) + (tv ? 16 : 0);
  // The text column is the smallest of three limits. At width 800 the share gives 384, at 1000 it
  // would be 480 and the cap of 460 holds. The last limit keeps 16 free beyond the gutter on
  // narrow widths, and never goes below 0.
  const qreal column = std::min({0.48 * width, 460.0, std::max(0.0, width - gutter - 16)});
  return {
      {"wide", wide},
      {"heroHeight", wide ? wideHeight : compact + extra},
      {"compactHeight", compact},
      {"textExtra", extra},
      {"actionHeight", action},
      {"gutter", gutter},
      {"padding", responsive::horizontalPadding(c)},
      {"actionBottom", actionBottom},
      {"textBottom", actionBottom + action + 12},
      {"compactLogo", 34 * textScale <= 1.3 * 34},
      {"wideTitleSize", std::clamp(0.041 * width, 28.0, 48.0)},
      {"wideColumnWidth", column},
      {"wideLogoWidth", std::min(column, tv ? 240.0 : 356.0)},
      {"wideLogoHeight", std::clamp(0.17 * wideHeight, 52.0, 102.0)},
  };
}

// The enabled flags stop at both ends: with 5 titles, index 0 disables previous and index 4
// disables next. The remote's next key in tvKey wraps around instead.
QVariantMap HomeHeroModel::actionRow(qreal width, int currentIndex, int titleCount) const {
  const WideFeaturedActionsLayout row = wideFeaturedActionsLayout(titleCount, width, slider_->tv());
  return {{"strip", row.strip},
          {"arrows", row.arrows},
          {"buttonMaxWidth", row.buttonMaxWidth},
          {"previousEnabled", currentIndex > 0},
          {"nextEnabled", currentIndex < titleCount - 1},
          {"pageLabel", pageLabel(currentIndex, titleCount)}};
}

QVariantMap HomeHeroModel::crossfade(qreal page, int slide, int slideCount, bool blend,
                                     bool keepNeighbours) const {
  const FeaturedCrossfadeSlide s =
      featuredCrossfadeSlide(page, slide, slideCount, blend, keepNeighbours);
  return {{"built", s.built},
          {"painted", s.painted},
          {"opacity", s.opacity},
          {"interactive", s.interactive}};
}

QRectF HomeHeroModel::artworkClip(qreal width, qreal height) const {
  return ArtworkFadeEdge{0, 1}.getClip(QSizeF(width, height));
}

// With 5 dots on a track of 70, x = 30 falls in cell 2; in right-to-left text x = 10 counts as 60
// and gives cell 4. Taps beyond either end select the nearest end dot.
int HomeHeroModel::mobileDotAt(qreal x, qreal trackWidth, int count, bool rightToLeft) {
  if (count <= 0) return 0;
  const qreal along = rightToLeft ? trackWidth - x : x;
  return std::clamp(static_cast<int>(std::floor(along / 14)), 0, count - 1);
}

qreal HomeHeroModel::backdropZoom(qreal offset, qreal artworkHeight) {
  // Written as a negated comparison so that a NaN height is caught along with zero and negative
  // ones, before the division.
  if (!(artworkHeight > 0) || !std::isfinite(offset)) return 1;
  // Full zoom is reached after scrolling 42% of the artwork's height. For a height of 500 that is
  // 210, so an offset of 105 gives 1.08. Negative offsets stay at 1.
  return 1 + 0.16 * std::clamp(offset / (0.42 * artworkHeight), qreal(0), qreal(1));
}

QString HomeHeroModel::pageLabel(int index, int count) const {
  return AppLocalizations::instance().featuredPageLabel(index + 1, count);
}

HomeHeroModel::TvKeyOutcome HomeHeroModel::tvKey(int qtKey, bool rightToLeft,
                                                 bool focusedRowFirst) {
  const int previous = rightToLeft ? Qt::Key_Right : Qt::Key_Left;
  const int next = rightToLeft ? Qt::Key_Left : Qt::Key_Right;
  if (qtKey == Qt::Key_Select || qtKey == Qt::Key_Enter || qtKey == Qt::Key_Return) {
    open(slider_->currentIndex());
    return TvKeyOutcome::handled;
  }
  if (qtKey == previous) {
    if (services_.moveLeftToMenu) services_.moveLeftToMenu();
    emit moveLeft();
    return TvKeyOutcome::handled;
  }
  if (qtKey == next) {
    // Wraps from the last slide to the first: with 5 titles, index 4 goes to (4 + 1) % 5 = 0. With
    // a single title the key does nothing but still counts as handled.
    if (count() > 1) slider_->goToPage((slider_->currentIndex() + 1) % count());
    return TvKeyOutcome::handled;
  }
  if (qtKey == Qt::Key_Down) return TvKeyOutcome::focusDown;
  // On the first focused row Up is reported as handled although nothing happens.
  if (qtKey == Qt::Key_Up) return focusedRowFirst ? TvKeyOutcome::handled : TvKeyOutcome::ignored;
  return TvKeyOutcome::ignored;
}

// An index outside the rows does nothing, which also covers the select key on an empty hero. A
// live channel returns even without an openLive service and does not fall through to the detail
// route.
void HomeHeroModel::open(int index) {
  if (index < 0 || index >= count()) return;
  const Channel& channel = items_[static_cast<size_t>(index)];
  if (channel.type == "live") {
    if (services_.openLive)
      services_.openLive(channel, channel.localizedTitle(services_.languageCode));
    return;
  }
  if (services_.push) services_.push(channel.detailRoute());
}

int HomeHeroModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

QVariant HomeHeroModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  const Channel& c = items_[static_cast<size_t>(index.row())];
  const std::string& lang = services_.languageCode;
  switch (role) {
    case TitleRole:
      return QString::fromStdString(c.localizedTitle(lang));
    case LogoUrlRole:
      return heroText(c.localizedLogoImage(lang));
    case MetadataRole:
      return QString::fromStdString(featuredMetadataLine(c, lang));
    case DescriptionRole:
      return heroText(c.localizedDescription(lang));
    case BackdropUrlRole: {
      // A real backdrop comes first and the localized image is the fallback. The matching
      // landscape role is true just for the real one, so QML can tell which kind it got. The wide
      // artwork works the same way with the poster as fallback.
      const auto real = realHomeBackdrop(c, lang);
      return heroText(real ? real : c.localizedBackdropImage(lang));
    }
    case BackdropLandscapeRole:
      return realHomeBackdrop(c, lang).has_value();
    case WideArtworkUrlRole: {
      const auto real = realHomeBackdrop(c, lang);
      return heroText(real ? real : c.localizedPosterImage(lang));
    }
    case WideArtworkLandscapeRole:
      return realHomeBackdrop(c, lang).has_value();
    case LiveRole:
      return c.type == "live";
    default:
      return {};
  }
}

QHash<int, QByteArray> HomeHeroModel::roleNames() const {
  return {{TitleRole, "title"},
          {LogoUrlRole, "logoUrl"},
          {MetadataRole, "metadata"},
          {DescriptionRole, "description"},
          {BackdropUrlRole, "backdropUrl"},
          {BackdropLandscapeRole, "backdropLandscape"},
          {WideArtworkUrlRole, "wideArtworkUrl"},
          {WideArtworkLandscapeRole, "wideArtworkLandscape"},
          {LiveRole, "live"}};
}

}  // namespace ombrix

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QRectF>
#include <QVariantMap>

#include "app/home/hero_slider_controller.h"
#include "models/channel.h"
#include "models/profile.h"
#include "runtime/state/container.h"

namespace ombrix {

// " · " joins the type label, the year (above 0) and the first two genres.
std::string featuredMetadataLine(const Channel& channel, std::string_view languageCode);

// What the wide hero's action row shows at `width`: the indicator strip from
// two titles and 440 wide, the arrows from two titles off TV, and the
// widest the button may grow.
struct WideFeaturedActionsLayout {
  bool strip = false;
  bool arrows = false;
  double buttonMaxWidth = 0;
};
WideFeaturedActionsLayout wideFeaturedActionsLayout(int count, double width, bool tv);

// One slide of the crossfade at pager page `page` (clamped to the slides):
// built (kept in the tree), painted, its opacity, and whether it takes
// pointers, focus and semantics (only the slide nearest the page).
struct FeaturedCrossfadeSlide {
  bool built = false;
  bool painted = false;
  double opacity = 1;
  bool interactive = false;
};
FeaturedCrossfadeSlide featuredCrossfadeSlide(double page, int slide, int slideCount, bool blend,
                                              bool keepNeighbours);

// The key of the current profile that restarts the hero: id, kids flag, age.
struct HeroProfileKey {
  std::optional<std::string> id;
  std::optional<bool> isKids;
  std::optional<int64_t> kidsAge;
  friend bool operator==(const HeroProfileKey&, const HeroProfileKey&) = default;
};

// The home hero for QML (HomeHero.qml): nothing, a loading frame or the
// slider, one row per featured title with its texts and artwork, the
// sizes, the action row, the remote's keys and what a slide opens (a live
// item: live TV with its title and no list; anything else: its detail
// route). The pager's rules are the `slider`'s.
//
// Thread affinity: the UI thread.
class HomeHeroModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the home feed")
  Q_PROPERTY(ombrix::HomeHeroModel::View view READ view NOTIFY viewChanged)
  Q_PROPERTY(ombrix::HeroSliderController* slider READ slider CONSTANT)
  Q_PROPERTY(int count READ count NOTIFY viewChanged)
  Q_PROPERTY(bool tv READ tv CONSTANT)
  Q_PROPERTY(bool firstSetupPreview READ firstSetupPreview NOTIFY viewChanged)

 public:
  enum class View { hidden, loading, slider };
  Q_ENUM(View)
  enum class TvKeyOutcome { ignored, handled, focusDown };
  Q_ENUM(TvKeyOutcome)
  enum Role {
    TitleRole = Qt::UserRole + 1,
    LogoUrlRole,
    MetadataRole,
    DescriptionRole,
    BackdropUrlRole,
    BackdropLandscapeRole,
    WideArtworkUrlRole,
    WideArtworkLandscapeRole,
    LiveRole,
  };

  struct Services {
    // With a container the hero watches the featured cells; without one it
    // shows what `setItems` gives.
    state::ProviderContainer* container = nullptr;
    Clock* clock = nullptr;  // null: the system clock
    std::function<void(const std::string& route)> push;
    // Live TV on `channel` with `title` and no channel list.
    std::function<void(const Channel& channel, std::string title)> openLive;
    std::function<void()> moveLeftToMenu;
    // The interface language's code at the start; a change of the language
    // brings the slides' texts (and titles) of the new one.
    std::string languageCode = "en";
  };

  HomeHeroModel(Services services, HeroSliderController::Options options,
                QObject* parent = nullptr);
  ~HomeHeroModel() override;

  View view() const { return view_; }
  HeroSliderController* slider() const { return slider_.get(); }
  int count() const { return static_cast<int>(items_.size()); }
  bool tv() const { return slider_->tv(); }
  bool firstSetupPreview() const { return firstSetupPreview_; }
  const std::vector<Channel>& items() const { return items_; }

  void setItems(std::vector<Channel> items);
  void setLoading(bool loading);
  void setFirstSetupPreview(bool preview);
  void setProfile(const HeroProfileKey& key);

  // heroHeight, compactHeight, textExtra, actionHeight, gutter, padding,
  // textBottom (the wide text column above the bottom), actionBottom,
  // compactLogo (the logo stands for the compact title at this text scale).
  Q_INVOKABLE QVariantMap layout(qreal width, qreal height, qreal textScale) const;
  // strip, arrows, buttonMaxWidth, previousEnabled, nextEnabled, pageLabel
  // for `titleCount` titles (the count a binding follows).
  Q_INVOKABLE QVariantMap actionRow(qreal width, int currentIndex, int titleCount) const;
  // built, painted, opacity, interactive of a crossfade slide.
  Q_INVOKABLE QVariantMap crossfade(qreal page, int slide, int slideCount, bool blend,
                                    bool keepNeighbours) const;
  // The artwork's clip in a box (the fade edge at the bottom centre).
  Q_INVOKABLE QRectF artworkClip(qreal width, qreal height) const;
  // "Tab 2 of 5".
  Q_INVOKABLE QString pageLabel(int index, int count) const;
  // The phones' page dots: the dot a tap at `x` on a track of `count` cells
  // of 14 selects (counted from the right end in right-to-left text).
  Q_INVOKABLE static int mobileDotAt(qreal x, qreal trackWidth, int count, bool rightToLeft);
  // The phones' backdrop zoom: its scale with the feed `offset` pixels
  // from its start over an artwork `artworkHeight` high (1 to 1.16).
  Q_INVOKABLE static qreal backdropZoom(qreal offset, qreal artworkHeight);
  // The remote's key on the slider's focus node (key-down only).
  Q_INVOKABLE ombrix::HomeHeroModel::TvKeyOutcome tvKey(int qtKey, bool rightToLeft,
                                                        bool focusedRowFirst);
  // The slide of `index` (the current one for the action row).
  Q_INVOKABLE void open(int index);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void viewChanged();
  // The remote's previous key: the focus goes to the navigation rail.
  void moveLeft();

 private:
  void watch();
  void followLanguage();
  void updateView();

  Services services_;
  std::unique_ptr<HeroSliderController> slider_;
  std::vector<Channel> items_;
  bool loading_ = false;
  bool firstSetupPreview_ = false;
  std::optional<HeroProfileKey> profile_;
  View view_ = View::hidden;
  std::vector<state::ProviderSubscription> subscriptions_;
};

}  // namespace ombrix

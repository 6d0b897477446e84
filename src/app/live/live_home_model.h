#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QObject>
#include <QPointer>

#include "app/live/live_home_layout.h"
#include "models/category_with_channels.h"
#include "runtime/state/container.h"

namespace ombrix {

// A list of rows of one shape for the live home's QML (a rail's cards, the
// topic shortcuts, the group tiles): fixed roles, one value per role per
// row. New rows are matched to the old ones by their `keyRole` value: a
// row whose key stays keeps its delegate (moved where it now stands, its
// changed roles updated); the others are removed or inserted. Rows with a
// repeated key are replaced whole.
//
// Thread affinity: the UI thread.
class LiveHomeRows : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by LiveHomeModel")
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  LiveHomeRows(QList<QByteArray> roles, const QByteArray& keyRole, QObject* parent);
  void setRows(std::vector<QVariantList> rows);
  int count() const { return static_cast<int>(rows_.size()); }
  // The value of `role` (its name) of `row`; none out of range.
  QVariant value(int row, const QByteArray& role) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void countChanged();

 private:
  // Matches `rows` to the current rows by key; false: keys repeat.
  bool update(std::vector<QVariantList>& rows);

  QList<QByteArray> roles_;
  qsizetype keyColumn_;
  std::vector<QVariantList> rows_;
};

// An opening of a live channel from the live home: the channel, the
// zapping list (the rail's channels of its playback category, in rail
// order), the title and the category; copies are counted as the live home
// does (resolveUncountedQualityVariants).
struct LiveHomeOpening {
  Channel channel;
  std::vector<Channel> channels;
  std::string title;
  std::optional<std::string> liveCategoryId;
};

// What the live home needs besides its cells.
struct LiveHomeServices {
  // The snapshot, the profile and the share access; null: the view is fed
  // by `apply` (tests).
  state::ProviderContainer* container = nullptr;
  // Opens an airing (or guide-less) entry's channel in the player.
  std::function<void(LiveHomeOpening)> openChannel;
  // Opens a programme that has not started; empty: `showLiveProgramDetails`.
  std::function<void(std::optional<std::string> liveCategoryId, Channel, DateTime now, EpgProgram)>
      openProgramme;
  // Opens the quick actions of an entry's channel; empty:
  // `showLiveChannelQuickActions` with the copies counted.
  std::function<void(std::optional<std::string> liveCategoryId, Channel)> openQuickActions;
  // Selects a category in the live tab.
  std::function<void(const std::string& categoryId)> openCategory;
  // Whether a received share still grants a source; empty: the share access.
  std::function<bool(const std::string& sourceId)> canUseSource;
  // The display's 24-hour preference; empty: the platform setting.
  std::function<bool()> use24HourFormat;
  // The platform asks for reduced motion; empty: the start-up gate's reading.
  std::function<bool()> reducedMotion;
  // The TV forms; none: the platform's TV flag.
  std::optional<bool> tv;
};

// The live home (the live tab's "__live_home__" entry and the TV guide's
// home): the profile's snapshot as rails of programme cards (tonight, on
// now, recently watched, one per topic), the topic shortcuts that jump to
// the topic rails, and the groups grid of the live categories. The page is
// a list of sections (a heading and a rail, the shortcuts row, the groups
// grid) whose heights the model knows from the width; a rail's cards are
// built only while its section overlaps the page's cache area.
//
// Keys: the arrows move by the focus toolkit's directional moves; the row
// edge rules (`rowEdgeKey`) keep focus in a row at its end (TV), move the
// first card of the last base rail down into the shortcuts and hand the
// "previous" key of a row's start to the side navigation (TV guide).
//
// Thread affinity: the UI thread.
class LiveHomeModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the live tab or the TV guide")
  Q_PROPERTY(Status status READ status NOTIFY changed)
  Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
  Q_PROPERTY(bool tv READ tv CONSTANT)
  Q_PROPERTY(bool reducedMotion READ reducedMotion NOTIFY changed)
  Q_PROPERTY(bool exitsToSidebar READ exitsToSidebar WRITE setExitsToSidebar NOTIFY changed)
  Q_PROPERTY(ombrix::LiveHomeRows* sections READ sections CONSTANT)
  Q_PROPERTY(ombrix::LiveHomeRows* shortcuts READ shortcuts CONSTANT)
  Q_PROPERTY(ombrix::LiveHomeRows* groups READ groups CONSTANT)
  Q_PROPERTY(int railCount READ railCount NOTIFY changed)
  Q_PROPERTY(double sideInset READ sideInset NOTIFY layoutChanged)
  Q_PROPERTY(double cardWidth READ cardWidth NOTIFY layoutChanged)
  Q_PROPERTY(int columns READ columns NOTIFY layoutChanged)
  Q_PROPERTY(double tileHeight READ tileHeight NOTIFY layoutChanged)
  Q_PROPERTY(double bottomSpace READ bottomSpace CONSTANT)
  // Where a topic jump puts its heading, and the shortcuts row shows when
  // the rail above moves down into it (fractions of the view's height).
  Q_PROPERTY(double jumpAlignment READ jumpAlignment CONSTANT)
  Q_PROPERTY(double shortcutsAlignment READ shortcutsAlignment CONSTANT)
  Q_PROPERTY(int jumpMs READ jumpMs CONSTANT)
  // How long a card's old artwork takes to fade out over the new one.
  Q_PROPERTY(int fadeMs READ fadeMs CONSTANT)

 public:
  // hidden: `enabled` is false; loading: the spinner alone; page: the page.
  enum class Status { hidden, loading, page };
  Q_ENUM(Status)
  // What a page section holds.
  enum class SectionKind { rail, shortcuts, groups };
  Q_ENUM(SectionKind)
  // Where a focused element of a row sits.
  enum class RowElement { card, shortcut, tile };
  Q_ENUM(RowElement)
  // What a row edge key does (see `rowEdgeKey`).
  enum class EdgeAction { none, hold, toShortcuts, toSidebar };
  Q_ENUM(EdgeAction)

  static constexpr double kJumpAlignment = 0.04;
  static constexpr double kShortcutsAlignment = 0.8;
  static constexpr int kJumpMs = 220;
  static constexpr int kFadeMs = 220;

  explicit LiveHomeModel(LiveHomeServices services, QObject* parent = nullptr);
  ~LiveHomeModel() override;

  // The live categories of the current catalogue (the groups grid).
  void setCategories(std::vector<CategoryWithChannels> categories);
  // Feeds the page without cells (and is what the cells feed).
  void apply(const LiveHomeSources& sources);

  Status status() const;
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool tv() const { return tv_; }
  bool reducedMotion() const;
  bool exitsToSidebar() const { return exitsToSidebar_; }
  void setExitsToSidebar(bool on);
  LiveHomeRows* sections() const { return sections_; }
  LiveHomeRows* shortcuts() const { return shortcuts_; }
  LiveHomeRows* groups() const { return groups_; }
  int railCount() const { return static_cast<int>(rails_.rails.size()); }
  const LiveHomeRails& rails() const { return rails_; }
  const LiveHomeCard& card(int rail, int index) const;
  double sideInset() const { return sizes_.sideInset; }
  double cardWidth() const { return sizes_.cardWidth; }
  int columns() const { return sizes_.columns; }
  double tileHeight() const { return sizes_.tileHeight; }
  double bottomSpace() const { return tv_ ? 24 : 100; }
  static double jumpAlignment() { return kJumpAlignment; }
  static double shortcutsAlignment() { return kShortcutsAlignment; }
  static int jumpMs() { return kJumpMs; }
  static int fadeMs() { return kFadeMs; }
  int jumpGeneration() const { return jumpGeneration_; }
  // The snapshot's clock value (the cards' now).
  DateTime now() const;

  // The page's width and the text and card scales: sizes and rail heights.
  Q_INVOKABLE void setLayout(double width, double textScale, double cardScale);
  // A rail's cards.
  Q_INVOKABLE ombrix::LiveHomeRows* railCards(int rail) const;
  Q_INVOKABLE double railHeight(int rail) const;
  // The storage key of a rail's scroll offset.
  Q_INVOKABLE QString railStorageKey(int rail) const;

  // Activation of a card: details of a programme not started, else the
  // player with the rail's channels of the same playback category.
  Q_INVOKABLE void activateCard(int rail, int index);
  // The quick actions of a card's channel (an airing programme as the
  // channel's current one).
  Q_INVOKABLE void openCardActions(int rail, int index);
  // Starts the jump to the topic rail of shortcut `index`: a new
  // generation, then `jumpRequested`.
  Q_INVOKABLE void activateShortcut(int index);
  Q_INVOKABLE void activateGroup(int index);
  // Whether the jump of `generation` still owns the focus steps (enabled,
  // no later jump, the view did not lose it).
  Q_INVOKABLE bool ownsJump(int generation) const;
  // Abandons a running jump (focus moved elsewhere).
  Q_INVOKABLE void abandonJump();
  // The key rule of a row's element: `element` of `rail` (cards) at
  // `index` of a row of `count`.
  Q_INVOKABLE ombrix::LiveHomeModel::EdgeAction rowEdgeKey(
      ombrix::LiveHomeModel::RowElement element, int rail, int index, int count, int qtKey,
      bool rightToLeft) const;
  // The scroll offset that shows an item at `itemY` (of `itemHeight`) at
  // `alignment` of a view of `viewHeight`, within the page's range.
  Q_INVOKABLE static double alignedOffset(double itemY, double itemHeight, double viewHeight,
                                          double contentHeight, double alignment);
  // Whether the section of `top` to `bottom` (page coordinates) overlaps
  // the view at `viewTop` of `viewHeight` widened by `cache` on both sides.
  Q_INVOKABLE static bool inCacheArea(double top, double bottom, double viewTop, double viewHeight,
                                      double cache);
  // The pixel size, from `pixelSize` down to `minimumPixelSize`, at which
  // `text` in `family` of `weight` fits `width` (and `height` when
  // positive) on one line; a bound of 0 or less does not limit.
  Q_INVOKABLE static double fitPixelSize(const QString& text, const QString& family, int weight,
                                         double pixelSize, double minimumPixelSize, double width,
                                         double height);
  // A frame with content was drawn: `ready` when enabled.
  Q_INVOKABLE void frameDrawn();
  // The "previous" key at a row's start (TV guide).
  Q_INVOKABLE void exitToSidebarRequested();

 signals:
  void changed();
  void enabledChanged();
  void layoutChanged();
  // Scroll the rail of `section` to the view's top (at once when not
  // `animated`), then (TV) bring its first card into focus while
  // `ownsJump(generation)`.
  void jumpRequested(int section, int generation, bool animated);
  void ready();
  void exitToSidebar();

 private:
  void followCells();
  void readCells();
  void rebuild();
  void rebuildSections();
  void rebuildRailCards();
  const LiveDiscoveryEntry* entry(int rail, int index) const;
  bool canUse(const std::string& sourceId) const;

  LiveHomeServices services_;
  bool tv_;
  bool enabled_ = true;
  bool exitsToSidebar_ = false;
  std::vector<CategoryWithChannels> categories_;
  LiveHomeSources sources_;
  LiveHomeChoice choice_;
  // The last snapshot the cell gave (kept across a failure).
  std::shared_ptr<const LiveDiscoverySnapshot> last_;
  LiveHomeRails rails_;
  std::vector<std::vector<LiveHomeCard>> cards_;
  // The rails' cards, in rail order; a rail keeps its list across
  // rebuilds (by its id), so its cards keep their delegates.
  std::vector<LiveHomeRows*> railRows_;
  std::vector<std::string> railRowIds_;
  LiveHomeSizes sizes_;
  double width_ = 0;
  double textScale_ = 1;
  double cardScale_ = 1;
  int jumpGeneration_ = 0;
  LiveHomeRows* sections_;
  LiveHomeRows* shortcuts_;
  LiveHomeRows* groups_;
  std::vector<state::ProviderSubscription> subscriptions_;
};

}  // namespace ombrix

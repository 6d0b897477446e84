/*
 * Groups the visible IPTV collections by section into rows of cards and serves each row to QML as
 * a list model. IptvCollectionsSectionModel listens to the visible collections, has
 * iptvCollectionRows() group them and makes one IptvCollectionRowModel per row when the result
 * changes. Each row model then listens to the previews of its own collections, from which a card's
 * count text, accessible name and posters follow. Opening a card and leaving the row for the menu
 * go out through callbacks in the services.
 */
#include "app/home/iptv_collections_section_model.h"

#include <algorithm>

#include <QStringList>

#include "app/kit/responsive.h"
#include "base/text/uri_text.h"
#include "core/collections/iptv_collection_localization.h"
#include "providers/home_feed_cells.h"
#include "providers/iptv_collection_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

// Rows come in the order in which their section first appears, and collections keep their order
// within a row: sections a, b, a give row a with two collections and row b with one. With
// sectionId set to b only row b remains. The genres group has no rows at all.
std::vector<IptvCollectionRow> iptvCollectionRows(
    const std::vector<IptvCollectionDefinition>& visible, IptvCollectionGroup group,
    const std::optional<std::string>& sectionId) {
  std::vector<IptvCollectionRow> rows;
  if (group == IptvCollectionGroup::genres) return rows;
  for (const IptvCollectionDefinition& d : visible) {
    if (sectionId && d.sectionId != *sectionId) continue;
    auto row = std::find_if(rows.begin(), rows.end(),
                            [&](const IptvCollectionRow& r) { return r.sectionId == d.sectionId; });
    if (row == rows.end()) {
      rows.push_back({d.sectionId, {}});
      // push_back() may move the storage, which makes the iterator from find_if() invalid.
      row = rows.end() - 1;
    }
    row->collections.push_back(d);
  }
  return rows;
}

QString iptvCollectionRowTitle(const IptvCollectionRow& row, IptvCollectionGroup group,
                               const AppLocalizations& l10n) {
  if (!row.collections.empty() && !row.collections.front().sectionTitle.empty()) {
    return QString::fromStdString(row.collections.front().sectionTitle);
  }
  return iptvCollectionGroupLabel(group, l10n);
}

// The same id gives the same tint on each run. For "ab" the code points 97 and 98 sum to 195, and
// 195 % 4 is 3, the last colour; an empty id gets the first.
QColor iptvCollectionTint(const std::string& collectionId) {
  static const QColor kTints[] = {QColor(0x21, 0x3E, 0x51), QColor(0x48, 0x30, 0x29),
                                  QColor(0x28, 0x3E, 0x3C), QColor(0x39, 0x33, 0x48)};
  uint64_t sum = 0;
  for (const char32_t point : QString::fromStdString(collectionId).toUcs4()) sum += point;
  return kTints[sum % 4];
}

QString iptvCollectionCountText(const std::optional<IptvCollectionPage>& preview,
                                const AppLocalizations& l10n) {
  // Empty for a total of 0 as well, so data() can leave the separator out of the accessible name.
  if (!preview || preview->total == 0) return {};
  return l10n.nItemsCount(preview->total);
}

// ---- one row

IptvCollectionRowModel::IptvCollectionRowModel(Services services, IptvCollectionRow row,
                                               QString title, std::string rowKey, QObject* parent)
    : QAbstractListModel(parent),
      services_(std::move(services)),
      row_(std::move(row)),
      title_(std::move(title)),
      rowKey_(std::move(rowKey)),
      previews_(row_.collections.size()) {
  // previews_ already has one slot per collection here, as the callbacks write to it by index.
  watchPreviews();
}

// Ends the preview callbacks before the members they write to are destroyed.
IptvCollectionRowModel::~IptvCollectionRowModel() { subscriptions_.clear(); }

void IptvCollectionRowModel::watchPreviews() {
  state::ProviderContainer* c = services_.container;
  if (!c) return;
  for (size_t i = 0; i < row_.collections.size(); ++i) {
    subscriptions_.push_back(c->listen(
        iptvCollectionPreviewProvider(row_.collections[i].id),
        [this, i](const std::optional<IptvCollectionPage>& preview) {
          // The captured index stays right because a changed list gets new row models from show()
          // instead of an update of this one.
          previews_[i] = preview;
          const QModelIndex at = index(static_cast<int>(i));
          emit dataChanged(at, at, {CountTextRole, AccessibleNameRole, PosterUrlsRole});
        },
        true));
  }
}

QVariantMap IptvCollectionRowModel::layout(qreal cardScale, qreal windowWidth,
                                           qreal textScale) const {
  ResponsiveContext c;
  c.width = windowWidth;
  c.textScale = textScale;
  c.isTv = services_.tv;
  const qreal cardWidth = 264 * cardScale;
  // Each step of 1 in text scale above 1 adds 44 to the height, up to 88; a scale below 1 takes
  // nothing away. With cardScale 1 and textScale 1.5 a card is 264 wide and the row 148.5 + 22 =
  // 170.5 high.
  const qreal taller = 44 * std::clamp<qreal>(textScale - 1, 0, 2);
  return {{"cardWidth", cardWidth},
          {"rowHeight", cardWidth * 9 / 16 + taller},
          {"padding", responsive::horizontalPadding(c)}};
}

QVariantMap IptvCollectionRowModel::cardLayout(qreal width, qreal height, qreal textScale) {
  const bool compact = width < 160;
  // Large text starts above a text scale of 23 / 16 = 1.4375. The fan then gives way to the text:
  // at width 264 the fan goes from 155.76 to 126.72 and the text from 113.52 to 134.64. A compact
  // card keeps a text width of 0.54 at either text size.
  const bool largeText = 16 * textScale > 23;
  const qreal fanWidth = width * (largeText ? 0.48 : 0.59);
  return {{"compact", compact},
          {"largeText", largeText},
          // The fan: at the end side, from 8 % below the top, 1.5 % past the end.
          {"fanWidth", fanWidth},
          {"fanTop", height * 0.08},
          {"fanEndOverhang", width * 0.015},
          {"scrimWidth", width * 0.6},
          {"textInset", compact ? 8 : 14},
          {"textVerticalInset", compact ? 6 : 12},
          {"textWidth", width * (compact     ? 0.54
                                 : largeText ? 0.51
                                             : 0.43)},
          {"labelSize", compact ? 16 : 20},
          {"labelLines", largeText ? 3 : 2},
          {"gap", compact ? 4 : 8},
          {"countSize", compact ? 11 : 12}};
}

void IptvCollectionRowModel::activate(int row) {
  if (row < 0 || row >= count() || !services_.push) return;
  services_.push("/iptv-collection/" +
                 encodeUriComponent(row_.collections[static_cast<size_t>(row)].id));
}

// True means the key is used up here. With rightToLeft, Right is the backward key and on card 0
// calls moveLeftToMenu. The key is used up there even without that callback, and so is forward on
// the last card, where nothing else happens; other keys return false.
bool IptvCollectionRowModel::keyPressed(int row, int qtKey, bool rightToLeft) {
  const int backward = rightToLeft ? Qt::Key_Right : Qt::Key_Left;
  const int forward = rightToLeft ? Qt::Key_Left : Qt::Key_Right;
  if (qtKey == backward && row == 0) {
    if (services_.moveLeftToMenu) services_.moveLeftToMenu();
    return true;
  }
  return qtKey == forward && row == count() - 1;
}

int IptvCollectionRowModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

QVariant IptvCollectionRowModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  const size_t i = static_cast<size_t>(index.row());
  const IptvCollectionDefinition& d = row_.collections[i];
  const AppLocalizations& l10n = AppLocalizations::instance();
  switch (role) {
    case CollectionIdRole:
      return QString::fromStdString(d.id);
    case LabelRole:
      return iptvCollectionLabel(d, l10n);
    case CountTextRole:
      return iptvCollectionCountText(previews_[i], l10n);
    case AccessibleNameRole: {
      const QString count = iptvCollectionCountText(previews_[i], l10n);
      const QString label = iptvCollectionLabel(d, l10n);
      return count.isEmpty() ? label : label + ", " + count;
    }
    case PosterUrlsRole: {
      QStringList urls;
      if (previews_[i]) {
        for (const Channel& item : previews_[i]->items) {
          // Items without a poster are left out, so the list can be shorter than the preview's
          // items.
          const auto poster = item.localizedPosterImage(services_.languageCode);
          if (poster && !poster->empty()) urls.push_back(QString::fromStdString(*poster));
        }
      }
      return urls;
    }
    case TintRole:
      return iptvCollectionTint(d.id);
    case IsLastRole:
      return index.row() == count() - 1;
    default:
      return {};
  }
}

QHash<int, QByteArray> IptvCollectionRowModel::roleNames() const {
  return {{CollectionIdRole, "collectionId"},
          {LabelRole, "label"},
          {CountTextRole, "countText"},
          {AccessibleNameRole, "accessibleName"},
          {PosterUrlsRole, "posterUrls"},
          {TintRole, "tint"},
          {IsLastRole, "isLast"}};
}

// ---- the section

IptvCollectionsSectionModel::IptvCollectionsSectionModel(IptvCollectionRowModel::Services services,
                                                         IptvCollectionGroup group,
                                                         std::string rowKeyPrefix,
                                                         std::optional<std::string> sectionId,
                                                         QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      group_(group),
      rowKeyPrefix_(std::move(rowKeyPrefix)),
      sectionId_(std::move(sectionId)) {
  if (!services_.container) return;
  subscription_ = services_.container->listen(
      homeIptvCollectionsProvider,
      [this](const std::vector<IptvCollectionDefinition>& visible) { show(visible); }, true);
}

IptvCollectionsSectionModel::~IptvCollectionsSectionModel() {
  // The subscription goes first, so show() cannot run while the rows are being released.
  subscription_ = {};
  for (auto& row : rows_) row.release()->deleteLater();
}

QVariantList IptvCollectionsSectionModel::rows() const {
  QVariantList out;
  for (const auto& r : rows_) out.push_back(QVariant::fromValue(r.get()));
  return out;
}

void IptvCollectionsSectionModel::show(const std::vector<IptvCollectionDefinition>& visible) {
  std::vector<IptvCollectionRow> next = iptvCollectionRows(visible, group_, sectionId_);
  // An equal result keeps the row models with the previews they hold. A difference in one row
  // remakes all of them.
  if (next == shown_) return;
  // A copy, since the loop below moves the rows out of next.
  shown_ = next;
  // Views may still hold the old rows until the change reaches them.
  for (auto& row : rows_) row.release()->deleteLater();
  rows_.clear();
  const AppLocalizations& l10n = AppLocalizations::instance();
  for (IptvCollectionRow& row : next) {
    // Title and key are taken from row before it is moved into the new model. Prefix p and section
    // a give the key p:a.
    QString title = iptvCollectionRowTitle(row, group_, l10n);
    std::string key = rowKeyPrefix_ + ":" + row.sectionId;
    IptvCollectionRowModel::Services s = services_;
    rows_.push_back(std::make_unique<IptvCollectionRowModel>(std::move(s), std::move(row),
                                                             std::move(title), std::move(key)));
  }
  emit rowsChanged();
}

}  // namespace ombrix

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QColor>
#include <QVariantList>
#include <QVariantMap>

#include "models/iptv_collection.h"
#include "runtime/state/container.h"

namespace ombrix {

class AppLocalizations;

// One home row of collections: the collections of one configuration
// section, in order.
struct IptvCollectionRow {
  std::string sectionId;
  std::vector<IptvCollectionDefinition> collections;
  friend bool operator==(const IptvCollectionRow&, const IptvCollectionRow&) = default;
};

// The rows of a home section of `group`: none for `genres`; for `moods`
// every visible collection (only those of `sectionId` when given), one row
// per section in the order the sections first occur.
std::vector<IptvCollectionRow> iptvCollectionRows(
    const std::vector<IptvCollectionDefinition>& visible, IptvCollectionGroup group,
    const std::optional<std::string>& sectionId);

// A row's title: its first collection's section title, else the group's label.
QString iptvCollectionRowTitle(const IptvCollectionRow& row, IptvCollectionGroup group,
                               const AppLocalizations& l10n);

// The tint of a collection card: the sum of the id's code points, modulo 4,
// picks one of four dark colours, so a collection always has the same one.
QColor iptvCollectionTint(const std::string& collectionId);

// The card's text for a preview: the count for a total above 0, else none;
// the accessible name is the label, then ", " and the count when there is one.
QString iptvCollectionCountText(const std::optional<IptvCollectionPage>& preview,
                                const AppLocalizations& l10n);

// One row of collection cards for QML (IptvCollectionsSection.qml): label,
// count and posters follow each collection's preview; a card opens
// "/iptv-collection/" and the URI-component-encoded id. The backward arrow
// on the first card goes to the menu (when the section has that way) and is
// taken in any case; the forward arrow on the last card is taken, so the
// focus stays in the row.
//
// Thread affinity: the UI thread.
class IptvCollectionRowModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the collections section")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString rowKey READ rowKey CONSTANT)
  Q_PROPERTY(int count READ count CONSTANT)
  Q_PROPERTY(bool tv READ tv CONSTANT)

 public:
  enum Role {
    CollectionIdRole = Qt::UserRole + 1,
    LabelRole,
    CountTextRole,
    AccessibleNameRole,
    PosterUrlsRole,
    TintRole,
    IsLastRole
  };

  struct Services {
    state::ProviderContainer* container = nullptr;
    std::function<void(const std::string& route)> push;
    std::function<void()> moveLeftToMenu;
    std::string languageCode = "en";
    bool tv = false;
  };

  IptvCollectionRowModel(Services services, IptvCollectionRow row, QString title,
                         std::string rowKey, QObject* parent = nullptr);
  ~IptvCollectionRowModel() override;

  QString title() const { return title_; }
  QString rowKey() const { return QString::fromStdString(rowKey_); }
  int count() const { return static_cast<int>(row_.collections.size()); }
  bool tv() const { return services_.tv; }
  const IptvCollectionRow& row() const { return row_; }

  // The row's sizes: card width (264 × the card scale in effect), row
  // height (16:9 of it, taller by up to 88 with larger text) and the page
  // margin at the ends.
  Q_INVOKABLE QVariantMap layout(qreal cardScale, qreal windowWidth, qreal textScale) const;
  // The card's layout for its size: compact, large text, the fan's box and
  // the text column (x from the start edge, widths, insets, font sizes).
  Q_INVOKABLE static QVariantMap cardLayout(qreal width, qreal height, qreal textScale);
  Q_INVOKABLE void activate(int row);
  Q_INVOKABLE bool keyPressed(int row, int qtKey, bool rightToLeft);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  void watchPreviews();

  Services services_;
  IptvCollectionRow row_;
  QString title_;
  std::string rowKey_;
  std::vector<std::optional<IptvCollectionPage>> previews_;
  std::vector<state::ProviderSubscription> subscriptions_;
};

// The collections of one home section (`group`, the row-key prefix and,
// for a "catalogue:" entry, the section id) as rows of cards; it rebuilds
// its rows when the visible collections change.
//
// Thread affinity: the UI thread.
class IptvCollectionsSectionModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the home section")
  // IptvCollectionRowModel objects, one per row.
  Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)

 public:
  IptvCollectionsSectionModel(IptvCollectionRowModel::Services services, IptvCollectionGroup group,
                              std::string rowKeyPrefix, std::optional<std::string> sectionId,
                              QObject* parent = nullptr);
  ~IptvCollectionsSectionModel() override;

  QVariantList rows() const;
  const std::vector<std::unique_ptr<IptvCollectionRowModel>>& rowModels() const { return rows_; }
  bool empty() const { return rows_.empty(); }

 signals:
  void rowsChanged();

 private:
  void show(const std::vector<IptvCollectionDefinition>& visible);

  IptvCollectionRowModel::Services services_;
  IptvCollectionGroup group_;
  std::string rowKeyPrefix_;
  std::optional<std::string> sectionId_;
  std::vector<IptvCollectionRow> shown_;
  std::vector<std::unique_ptr<IptvCollectionRowModel>> rows_;
  state::ProviderSubscription subscription_;
};

}  // namespace ombrix

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QVariantMap>

#include "core/home/home_sections.h"
#include "providers/custom_list_cells.h"
#include "runtime/state/container.h"

namespace ombrix {

// The home feed's row of the user's lists for QML (MyListsRow.qml): one
// card per list, in the given order, without a cap; on TV a see-all card
// after the last one (elsewhere the header's button). A card pushes
// "/lists/<id>" carrying the list's name; the see-all pushes "/lists".
// Covers come from `watchCustomListCover`, probing allowed only once the
// home feed's second phase is ready.
//
// Thread affinity: the UI thread.
class MyListsRowModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the home feed")
  Q_PROPERTY(int count READ count NOTIFY countChanged)
  Q_PROPERTY(int entryCount READ entryCount NOTIFY countChanged)
  Q_PROPERTY(bool tv READ tv CONSTANT)
  Q_PROPERTY(bool large READ large CONSTANT)
  Q_PROPERTY(QString rowId READ rowId CONSTANT)

 public:
  enum Role { NameRole = Qt::UserRole + 1, CountTextRole, CoverUrlRole };
  static constexpr const char* kRowId = "home_myLists";

  struct Services {
    state::ProviderContainer* container = nullptr;
    // Pushes a route with the list's name as its payload (none for "/lists").
    std::function<void(const std::string& route, std::optional<std::string> name)> push;
    std::function<void()> moveLeftToMenu;
  };

  MyListsRowModel(Services services, std::vector<CustomList> lists, HomeCardStyle style, bool tv,
                  QObject* parent = nullptr);
  ~MyListsRowModel() override;

  int count() const { return static_cast<int>(lists_.size()); }
  int entryCount() const { return count() + (tv_ ? 1 : 0); }
  bool tv() const { return tv_; }
  bool large() const { return style_ == HomeCardStyle::large; }
  QString rowId() const { return QString::fromLatin1(kRowId); }
  // Whether covers may be probed (the second phase is ready).
  bool probeAllowed() const { return probeAllowed_; }

  // The row's sizes (width, rowHeight, imageHeight, padding) by the card
  // style and the card scale in effect at the row.
  Q_INVOKABLE QVariantMap layout(qreal cardScale, qreal windowWidth, qreal windowHeight,
                                 qreal textScale) const;
  Q_INVOKABLE void activate(int row);
  Q_INVOKABLE void seeAll();
  Q_INVOKABLE bool keyPressed(int row, int qtKey, bool rightToLeft);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void countChanged();

 private:
  void watchCovers();

  Services services_;
  std::vector<CustomList> lists_;
  HomeCardStyle style_;
  bool tv_;
  bool probeAllowed_ = false;
  std::vector<std::optional<std::string>> covers_;
  std::vector<state::ProviderSubscription> subscriptions_;
};

}  // namespace ombrix

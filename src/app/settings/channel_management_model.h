#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include "app/kit/content_model.h"
#include "base/async/clock.h"
#include "core/sources/deferred_reorder_session.h"
#include "data/local/tables/local_channels.h"
#include "providers/category_management_cells.h"
#include "runtime/state/container.h"

namespace ombrix {

// The rows the channel list shows, one per channel (roles below). The
// owner replaces, moves and patches them; the view only reads.
class ChannelManagementRows : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS

 public:
  enum Role {
    ChannelIdRole = Qt::UserRole + 1,
    NameRole,
    HintNameRole,  // the cleaned name (the rename field's hint)
    HiddenRole,
    RenamedRole,
    PosterRole,
    CanMoveUpRole,
    CanMoveDownRole,
  };

  explicit ChannelManagementRows(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  const std::vector<LocalChannel>& channels() const { return channels_; }
  void reset(std::vector<LocalChannel> channels);
  // `from` to `to` as a list position after the move.
  void moveRow(int from, int to);
  // Every row for which `match` holds becomes `patch(row)`.
  void patchWhere(const std::function<bool(const LocalChannel&)>& match,
                  const std::function<void(LocalChannel&)>& patch);

 private:
  std::vector<LocalChannel> channels_;
};

// What the screen reads and does outside itself.
struct ChannelManagementServices {
  state::ProviderContainer* container = nullptr;
  Clock* clock = nullptr;                           // the search pause; the system's when null
  std::function<void(const QString&)> showMessage;  // the snack bar
};

// The channel management screen ("/settings/live/channels"): the live
// categories to choose from, and the channels of the chosen one with
// search (after a 250 ms pause), pages of 100, hide and rename (by the
// channel's key, so every copy of a source follows) and a reorder mode
// whose moves are stored only on "Done". A merged selection lists each
// channel once (its best quality copy).
//
// Thread affinity: the UI thread. Work in flight when the model goes, or
// when a newer load starts, is dropped.
class ChannelManagementModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool tv READ tv WRITE setTv NOTIFY changed)
  Q_PROPERTY(ombrix::ChannelManagementModel::CategoriesView categoriesView READ categoriesView
                 NOTIFY changed)
  // {id, name, subtitle, selected} per category, so a var list.
  Q_PROPERTY(QVariantList categories READ categories NOTIFY changed)
  Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)
  Q_PROPERTY(QString selectedName READ selectedName NOTIFY changed)
  Q_PROPERTY(QString selectedSubtitle READ selectedSubtitle NOTIFY changed)
  Q_PROPERTY(ombrix::ChannelManagementModel::ListView listView READ listView NOTIFY changed)
  Q_PROPERTY(QString listError READ listError NOTIFY changed)
  Q_PROPERTY(bool reorderMode READ reorderMode NOTIFY changed)
  Q_PROPERTY(QString hint READ hint NOTIFY changed)
  Q_PROPERTY(QString query READ query NOTIFY changed)
  Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY changed)
  Q_PROPERTY(ombrix::ChannelManagementRows* rows READ rows CONSTANT)

 public:
  enum class CategoriesView { CategoriesLoading, CategoriesFailed, NoCategories, CategoriesReady };
  Q_ENUM(CategoriesView)
  // Failed: the first load failed (the error text and Retry).
  enum class ListView { ListLoading, ListFailed, EmptyCategory, NoMatch, ListReady };
  Q_ENUM(ListView)

  static constexpr int kPageSize = 100;
  static constexpr Millis kSearchPause{250};

  explicit ChannelManagementModel(QObject* parent = nullptr);
  ChannelManagementModel(ChannelManagementServices services, bool tv, QObject* parent = nullptr);
  ~ChannelManagementModel() override;

  bool tv() const { return tv_; }
  void setTv(bool tv);
  CategoriesView categoriesView() const { return categoriesView_; }
  QVariantList categories() const;
  int selectedIndex() const;
  QString selectedName() const;
  QString selectedSubtitle() const;
  ListView listView() const;
  QString listError() const { return listError_; }
  bool reorderMode() const { return reorderMode_; }
  QString hint() const;
  QString query() const { return query_; }
  bool loadingMore() const { return loadingMore_; }
  ChannelManagementRows* rows() { return &rows_; }
  const std::vector<ManagementCategory>& categoryEntries() const { return entries_; }
  // Rows read so far, before the merge of quality copies.
  int offset() const { return offset_; }
  bool hasMore() const { return hasMore_; }

  Q_INVOKABLE void selectCategory(int index);
  // "Reorder" / "Done".
  Q_INVOKABLE void toggleReorder();
  Q_INVOKABLE void setQuery(const QString& text);
  // The list moved: near the end (less than two viewport heights left)
  // the next page loads. Ignored while reordering.
  Q_INVOKABLE void scrolled(double contentY, double contentHeight, double viewportHeight);
  Q_INVOKABLE void loadMore();
  Q_INVOKABLE void retry();
  Q_INVOKABLE void toggleHidden(int row);
  // The rename dialog's inputs: {text (the rename or ""), hint (the
  // cleaned name), canReset}.
  Q_INVOKABLE QVariantMap renameDialog(int row) const;
  // The dialog's answer: null (cancelled), "__clear__" or the text.
  Q_INVOKABLE void applyRename(int row, const QVariant& answer);
  // Reorder mode: a drop (`to` the position after the move) and the TV steps.
  Q_INVOKABLE void move(int from, int to);
  Q_INVOKABLE void moveUp(int row);
  Q_INVOKABLE void moveDown(int row);

  void start();
  void componentComplete() override;

 signals:
  void changed();
  // An order save, hide or rename finished (tests wait on it).
  void settled();

 private:
  void onCategories();
  void applySelection(const ManagementCategory& entry);
  QCoro::Task<void> loadPage(bool append);
  QCoro::Task<void> loadForReordering();
  QCoro::Task<void> persistOrder(std::vector<LocalChannel> ordered);
  QCoro::Task<void> hideChannel(LocalChannel channel);
  QCoro::Task<void> renameChannel(LocalChannel channel, std::string key,
                                  std::optional<std::string> name);
  void updateInPlace(const LocalChannel& channel, std::optional<bool> hidden,
                     std::optional<std::optional<std::string>> rename);
  void showRows();
  void say(const QString& message);
  Clock& clock() const;

  ChannelManagementServices services_;
  bool tv_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  state::ProviderSubscription categoriesSubscription_;

  CategoriesView categoriesView_ = CategoriesView::CategoriesLoading;
  std::vector<ManagementCategory> entries_;
  std::optional<std::string> selectedId_;
  std::string selectedSourceId_;
  std::vector<std::string> memberIds_;
  bool reorderMode_ = false;

  std::vector<LocalChannel> channels_;
  std::optional<DeferredReorderSession<LocalChannel>> session_;
  ChannelManagementRows rows_;
  bool loading_ = true;
  bool loadingMore_ = false;
  bool hasMore_ = true;
  int offset_ = 0;
  int generation_ = 0;
  QString listError_;
  QString query_;
  std::unique_ptr<ClockTimer> searchTimer_;
};

}  // namespace ombrix

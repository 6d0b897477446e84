#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>

#include "app/catalogue/catalogue_services.h"
#include "app/catalogue/category_list_rules.h"
#include "app/catalogue/category_row_model.h"
#include "app/kit/content_model.h"
#include "models/category_with_channels.h"

namespace ombrix {

struct WatchHistoryItem;

// The entries of a category list: the app sections' rows, one row per
// category and the manager's entry at the end. A section row carries its
// view model (ContentRowModel or ContinueWatchingRowModel); a category row
// only its descriptor, its preview being read by the row once built.
class CategoryListRows : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Held by CategoryListModel")
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum class Entry { content, continueWatching, category, manager };
  Q_ENUM(Entry)
  enum Role { EntryRole = Qt::UserRole + 1, RowKeyRole, RowRole, CategoryIdRole, CategoryTypeRole };

  struct Item {
    Entry entry = Entry::content;
    std::string key;
    QPointer<QObject> row;
    CatalogueCategoryDescriptor descriptor;
  };

  explicit CategoryListRows(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  int count() const { return static_cast<int>(items_.size()); }
  const std::vector<Item>& items() const { return items_; }
  // The new entries; the views of the rows whose key and view model stay
  // are kept (a change of the section rows rebuilds only those).
  void update(std::vector<Item> items);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void countChanged();

 private:
  std::vector<Item> items_;
};

// The body of the Movies and Series tabs without a filter
// (CatalogueCategoryList.qml): the tab's app sections in the profile's order
// (popular, favourites, continue watching, recently added, recommendations,
// the add-on rails), then one row per category of the tab's type, then the
// entry that opens the manage-categories sheet. The list frame is a
// placeholder while the categories load, the error view with a retry when
// they fail, and the tab's empty state (without the manager's entry) when
// there is neither a category nor a section row.
//
// Every input is watched for the tab's kind; one that is missing, loading
// or failed counts as empty (the popular titles keep their last list). A
// change of a section's input rebuilds that section's row alone.
//
// Thread affinity: the UI thread.
class CategoryListModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  // "movie" or "series"; set before the model starts.
  Q_PROPERTY(QString contentKind READ contentKind WRITE setContentKind NOTIFY contentKindChanged)
  Q_PROPERTY(bool film READ film NOTIFY contentKindChanged)
  Q_PROPERTY(ombrix::CategoryListModel::Kind kind READ kind NOTIFY changed)
  Q_PROPERTY(bool tv READ tv CONSTANT)
  Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY contentKindChanged)
  Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY contentKindChanged)
  Q_PROPERTY(QString errorText READ errorText NOTIFY contentKindChanged)
  Q_PROPERTY(QString managerLabel READ managerLabel NOTIFY contentKindChanged)
  Q_PROPERTY(ombrix::CategoryListRows* rows READ rows CONSTANT)

 public:
  enum class Kind { loading, error, empty, content };
  Q_ENUM(Kind)

  explicit CategoryListModel(QObject* parent = nullptr);
  // Over `services` (their container outlives the model), started at once.
  CategoryListModel(CatalogueServices services, std::string contentKind, QObject* parent = nullptr);
  // The same, every row given `moveToMenu` (see setMoveToMenu).
  CategoryListModel(CatalogueServices services, std::string contentKind, QObject* parent,
                    std::function<void()> moveToMenu);
  ~CategoryListModel() override;

  QString contentKind() const { return QString::fromStdString(kind_); }
  void setContentKind(const QString& kind);
  bool film() const { return kind_ == "movie"; }
  Kind kind() const { return state_; }
  bool tv() const { return services_.tv; }
  QString emptyTitle() const;
  QString emptyMessage() const;
  QString errorText() const;
  QString managerLabel() const;
  CategoryListRows* rows() const { return rows_.get(); }
  const CatalogueServices& services() const { return services_; }
  // The TV move to the side menu, handed to every row (set before start).
  void setMoveToMenu(std::function<void()> moveToMenu) { moveToMenu_ = std::move(moveToMenu); }
  const std::function<void()>& moveToMenu() const { return moveToMenu_; }

  // The section rows shown now, in order.
  std::vector<CatalogueSectionRow> sectionRows() const { return plan_; }
  // How many category rows have read their preview so far.
  int previewReads() const { return previewReads_; }
  void countPreviewRead() { ++previewReads_; }

  // The error view's retry: the categories are read again.
  Q_INVOKABLE void retry();
  // Whether the entry at `index` fades in when first built (once per
  // index), and over how long.
  Q_INVOKABLE bool animatesIn(int index, bool reducedMotion);
  Q_INVOKABLE int entranceMs(int index) const { return categoryListEntranceMs(index); }

  void start();
  void componentComplete() override;

 signals:
  void changed();
  void contentKindChanged();

 private:
  struct SectionData;
  void rebuild();
  // Reads the sections' inputs (and keeps the popular titles).
  SectionData readSections();
  // The entries of the planned section rows, their view models kept or made.
  std::vector<CategoryListRows::Item> sectionItems(const SectionData& data);
  // The continue-watching row: kept with new cards when they change.
  QObject* continueWatchingRow(const std::string& key,
                               const std::vector<WatchHistoryItem>& watching);
  // Adds the categories' entries and the manager's when the categories are
  // there; the list's state.
  Kind addCategoryEntries(std::vector<CategoryListRows::Item>& items);
  // The view model of a content row: the kept one while `signature` (what
  // it shows) stays, else a new one made by `make`.
  QObject* contentRow(const std::string& key, const std::string& signature,
                      const std::function<QObject*()>& make);

  CatalogueServices services_;
  std::string kind_ = "movie";
  std::function<void()> moveToMenu_;
  Kind state_ = Kind::loading;
  std::unique_ptr<CategoryListRows> rows_;
  std::vector<CatalogueSectionRow> plan_;
  // The section rows' view models by key, with what they were made from.
  struct Made {
    std::string signature;
    QObject* row = nullptr;
  };
  std::map<std::string, Made> made_;
  std::vector<Channel> lastPopular_;
  std::vector<bool> entered_;
  int previewReads_ = 0;
  std::vector<state::ProviderSubscription> subscriptions_;
};

// One category row of the list, reading its preview only while it exists
// (the lazy list builds it): a placeholder while the preview loads, nothing
// for a failed, missing or empty category, else the category row.
//
// Thread affinity: the UI thread.
class CategoryPreviewRow : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(ombrix::CategoryListModel* list READ list WRITE setList NOTIFY changed)
  Q_PROPERTY(QString categoryId READ categoryId WRITE setCategoryId NOTIFY changed)
  Q_PROPERTY(QString categoryType READ categoryType WRITE setCategoryType NOTIFY changed)
  Q_PROPERTY(ombrix::CategoryPreviewRow::Status status READ status NOTIFY changed)
  Q_PROPERTY(ombrix::CategoryRowModel* row READ row NOTIFY changed)

 public:
  enum class Status { loading, nothing, shown };
  Q_ENUM(Status)

  explicit CategoryPreviewRow(QObject* parent = nullptr);
  ~CategoryPreviewRow() override;

  CategoryListModel* list() const { return list_; }
  void setList(CategoryListModel* list) { list_ = list; }
  QString categoryId() const { return QString::fromStdString(id_); }
  void setCategoryId(const QString& id) { id_ = id.toStdString(); }
  QString categoryType() const { return QString::fromStdString(type_); }
  void setCategoryType(const QString& type) { type_ = type.toStdString(); }
  Status status() const { return status_; }
  CategoryRowModel* row() const { return row_.get(); }

  void start();
  void classBegin() override {}
  void componentComplete() override { start(); }

 signals:
  void changed();

 private:
  void show(const state::AsyncValue<std::optional<CategoryWithChannels>>& preview);

  QPointer<CategoryListModel> list_;
  std::string id_;
  std::string type_;
  Status status_ = Status::loading;
  std::unique_ptr<CategoryRowModel> row_;
  state::ProviderSubscription subscription_;
};

}  // namespace ombrix

#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "app/kit/content_model.h"
#include "app/sources/category_picker_rules.h"
#include "app/sources/sources_page_model.h"
#include "core/live/category_picker_changes.h"
#include "runtime/state/container.h"
#include "runtime/state/container_handle.h"

namespace ombrix {

// The rows of the picker's current section, one per category, with the
// roles "categoryId", "name", "hidden" (what the row shows: the pending
// visibility while its write runs, else the stored state) and "pending".
class CategoryPickerRows : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Held by CategoryPickerModel")
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role { CategoryIdRole = Qt::UserRole + 1, NameRole, HiddenRole, PendingRole };

  using QAbstractListModel::QAbstractListModel;

  int count() const { return static_cast<int>(categories_.size()); }
  const std::vector<CategorySummary>& categories() const { return categories_; }
  // A new list (a new source or type): the view starts afresh.
  void reset(std::vector<CategorySummary> categories);
  // The stored hidden ids and the running writes changed.
  void setStates(const std::set<std::string>& hidden, const std::map<std::string, bool>& pending);
  // The row of a category, or -1.
  int rowOf(const std::string& categoryId) const;
  bool shownHidden(int row) const;
  bool pending(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void countChanged();

 private:
  std::vector<CategorySummary> categories_;
  std::map<std::string, int> rows_;
  std::vector<char> hidden_;
  std::vector<char> pending_;
};

// The category picker of the sources page (CategoryPickerSheet.qml): the
// user picks a source (when two or more own categories) and a content type,
// then hides or shows each category, or the whole section at once. Every
// write goes to the backend at once through `HiddenCategoryActions` and the
// rows follow `hiddenCategoryLocalIdsProvider`. One model is made per
// opening; it takes the hidden ids it starts with as the list before the
// changes and, when the sheet has closed (`closed()`, or its destruction),
// hands them with its write registry to `categoryPickerClosingProvider`,
// which waits for the writes and restores the categories shown again.
//
// Thread affinity: the UI thread.
class CategoryPickerModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  // A page made by a test or a screenshot: its container is used in place
  // of the content's. Set before the model starts.
  Q_PROPERTY(ombrix::SourcesPageModel* page READ page WRITE setPage NOTIFY pageChanged)
  Q_PROPERTY(ombrix::CategoryPickerModel::View view READ view NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  // The source choice: shown with two or more candidate sources.
  Q_PROPERTY(bool showSourceChoice READ showSourceChoice NOTIFY changed)
  Q_PROPERTY(QStringList sourceNames READ sourceNames NOTIFY changed)
  Q_PROPERTY(int sourceIndex READ sourceIndex NOTIFY changed)
  Q_PROPERTY(QString sourceGlyph READ sourceGlyph CONSTANT)
  // The type tabs: {title, hiddenText, glyph, selected} maps in order.
  Q_PROPERTY(QVariantList tabs READ tabs NOTIFY changed)
  Q_PROPERTY(int tabIndex READ tabIndex NOTIFY changed)
  // The header of the current section.
  Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY changed)
  Q_PROPERTY(QString headerGlyph READ headerGlyph NOTIFY changed)
  Q_PROPERTY(QString headerHiddenText READ headerHiddenText NOTIFY changed)
  Q_PROPERTY(QString headerActionText READ headerActionText NOTIFY changed)
  Q_PROPERTY(bool headerBusy READ headerBusy NOTIFY changed)
  Q_PROPERTY(ombrix::CategoryPickerRows* rows READ rows CONSTANT)

 public:
  enum class View { Loading, Error, Empty, Content };
  Q_ENUM(View)

  struct Services {
    state::ProviderContainer* container = nullptr;
    // Shows a failure's message (the application's snack bar by default).
    std::function<void(const QString&)> report;
  };

  explicit CategoryPickerModel(QObject* parent = nullptr);
  // Over `services.container` (outlives the model's writes or not: they
  // check), started at once.
  explicit CategoryPickerModel(Services services, QObject* parent = nullptr);
  ~CategoryPickerModel() override;

  View view() const { return view_; }
  QString errorText() const { return errorText_; }
  bool showSourceChoice() const { return candidates_.size() >= 2; }
  QStringList sourceNames() const;
  int sourceIndex() const;
  static QString sourceGlyph();
  QVariantList tabs() const;
  int tabIndex() const { return current_; }
  QString headerTitle() const;
  QString headerGlyph() const;
  QString headerHiddenText() const;
  QString headerActionText() const;
  bool headerBusy() const { return busy_; }
  CategoryPickerRows* rows() const { return rows_; }

  // The section shown now, or null.
  const CategorySection* currentSection() const;
  const std::vector<CategorySection>& sections() const { return sections_; }
  const std::optional<std::string>& shownSource() const { return shownSource_; }
  const std::set<std::string>& before() const { return before_; }
  const std::shared_ptr<CategoryPickerChanges>& changes() const { return changes_; }

  // Selections: a source resets the type; each returns the list to its
  // start (`listRestarted`).
  Q_INVOKABLE void selectSource(int index);
  Q_INVOKABLE void selectType(int index);
  // A row's tap, switch or select; ignored while its write runs.
  Q_INVOKABLE void toggleRow(int row);
  // The header's bulk action; ignored while busy or while any write runs.
  Q_INVOKABLE void toggleAll();
  // The error view's retry.
  Q_INVOKABLE void retry();
  // The sheet has closed: the closing steps start (once).
  Q_INVOKABLE void closed();

  // The writes as awaitable tasks (tests await them; the invokables detach
  // them). False when the registry refused it.
  QCoro::Task<bool> toggling(std::string categoryId);
  QCoro::Task<bool> togglingAll();

  void start();
  void componentComplete() override;
  SourcesPageModel* page() const { return page_; }
  void setPage(SourcesPageModel* page);

 signals:
  void pageChanged();
  void changed();
  void listRestarted();

 private:
  QCoro::Task<void> applyVisibility(CategorySummary category, bool hide);
  QCoro::Task<void> applyBulkChange(std::string type, std::optional<std::string> sourceId,
                                    bool show);
  void refresh();
  void rebuild(bool restart);
  void updateStates();
  void fail(const std::exception_ptr& error);

  Services services_;
  state::ContainerHandle handle_;
  std::vector<state::ProviderSubscription> subscriptions_;
  QPointer<SourcesPageModel> page_;
  CategoryPickerRows* rows_ = new CategoryPickerRows(this);
  std::shared_ptr<CategoryPickerChanges> changes_ = CategoryPickerChanges::create();
  std::set<std::string> before_;
  bool started_ = false;
  bool closed_ = false;
  View view_ = View::Loading;
  QString errorText_;
  std::vector<Source> candidates_;
  std::vector<CategorySummary> categories_;
  std::set<std::string> hidden_;
  std::optional<std::string> selectedSource_;
  std::optional<std::string> selectedType_;
  std::optional<std::string> shownSource_;
  std::vector<CategorySection> sections_;
  int current_ = -1;
  std::map<std::string, bool> pending_;
  bool busy_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix

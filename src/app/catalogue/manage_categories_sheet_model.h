#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>

#include "app/kit/content_model.h"
#include "core/browse/catalogue_section.h"
#include "models/stremio_catalog_rail.h"
#include "providers/category_management_cells.h"
#include "runtime/state/container.h"

namespace ombrix {

// The categories of the manage-categories sheet in their working order,
// as list rows: moves are row moves, so a view's delegates (and the focus
// in them) follow their category.
class ManageCategoryRows : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Held by ManageCategoriesSheetModel")
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role {
    KeyRole = Qt::UserRole + 1,
    LabelRole,
    SubtitleRole,
    HiddenRole,
    CanMoveUpRole,
    CanMoveDownRole,
  };

  explicit ManageCategoryRows(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  int count() const { return static_cast<int>(categories_.size()); }
  const std::vector<ManageableCategory>& categories() const { return categories_; }
  void setCategories(std::vector<ManageableCategory> categories);
  void setHiddenIds(std::set<std::string> ids);
  bool isHidden(size_t index) const;
  // Moves the row at `from` to `to` (its index after the move); false when
  // either is outside the list or they are equal.
  bool move(int from, int to);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void countChanged();

 private:
  std::vector<ManageableCategory> categories_;
  std::set<std::string> hidden_;
};

// The sheet that orders and hides the categories of one content type
// ("movie", "series" or "live"); for films and series also the tab's app
// sections and its add-on rails (ManageCategoriesSheet.qml; anyone may open
// it for a type).
//
// - Category moves edit a working order, built once from the first complete
//   data (the categories and both stored order tables) and uploaded only by
//   `save`, in one request; `reset` deletes the stored order and builds the
//   list again from the reloaded tables.
// - A category's eye hides or shows every member category on the backend at
//   once, one request each; the row follows the hidden set.
// - Section and rail moves and eyes write the profile's preferences at once.
// Every failure shows "Something went wrong" and keeps what is shown.
//
// Thread affinity: the UI thread.
class ManageCategoriesSheetModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString contentType READ contentType WRITE setContentType NOTIFY contentTypeChanged)
  // The TV layout (cards with Up, Down and Show/Hide); set before it starts.
  Q_PROPERTY(bool tv READ tv WRITE setTv NOTIFY changed)
  Q_PROPERTY(ombrix::ManageCategoriesSheetModel::Kind kind READ kind NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY contentTypeChanged)
  Q_PROPERTY(QString description READ description NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  Q_PROPERTY(bool showSections READ showSections NOTIFY contentTypeChanged)
  Q_PROPERTY(ombrix::ManageCategoryRows* categories READ categories CONSTANT)
  // Rows {key, label, hidden, canMoveUp, canMoveDown}.
  Q_PROPERTY(QVariantList sections READ sections NOTIFY sectionsChanged)
  Q_PROPERTY(QVariantList rails READ rails NOTIFY sectionsChanged)
  // A category was moved since the list was built: Save shows.
  Q_PROPERTY(bool orderEdited READ orderEdited NOTIFY changed)
  Q_PROPERTY(bool saving READ saving NOTIFY changed)

 public:
  enum class Kind { loading, error, content };
  Q_ENUM(Kind)

  struct Services {
    state::ProviderContainer* container = nullptr;
    // Shows a failure's message (the application's snack bar by default).
    std::function<void(const QString& message)> report;
  };

  explicit ManageCategoriesSheetModel(QObject* parent = nullptr);
  // Over `services.container` (outlives the model), started at once.
  ManageCategoriesSheetModel(Services services, std::string contentType, bool tv,
                             QObject* parent = nullptr);
  ~ManageCategoriesSheetModel() override;

  QString contentType() const { return QString::fromStdString(type_); }
  void setContentType(const QString& type);
  bool tv() const { return tv_; }
  void setTv(bool tv);
  Kind kind() const { return kind_; }
  QString title() const;
  QString description() const;
  QString errorText() const { return errorText_; }
  bool showSections() const { return type_ != "live"; }
  ManageCategoryRows* categories() const { return rows_.get(); }
  QVariantList sections() const;
  QVariantList rails() const;
  bool orderEdited() const { return edited_; }
  bool saving() const { return saving_; }

  // The sections and rails in the order shown.
  std::vector<CatalogueSection> shownSections() const;
  std::vector<StremioCatalogRail> shownRails() const;

  // Categories: a drop (`newIndex` the index after the move), a card's Up
  // and Down, and the eye.
  Q_INVOKABLE void moveCategory(int oldIndex, int newIndex);
  Q_INVOKABLE void moveCategoryUp(int index);
  Q_INVOKABLE void moveCategoryDown(int index);
  Q_INVOKABLE void toggleCategory(int index);
  // Sections: the same; rails: a drop and the eye.
  Q_INVOKABLE void moveSection(int oldIndex, int newIndex);
  Q_INVOKABLE void moveSectionUp(int index);
  Q_INVOKABLE void moveSectionDown(int index);
  Q_INVOKABLE void toggleSection(int index);
  Q_INVOKABLE void moveRail(int oldIndex, int newIndex);
  Q_INVOKABLE void toggleRail(int index);
  // Uploads the working order, then asks to close; ignored while saving.
  Q_INVOKABLE void save();
  // Deletes the stored order (after the view's confirmation).
  Q_INVOKABLE void reset();
  // The error view's retry: the categories are read again.
  Q_INVOKABLE void retry();

  void start();
  void componentComplete() override;

 signals:
  void changed();
  void contentTypeChanged();
  void sectionsChanged();
  // The upload succeeded: the sheet closes.
  void closeRequested();

 private:
  void refresh();
  void fail(const char* what, const std::exception_ptr& error);
  QCoro::Task<void> saving(std::vector<ManageableCategory> order);
  QCoro::Task<void> resetting();
  QCoro::Task<void> toggling(ManageableCategory category, bool hidden);
  template <typename P>
  void watch(const P& provider, bool sections);

  Services services_;
  std::string type_ = "movie";
  bool tv_ = false;
  Kind kind_ = Kind::loading;
  QString errorText_;
  std::unique_ptr<ManageCategoryRows> rows_;
  bool built_ = false;  // the working order exists
  bool edited_ = false;
  bool saving_ = false;
  bool resetting_ = false;
  std::vector<state::ProviderSubscription> subscriptions_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix

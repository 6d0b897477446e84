#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>

#include "app/lists/list_screen_services.h"
#include "models/custom_list.h"

namespace ombrix {

// The list form dialog (ListFormDialog.qml): create a list (no list given)
// or edit one. Submitting a name that is blank after trimming shows "Name
// is required" and sends nothing; while a write runs both buttons are
// disabled; a failure shows its humanized message under the form and
// keeps the typed values; a success asks the dialog to close. A dialog
// dismissed while its write runs ignores the outcome.
//
// Thread affinity: the UI thread.
class ListFormModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the list actions")
  Q_PROPERTY(bool editing READ editing CONSTANT)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString submitLabel READ submitLabel CONSTANT)
  Q_PROPERTY(QString initialName READ initialName CONSTANT)
  Q_PROPERTY(QString initialDescription READ initialDescription CONSTANT)
  // One map {key, glyph} per icon of the list icon set, in table order.
  Q_PROPERTY(QVariantList icons READ icons CONSTANT)
  Q_PROPERTY(QString selectedIcon READ selectedIcon NOTIFY changed)
  Q_PROPERTY(bool saving READ saving NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)

 public:
  ListFormModel(ListScreenServices services, std::optional<CustomList> list,
                QObject* parent = nullptr);
  ~ListFormModel() override;

  bool editing() const { return list_.has_value(); }
  QString title() const;
  QString submitLabel() const;
  QString initialName() const;
  QString initialDescription() const;
  QVariantList icons() const;
  QString selectedIcon() const { return QString::fromStdString(icon_); }
  bool saving() const { return saving_; }
  QString error() const { return error_; }

  Q_INVOKABLE void chooseIcon(const QString& key);
  Q_INVOKABLE void submit(const QString& name, const QString& description);
  // The dialog went away (Escape, a click outside, closed after success).
  Q_INVOKABLE void dismissed() { *alive_ = false; }

 signals:
  void changed();
  void closeRequested();

 private:
  ListScreenServices services_;
  std::optional<CustomList> list_;
  std::string icon_;
  bool saving_ = false;
  QString error_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The list action menu and the delete confirmation of one screen. `open`
// asks for the menu of a list the profile may manage (an own list that is
// not read-only, as the lists cell holds it now); the menu's edit opens the
// form, its delete the confirmation, each only while the list may still be
// managed. In TV mode the menu is a dialog, else a bottom sheet. A failed
// delete closes the confirmation, then shows "Failed to delete: " and the
// humanized message.
//
// Thread affinity: the UI thread.
class ListActionsModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by a list screen")
  Q_PROPERTY(QString menuTitle READ menuTitle NOTIFY targetChanged)
  Q_PROPERTY(QString deleteText READ deleteText NOTIFY targetChanged)
  Q_PROPERTY(bool menuAsDialog READ menuAsDialog CONSTANT)
  Q_PROPERTY(bool deleting READ deleting NOTIFY deletingChanged)
  Q_PROPERTY(ombrix::ListFormModel* form READ form NOTIFY formChanged)
  Q_PROPERTY(QString editGlyph READ editGlyph CONSTANT)
  Q_PROPERTY(QString deleteGlyph READ deleteGlyph CONSTANT)

 public:
  explicit ListActionsModel(ListScreenServices services, QObject* parent = nullptr);
  ~ListActionsModel() override;

  QString menuTitle() const;
  QString deleteText() const;
  bool menuAsDialog() const { return services_.tv(); }
  bool deleting() const { return deleting_; }
  ListFormModel* form() const { return form_.get(); }
  static QString editGlyph();
  static QString deleteGlyph();

  // Whether the current lists hold `listId` as a list the profile manages.
  bool canManage(const std::string& listId) const;

  // The menu of `listId`: `menuRequested` when it may be managed; false
  // (nothing shown) otherwise.
  Q_INVOKABLE bool open(const QString& listId);
  Q_INVOKABLE void chooseEdit();
  Q_INVOKABLE void chooseDelete();
  Q_INVOKABLE void cancelDelete();
  Q_INVOKABLE void confirmDelete();
  // The form in create mode.
  Q_INVOKABLE void create();

 signals:
  void targetChanged();
  void deletingChanged();
  void formChanged();
  void menuRequested();
  void formRequested();
  void deleteRequested();
  // The confirmation closes; `deleted` true when the list is gone.
  void deleteClosed(bool deleted);
  void deleted(const QString& listId);

 private:
  void showForm(std::optional<CustomList> list);

  ListScreenServices services_;
  std::optional<CustomList> target_;
  bool deleting_ = false;
  std::unique_ptr<ListFormModel> form_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix

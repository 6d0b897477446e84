#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>

#include "app/kit/content_model.h"
#include "app/lists/custom_lists_screen_model.h"
#include "app/lists/list_screen_services.h"
#include "core/lists/list_reorder_draft.h"
#include "models/profile.h"

namespace ombrix {

// Which of a row's move buttons held the focus when it moved (QML:
// `ListReorder.Button`), and the screen's state.
namespace list_reorder {
Q_NAMESPACE
QML_NAMED_ELEMENT(ListReorder)
enum class Button { none, up, down };
Q_ENUM_NS(Button)
enum class Phase { loading, failed, ready };
Q_ENUM_NS(Phase)
}  // namespace list_reorder

// The button a moved row's focus goes to: its move-up button when that had
// the focus and the row is not first, or when the row is now last; else
// its move-down button.
list_reorder::Button focusAfterMove(list_reorder::Button had, int to, int count);

// The reorder page (ListReorderScreen.qml), pushed without a route: the
// profile's lists (`listId` empty) or one list's entries, read as a
// complete snapshot and saved with its token. Only entries the profile may
// see are rows (maps {id, title, imageUrl}); hidden ones keep their places.
// Save is enabled once the order changed; a 409 shows "This list changed.
// Reorder it again using the latest order." and reads the order again. A
// profile switch (or a kids change of the same profile) closes the page, at
// the end of a save that is running; back does nothing during a save.
//
// Thread affinity: the UI thread.
class ListReorderModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString listId READ listId WRITE setListId NOTIFY contentChanged)
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY contentChanged)
  Q_PROPERTY(ombrix::list_reorder::Phase phase READ phase NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
  Q_PROPERTY(bool saving READ saving NOTIFY changed)
  Q_PROPERTY(bool canSave READ canSave NOTIFY changed)

 public:
  using Button = list_reorder::Button;
  using Phase = list_reorder::Phase;

  explicit ListReorderModel(QObject* parent = nullptr);
  ListReorderModel(ListScreenServices services, std::optional<std::string> listId, QString title,
                   QObject* parent = nullptr);
  ~ListReorderModel() override;
  void componentComplete() override;
  void start();

  QString listId() const { return QString::fromStdString(listId_.value_or("")); }
  void setListId(const QString& id);
  QString title() const { return title_; }
  void setTitle(const QString& title);
  Phase phase() const;
  QString errorText() const;
  QVariantList rows() const;
  bool saving() const { return saving_; }
  bool canSave() const;
  const ListReorderDraft& draft() const { return draft_; }

  Q_INVOKABLE void load();
  // `had`: the row's button that had the focus.
  Q_INVOKABLE void move(int from, int to, ombrix::list_reorder::Button had = Button::none);
  Q_INVOKABLE void save();
  // Cancel or back: leaves unless a save runs.
  Q_INVOKABLE void leave();

 signals:
  void changed();
  void rowsChanged();
  // After a move whose row had a button focused: focus that row's button.
  void focusRequested(int row, ombrix::list_reorder::Button button);
  void closeRequested();

 private:
  void profileChanged();

  ListScreenServices services_;
  std::optional<std::string> listId_;
  QString title_;
  ListReorderDraft draft_;
  bool hasSnapshot_ = false;
  std::exception_ptr error_;
  bool loading_ = true;
  bool saving_ = false;
  bool profileChanged_ = false;
  int generation_ = 0;
  std::optional<Profile> profile_;
  std::vector<state::ProviderSubscription> subscriptions_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>

#include "models/profile.h"
#include "runtime/state/container.h"

namespace ombrix {

class RecordingBridge;

struct ManageProfilesServices {
  state::ProviderContainer* container = nullptr;  // outlives the sheet
  std::function<QCoro::Task<std::optional<bool>>(Profile)> showPinDialog;
  // The edit dialog: true after a save.
  std::function<QCoro::Task<std::optional<bool>>(Profile)> showEditDialog;
  std::function<void(const QString&)> showSnackBar;
  std::function<void()> logout;
  // After an edit or a deletion (the picker reloads its list).
  std::function<void()> onProfilesChanged;
  // The recorder whose recordings of a deleted profile are suspended
  // (default: the preference store's; none: nothing to suspend).
  std::shared_ptr<RecordingBridge> recorder;
};

// The manage-profiles sheet over the picker: the account's profiles in the
// sheet's own order (a move shows at once and is sent to the backend), edit
// (after the PIN of a locked profile), delete (after a confirmation) and
// sign-out. Moves are sent one PUT "/profiles/reorder" at a time: a move
// made while one is on its way is sent, as the latest order, once it ends.
//
// Thread affinity: the UI thread.
class ManageProfilesModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the profile selection screen")
  Q_PROPERTY(ombrix::ManageProfilesModel::ListState listState READ listState NOTIFY changed)
  // One map per profile: id, name, avatarUrl, hasAvatar, isKids, hasPin,
  // subtitle ("Protected by PIN", "Kids profile" or "").
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  // More than one profile: rows have a drag handle and a delete button.
  Q_PROPERTY(bool canReorder READ canReorder NOTIFY changed)
  Q_PROPERTY(QString email READ email NOTIFY changed)

 public:
  enum class ListState { loading, error, rows };
  Q_ENUM(ListState)
  // The remote's actions on a row (`remove`: "Delete profile").
  enum class TvAction { edit, moveUp, moveDown, remove };
  Q_ENUM(TvAction)

  ManageProfilesModel(ManageProfilesServices services, QObject* parent = nullptr);
  ~ManageProfilesModel() override;

  void start();

  ListState listState() const { return listState_; }
  QVariantList rows() const;
  bool canReorder() const { return shown_.size() > 1; }
  QString email() const { return email_; }
  const std::vector<Profile>& shownProfiles() const { return shown_; }

  // A finished drag or a move key: the profile at `oldIndex` now stands at
  // `newIndex` of the new order.
  Q_INVOKABLE void move(int oldIndex, int newIndex);
  // Edit a row (after its PIN when it has one).
  Q_INVOKABLE void edit(int index);
  QCoro::Task<void> editProfile(Profile profile);
  // The delete button: the view asks first, then calls `remove`.
  Q_INVOKABLE QString deleteQuestion(int index) const;
  Q_INVOKABLE void remove(int index);
  QCoro::Task<void> deleteProfile(Profile profile);
  Q_INVOKABLE void logOut();

  // The remote's actions dialog of the row at `index` (TV, where nothing is
  // dragged), in its order: edit always; moveUp unless it is the first row;
  // moveDown unless it is the last; remove while there is more than one
  // profile. One map each: action (a TvAction), name ("edit", "moveUp",
  // "moveDown", "delete": the tile's object name), label, glyph, danger.
  Q_INVOKABLE QVariantList tvActions(int index) const;
  // Runs a TV action on the row at `index`: an edit, or a move by one place
  // (the full order is sent). remove is only answered: true, the view asks
  // first and then calls `remove`.
  Q_INVOKABLE bool runTvAction(int index, ombrix::ManageProfilesModel::TvAction action);

  // True while a reorder request is on its way (tests).
  bool saving() const { return saving_; }

 signals:
  void changed();

 private:
  void refresh();
  QCoro::Task<void> saveOrder();

  ManageProfilesServices services_;
  std::optional<std::vector<Profile>> ordered_;
  std::vector<Profile> shown_;
  ListState listState_ = ListState::loading;
  QString email_;
  bool saving_ = false;
  bool orderChanged_ = false;
  bool recopy_ = false;
  std::vector<state::ProviderSubscription> subscriptions_;
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
  std::weak_ptr<bool> alive_ = life_;
};

}  // namespace ombrix

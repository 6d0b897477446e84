/*
 * Drives a list of profiles that can be reordered, edited and deleted. start subscribes to the
 * profile list and the sign-in state, and refresh turns both into listState_, shown_ and email_.
 * The rows come from ordered_, the model's own copy, so a move shows at once while saveOrder sends
 * it in the background. Edits and deletions invalidate the providers and set recopy_, which lets a
 * later refresh replace that copy. The coroutines test alive after waiting and before they touch
 * the model again.
 */
#include "app/profiles/manage_profiles_model.h"

#include <QDebug>

#include "app/profiles/profile_entry.h"
#include "base/async/async.h"
#include "base/logging/log_categories.h"
#include "core/api/backend_client.h"
#include "core/preferences/token_storage.h"
#include "core/recordings/recording_bridge.h"
#include "providers/api_cells.h"
#include "providers/auth_cells.h"
#include "providers/profile_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/theme/lucide_icons.h"

namespace ombrix {

namespace {

std::vector<std::string> idsOf(const std::vector<Profile>& profiles) {
  std::vector<std::string> ids;
  ids.reserve(profiles.size());
  for (const Profile& p : profiles) ids.push_back(p.id);
  return ids;
}

}  // namespace

ManageProfilesModel::ManageProfilesModel(ManageProfilesServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  if (!services_.recorder) services_.recorder = TokenStorage::platform().recorder;
}

ManageProfilesModel::~ManageProfilesModel() { life_.reset(); }

void ManageProfilesModel::start() {
  state::ProviderContainer* container = services_.container;
  if (!container) return;
  auto changed = [this](const auto&...) { refresh(); };
  subscriptions_.push_back(container->listen(profilesStateProvider, changed));
  subscriptions_.push_back(container->listen(authProvider, changed));
  refresh();
}

// Dereferences the container unchecked, so it may run only with one set; start returns before
// subscribing when there is none.
void ManageProfilesModel::refresh() {
  state::ProviderContainer& c = *services_.container;
  const state::AsyncValue<ProfileList> list = c.read(profilesStateProvider);
  const AuthState auth = c.read(authProvider);
  email_ = auth.user ? QString::fromStdString(auth.user->email) : QString();
  const auto& value = list.valueOrNull();
  // The sheet's own copy: taken once, and again from the first settled
  // list after an edit or a deletion (meanwhile the copy shows the change).
  if (value && !list.hasError() && (!ordered_ || (recopy_ && !list.isLoading()))) {
    ordered_ = std::vector<Profile>(value->begin(), value->end());
    recopy_ = false;
  }
  // An error counts only once loading has ended. During a retry an older value keeps the rows on
  // show, and without one the state is loading.
  if (list.hasError() && !list.isLoading()) {
    listState_ = ListState::error;
  } else if (value) {
    listState_ = ListState::rows;
  } else {
    listState_ = ListState::loading;
  }
  // The own copy wins over the provider's value, so a reload that arrives with another order does
  // not shuffle the rows under the user.
  if (ordered_) {
    shown_ = *ordered_;
  } else if (value) {
    shown_.assign(value->begin(), value->end());
  } else {
    shown_.clear();
  }
  emit changed();
}

QVariantList ManageProfilesModel::rows() const {
  const AppLocalizations& l10n = AppLocalizations::instance();
  QVariantList list;
  for (const Profile& p : shown_) {
    QString subtitle;
    // The PIN is tested first: a kids profile with a PIN is labelled as protected, not as a kids
    // profile.
    if (p.hasPin) {
      subtitle = l10n.profileProtected();
    } else if (p.isKids) {
      subtitle = l10n.kidsProfile();
    }
    list.append(QVariantMap{
        {"id", QString::fromStdString(p.id)},
        {"name", QString::fromStdString(p.name)},
        {"avatarUrl", QString::fromStdString(p.avatarUrl.value_or(""))},
        {"hasAvatar", p.avatarUrl.has_value()},
        {"isKids", p.isKids},
        {"hasPin", p.hasPin},
        {"subtitle", subtitle},
    });
  }
  return list;
}

void ManageProfilesModel::move(int oldIndex, int newIndex) {
  if (!ordered_) return;
  const int count = static_cast<int>(ordered_->size());
  if (oldIndex < 0 || oldIndex >= count || newIndex < 0 || newIndex >= count ||
      oldIndex == newIndex) {
    return;
  }
  Profile moved = (*ordered_)[static_cast<size_t>(oldIndex)];
  // newIndex counts positions after the removal. Moving 0 to 2 in A B C D leaves B C D, then
  // inserts A at 2 for B C A D.
  ordered_->erase(ordered_->begin() + oldIndex);
  ordered_->insert(ordered_->begin() + newIndex, std::move(moved));
  shown_ = *ordered_;
  emit changed();
  // Only one reorder request is out at a time, so an older order cannot overtake a newer one on
  // its way to the server.
  if (saving_) {
    orderChanged_ = true;  // sent when the request on its way ends
    return;
  }
  detach(saveOrder(), "profiles");
}

QCoro::Task<void> ManageProfilesModel::saveOrder() {
  std::weak_ptr<bool> alive = alive_;
  state::ProviderContainer* container = services_.container;
  std::shared_ptr<BackendClient> client = container->read(backendClientProvider);
  if (!ordered_ || !client) co_return;
  saving_ = true;
  std::vector<std::string> sent = idsOf(*ordered_);
  while (true) {
    // Cleared before the request starts, so that a move made while it is awaited sets it again and
    // is noticed below.
    orderChanged_ = false;
    bool failed = false;
    try {
      auto sending = client->put("/profiles/reorder", nlohmann::json{{"profile_ids", sent}});
      co_await sending;
    } catch (const std::exception& e) {
      failed = true;
      qCWarning(lcProfiles).noquote() << "[profiles] reorder failed:" << e.what();
    }
    if (alive.expired()) co_return;
    if (failed) {
      if (services_.showSnackBar) {
        services_.showSnackBar(AppLocalizations::instance().failedToReorderProfiles());
      }
    } else {
      // recopy_ stays untouched here, so the reload this causes does not replace the order on
      // screen. After a failure the moved order also stays.
      container->invalidate(profilesProvider);
    }
    // A move made meanwhile: the latest order, unless it is the one sent.
    if (!orderChanged_ || !ordered_) break;
    std::vector<std::string> latest = idsOf(*ordered_);
    // With B A C sent, a move to A B C during the wait causes a second request, while moving away
    // and back to B A C ends the loop. This holds after a failure too: the same order is not sent
    // again.
    if (latest == sent) break;
    sent = std::move(latest);
  }
  saving_ = false;
}

void ManageProfilesModel::edit(int index) {
  if (index < 0 || index >= static_cast<int>(shown_.size())) return;
  detach(editProfile(shown_[static_cast<size_t>(index)]), "profiles");
}

// Takes the profile by value because shown_ can be rebuilt while the dialogs are open, which would
// leave a reference into it dangling.
QCoro::Task<void> ManageProfilesModel::editProfile(Profile profile) {
  std::weak_ptr<bool> alive = alive_;
  auto unlocking = unlockProfile(services_.showPinDialog, profile);
  if (!co_await unlocking || alive.expired()) co_return;
  if (!services_.showEditDialog) co_return;
  auto editing = services_.showEditDialog(profile);
  const std::optional<bool> saved = co_await editing;
  // An empty answer, as from a cancelled dialog, also differs from true, so only a confirmed save
  // goes on.
  if (saved != true || alive.expired()) co_return;
  services_.container->invalidate(profilesProvider);
  services_.container->invalidate(currentProfileProvider);
  // The refresh below may still find the list loading; the flag then stays set and the copy is
  // taken by a later refresh, once the list has settled.
  recopy_ = true;
  if (services_.onProfilesChanged) services_.onProfilesChanged();
  refresh();
}

// Of three rows, the first gets edit, move down and delete, the middle one all four actions, and
// the last edit, move up and delete. A single row gets edit alone.
QVariantList ManageProfilesModel::tvActions(int index) const {
  const int count = static_cast<int>(shown_.size());
  if (index < 0 || index >= count) return {};
  const AppLocalizations& l10n = AppLocalizations::instance();
  auto action = [](TvAction id, const char* name, const QString& label, char32_t glyph,
                   bool danger) {
    return QVariantMap{{"action", static_cast<int>(id)},
                       {"name", QString::fromLatin1(name)},
                       {"label", label},
                       {"glyph", lucide::glyph(glyph)},
                       {"danger", danger}};
  };
  QVariantList actions{action(TvAction::edit, "edit", l10n.editProfile(), lucide::pencil, false)};
  if (index > 0) {
    actions.append(action(TvAction::moveUp, "moveUp", l10n.moveUp(), lucide::chevronUp, false));
  }
  if (index < count - 1) {
    actions.append(
        action(TvAction::moveDown, "moveDown", l10n.moveDown(), lucide::chevronDown, false));
  }
  if (count > 1) {
    actions.append(action(TvAction::remove, "delete", l10n.deleteProfile(), lucide::trash2, true));
  }
  return actions;
}

bool ManageProfilesModel::runTvAction(int index, TvAction action) {
  switch (action) {
    case TvAction::edit:
      edit(index);
      break;
    case TvAction::moveUp:
      move(index, index - 1);
      break;
    case TvAction::moveDown:
      move(index, index + 1);
      break;
    case TvAction::remove:
      // Deletes nothing: true tells the caller that this row may be deleted, and the deletion
      // itself is started by remove. The other actions are carried out at once and return false.
      return index >= 0 && index < static_cast<int>(shown_.size()) && shown_.size() > 1;
  }
  return false;
}

QString ManageProfilesModel::deleteQuestion(int index) const {
  if (index < 0 || index >= static_cast<int>(shown_.size())) return {};
  return AppLocalizations::instance().deleteProfileConfirm(
      QString::fromStdString(shown_[static_cast<size_t>(index)].name));
}

void ManageProfilesModel::remove(int index) {
  // Repeats the check made in runTvAction, because the list may have shrunk in between; the last
  // remaining profile is refused.
  if (index < 0 || index >= static_cast<int>(shown_.size()) || shown_.size() < 2) return;
  detach(deleteProfile(shown_[static_cast<size_t>(index)]), "profiles");
}

QCoro::Task<void> ManageProfilesModel::deleteProfile(Profile profile) {
  std::weak_ptr<bool> alive = alive_;
  state::ProviderContainer* container = services_.container;
  std::shared_ptr<BackendClient> client = container->read(backendClientProvider);
  // Held as a local, like the client, so the block below needs no member. The recorder is
  // therefore still told if the model goes away during the delete request.
  std::shared_ptr<RecordingBridge> recorder = services_.recorder;
  bool failed = !client;
  try {
    if (client) {
      auto deleting = client->del("/profiles/" + profile.id);
      co_await deleting;
      // Comes after the delete has succeeded: when that request throws, the recorder is left
      // alone.
      if (recorder) {
        auto suspending = recorder->suspend(std::nullopt, profile.id);
        co_await suspending;
      }
    }
  } catch (const std::exception& e) {
    failed = true;
    qCWarning(lcProfiles).noquote() << "[profiles] delete failed:" << e.what();
  }
  if (alive.expired()) co_return;
  if (failed) {
    if (services_.showSnackBar) {
      services_.showSnackBar(AppLocalizations::instance().failedToDeleteProfile());
    }
    co_return;
  }
  if (ordered_) {
    // Removes the row at once instead of waiting for the reload. Matching by id matters, since a
    // move made during the request may have changed the index.
    std::erase_if(*ordered_, [&](const Profile& p) { return p.id == profile.id; });
  }
  recopy_ = true;
  container->invalidate(profilesProvider);
  if (services_.onProfilesChanged) services_.onProfilesChanged();
  refresh();
}

void ManageProfilesModel::logOut() {
  if (services_.logout) services_.logout();
}

}  // namespace ombrix

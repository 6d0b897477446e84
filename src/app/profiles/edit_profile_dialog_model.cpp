/*
 * Runs the edit form of one profile from its stored values to a single PUT. The picker's choices
 * flow into selectedAvatarId_, and saveNow gathers them with the switches, the age and the typed
 * texts into a ProfileEditForm. saving_ bars a second save, a cancel and age steps while the
 * request is out. A success or a cancel goes through end, which closes the model for good; a
 * failed request leaves it open for another try.
 */
#include "app/profiles/edit_profile_dialog_model.h"

#include "app/kit/snack_bar_host.h"
#include "base/async/async.h"
#include "core/profiles/avatar_values.h"
#include "core/profiles/profile_pin.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

nlohmann::ordered_json profileUpdateBody(const ProfileEditForm& form) {
  nlohmann::ordered_json body;
  body["name"] = form.name;
  body["avatar_url"] = form.avatarId;
  body["is_kids"] = form.isKids;
  body["kids_age"] = form.isKids ? nlohmann::ordered_json(form.kidsAge) : nullptr;
  // Text typed before the PIN switch was turned off can still be in form.pin, so the switch
  // decides and not the text.
  body["pin"] = form.hasPin ? form.pin : std::string();
  return body;
}

EditProfileDialogModel::EditProfileDialogModel(Profile profile, EditProfileDialogServices services,
                                               QObject* parent)
    : QObject(parent),
      profile_(std::move(profile)),
      services_(std::move(services)),
      selectedAvatarId_(
          QString::fromStdString(profile_.avatarUrl.value_or(std::string(kDefaultAvatarId)))),
      hasPin_(profile_.hasPin),
      isKids_(profile_.isKids),
      kidsAge_(profile_.kidsAge.value_or(kDefaultKidsAge)) {
  if (!services_.showMessage) services_.showMessage = [](const QString& m) { showSnackBar(m); };
  picker_.setSelected(selectedAvatarId_);
  // The picker does not change its own selection on a choice, so the value is handed back here.
  // setSelected does not emit picked, so this cannot loop.
  connect(&picker_, &AvatarPickerModel::picked, this, [this](const QString& value) {
    selectedAvatarId_ = value;
    picker_.setSelected(value);
    emit changed();
  });
}

EditProfileDialogModel::~EditProfileDialogModel() { *alive_ = false; }

void EditProfileDialogModel::setHasPin(bool on) {
  if (on == hasPin_) return;
  hasPin_ = on;
  if (!on) emit pinCleared();
  emit changed();
}

void EditProfileDialogModel::setIsKids(bool on) {
  if (on == isKids_) return;
  isKids_ = on;
  emit changed();
}

QString EditProfileDialogModel::ageLabel() const {
  return AppLocalizations::instance().ageYears(kidsAge_);
}

void EditProfileDialogModel::decreaseAge() {
  if (!canDecreaseAge() || saving_) return;
  --kidsAge_;
  emit changed();
}

void EditProfileDialogModel::increaseAge() {
  if (!canIncreaseAge() || saving_) return;
  ++kidsAge_;
  emit changed();
}

void EditProfileDialogModel::save(const QString& name, const QString& pin) {
  detach(saveNow(name, pin), "profile-edit");
}

QCoro::Task<void> EditProfileDialogModel::saveNow(QString name, QString pin) {
  if (saving_ || closed()) co_return;
  // Must run before selectedAvatarId_ is read below: a newly typed address arrives there through
  // the picked signal while validate is still running.
  if (!picker_.validate()) co_return;
  ProfileEditForm form;
  form.name = name.trimmed().toStdString();
  if (form.name.empty()) co_return;
  form.pin = trimmedPin(pin.toStdString());
  form.hasPin = hasPin_;
  if (hasPin_ && !isValidProfilePin(form.pin)) {
    services_.showMessage(AppLocalizations::instance().profilePinInvalid());
    co_return;
  }
  form.avatarId = selectedAvatarId_.toStdString();
  form.isKids = isKids_;
  form.kidsAge = kidsAge_;
  saving_ = true;
  emit changed();
  std::weak_ptr<bool> alive = alive_;
  bool ok = true;
  try {
    nlohmann::json body = profileUpdateBody(form);
    auto putting = services_.backend->put("/profiles/" + profile_.id, std::move(body));
    co_await putting;
  } catch (const std::exception&) {
    ok = false;
  }
  // The model may have been destroyed during the request, so expiry is tested first; closed()
  // already reads a member.
  if (alive.expired() || closed()) co_return;
  saving_ = false;
  emit changed();
  if (ok) {
    end(true);
  } else {
    services_.showMessage(AppLocalizations::instance().failedToUpdateProfile());
  }
}

void EditProfileDialogModel::cancel() {
  if (saving_) return;
  end(std::nullopt);
}

void EditProfileDialogModel::end(std::optional<bool> answer) {
  if (closed()) return;
  // result_ is an optional around an optional: a cancel stores an empty inner value, yet the outer
  // one is set and closed() turns true. It is set before the signals, so a listener that calls
  // back into end is turned away.
  result_ = answer;
  answer_ = answer;
  emit changed();
  emit finished();
}

}  // namespace ombrix

// The profile avatars, the avatar picker and the profile dialogs.
#include "profile_shots.h"

#include <deque>

#include "app/profiles/avatar_picker_model.h"
#include "app/profiles/edit_profile_dialog_model.h"
#include "app/profiles/profile_pin_dialog_model.h"
#include "backend/routes.h"
#include "base/async/clock.h"
#include "core/profiles/avatar_values.h"
#include "runtime/images/image_cache_manager.h"
#include "runtime/platform/atomic_file.h"

namespace ombrix {

// A deque keeps references to its elements valid when more are added at the end, so clocks handed
// out earlier survive later calls. A vector could move them when it grows.
FakeClock& shotClock(const DateTime& start) {
  static auto* clocks = new std::deque<FakeClock>;  // never destroyed: see the header
  return clocks->emplace_back(start);
}

// The base address has to be set before any URL is built, because a cached avatar is filed under
// its full URL. Views asking later with the same base then find these files.
void warmAvatarCache() {
  // Nothing leaves the machine: the service's address names no host.
  setDiceBearBaseUrl("https://avatars.invalid");
  ImageCacheManager& cache = ImageCacheManager::instance();
  for (const std::string& value : avatarPresets()) {
    // Presets that don't parse as DiceBear values have no URL to file an image under and are
    // skipped.
    if (const auto dice = parseDiceBear(value)) {
      writeFileAtomically(cache.fileFor(diceBearUrl(dice->style, dice->seed)),
                          standin::generatedAvatarSvg(dice->style, dice->seed));
    }
  }
}

// Takes ten pictures, five states at two sizes, all from the same models and one QML file.
bool shootProfileViews(const ShootFile& shoot) {
  Profile kid;
  kid.id = "5d1c7f7e-2a51-4a8e-9c39-7b3f1e0b6a10";
  kid.name = "Mia";
  kid.avatarUrl = "ombrix:pirate";
  kid.isKids = true;
  kid.kidsAge = 8;
  kid.hasPin = true;
  ProfilePinDialogModel pin(kid, {});
  ProfilePinDialogModel error(kid, {});
  // Submitting two digits puts this model into its error state. It is separate from `pin`, so the
  // plain PIN picture shows no error.
  error.submit("12");
  ProfilePinDialogModel reset(kid, {});
  reset.forgotPin();
  // Sam is a copy of Mia with a new name and avatar, so the edit dialog opens with the kids flag,
  // age 8 and a PIN already set.
  Profile sam = kid;
  sam.name = "Sam";
  sam.avatarUrl = "dicebear:notionists:Felix";
  EditProfileDialogModel edit(sam, {});
  AvatarPickerModel picker;
  picker.setSelected("dicebear:lorelei:Mia");

  const QString path = QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/ProfileDialogs.qml");
  bool ok = true;
  struct Shot {
    const char* name;
    const char* popup;
    ProfilePinDialogModel* pinModel;
  };
  // The pin model varies only for the error picture. The reset entry still passes `pin`, because
  // the reset dialog has its own `resetModel` property.
  const Shot shots[] = {{"profile-avatars", nullptr, &pin},
                        {"profile-pin", "pin", &pin},
                        {"profile-pin-error", "pin", &error},
                        {"profile-pin-reset", "reset", &pin},
                        {"profile-edit", "edit", &pin}};
  for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{500, 900}}) {
    for (const Shot& shot : shots) {
      // All four models are passed every time, and the popup name decides which dialog is seen
      // over the avatars.
      const QVariantMap properties{{"pinModel", QVariant::fromValue(shot.pinModel)},
                                   {"resetModel", QVariant::fromValue(&reset)},
                                   {"editModel", QVariant::fromValue(&edit)},
                                   {"pickerModel", QVariant::fromValue(&picker)}};
      ok &= shoot(path, properties, width, height,
                  QString("%1-%2x%3").arg(shot.name).arg(width).arg(height), shot.popup);
    }
  }
  return ok;
}

}  // namespace ombrix

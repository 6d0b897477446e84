// The sign-in pages and the kit's action menu in TV mode.
#include "tv_shots.h"
#include "app/qml_modules.h"

#include "app/auth/login_view_model.h"
#include "app/devices/device_link_view_model.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/state/container.h"

namespace ombrix {

// Takes twelve images: two of the device-link page before the TV override is set, then five at
// each TV size. The container must outlive the call, since the sign-in models are built on it.
bool shootTvSignInAndKit(const ShootFile& shoot, state::ProviderContainer& container) {
  const QString deviceLink =
      QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/DeviceLinkShot.qml");
  bool ok = true;
  // The device-link page: six cells on the desktop, half filled.
  for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{500, 900}}) {
    DeviceLinkViewModel code(DeviceLinkServices{}, "");
    // Three of six characters, so the image shows filled and empty cells side by side.
    code.updateCode("ab1");
    ok &= shoot(deviceLink, {{"given", QVariant::fromValue(&code)}}, width, height,
                QString("link-device-cells-%1x%2").arg(width).arg(height), nullptr);
  }
  PlatformUtils::setTVOverride(true);
  for (const auto& [width, height] : {std::pair{1920, 1080}, std::pair{1280, 720}}) {
    const QString size = QString("%1x%2").arg(width).arg(height);
    // This page is addressed through its QML module, unlike the others, which are loaded from the
    // source tree. It gets no properties.
    ok &= shoot(
        ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Devices"), QStringLiteral("TvLoginScreen.qml"))
            .toString(),
        {}, width, height, "tv-login-" + size, nullptr);
    // One model serves both keyboard shots, so anything the first leaves in it carries over to the
    // second. The last argument of each shot names the keyboard to open.
    LoginViewModel model(container, LoginScreenServices{}, false);
    ok &= shoot(QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/TvSignInShot.qml"),
                {{"model", QVariant::fromValue(&model)}}, width, height,
                "tv-login-keyboard-" + size, "emailKeyboard");
    ok &= shoot(QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/TvSignInShot.qml"),
                {{"model", QVariant::fromValue(&model)}}, width, height,
                "tv-login-password-keyboard-" + size, "passwordKeyboard");
    ok &= shoot(QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/KitGallery.qml"), {}, width,
                height, "tv-action-menu-" + size, "menu");
    // The full six-character code goes in through the constructor here, so no updateCode call is
    // needed.
    DeviceLinkViewModel code(DeviceLinkServices{}, "ab12cd");
    ok &= shoot(deviceLink, {{"given", QVariant::fromValue(&code)}}, width, height,
                "tv-link-device-" + size, nullptr);
  }
  PlatformUtils::setTVOverride(std::nullopt);
  return ok;
}

}  // namespace ombrix

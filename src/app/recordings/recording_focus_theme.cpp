/*
 * Gives QML one shared focus theme, whose chip border is 3 wide when focused in TV mode and 1
 * otherwise.
 */
#include "app/recordings/recording_focus_theme.h"

#include <QJSEngine>

#include "runtime/platform/platform_utils.h"

namespace ombrix {

RecordingFocusTheme* RecordingFocusTheme::create(QQmlEngine*, QJSEngine*) {
  static auto* theme = new RecordingFocusTheme();
  // Keeps a QML engine from deleting the shared static object.
  QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
  return theme;
}

int RecordingFocusTheme::recordingChipFocusSide(bool focused) {
  return PlatformUtils::isTVCached() && focused ? kFocusWidth : 1;
}

}  // namespace ombrix

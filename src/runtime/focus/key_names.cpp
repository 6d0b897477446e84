/*
 * Translates Qt key codes into the logical keys that handlers compare, and those into the names
 * that views see. The two steps are separate, so C++ code can work with the enum and skip the
 * strings. Codes without a case become `other`, whose name is empty.
 */
#include "runtime/focus/key_names.h"

#include <Qt>

#include "runtime/platform/platform_utils.h"

namespace ombrix {

LogicalKey logicalKey(int qtKey, bool tv) {
  switch (qtKey) {
    case Qt::Key_Up:
      return LogicalKey::arrowUp;
    case Qt::Key_Down:
      return LogicalKey::arrowDown;
    case Qt::Key_Left:
      return LogicalKey::arrowLeft;
    case Qt::Key_Right:
      return LogicalKey::arrowRight;
    case Qt::Key_Return:
      return LogicalKey::enter;
    // Kept apart from Return in the enum, although `logicalKeyName` gives both the same name.
    case Qt::Key_Enter:
      return LogicalKey::numpadEnter;
    case Qt::Key_Select:
      return LogicalKey::select;
    case Qt::Key_Space:
      return LogicalKey::space;
    case Qt::Key_Escape:
      return LogicalKey::escape;
    case Qt::Key_Back:
      return LogicalKey::goBack;
    case Qt::Key_Backspace:
      return LogicalKey::backspace;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab. Both give `tab`, so a caller that needs the direction must
    // look at the event itself.
    case Qt::Key_Backtab:
      return LogicalKey::tab;
    case Qt::Key_Menu:
      return LogicalKey::contextMenu;
    case Qt::Key_F10:
      return LogicalKey::f10;
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaPause:
    case Qt::Key_MediaTogglePlayPause:
      return LogicalKey::mediaPlayPause;
    case Qt::Key_ChannelUp:
      return LogicalKey::channelUp;
    case Qt::Key_ChannelDown:
      return LogicalKey::channelDown;
    case Qt::Key_PageUp:
      // Outside TV mode the page keys are `other`, so they are not taken for channel keys.
      return tv ? LogicalKey::channelUp : LogicalKey::other;
    case Qt::Key_PageDown:
      return tv ? LogicalKey::channelDown : LogicalKey::other;
    default:
      return LogicalKey::other;
  }
}

LogicalKey logicalKey(int qtKey) { return logicalKey(qtKey, PlatformUtils::isTVCached()); }

// The names are string literals, so the views stay valid for the whole run and end in a null
// character; `FocusToolkit::logicalKey` relies on that when it passes on `data()` alone.
std::string_view logicalKeyName(LogicalKey key) {
  switch (key) {
    case LogicalKey::other:
      return {};
    case LogicalKey::arrowUp:
      return "ArrowUp";
    case LogicalKey::arrowDown:
      return "ArrowDown";
    case LogicalKey::arrowLeft:
      return "ArrowLeft";
    case LogicalKey::arrowRight:
      return "ArrowRight";
    case LogicalKey::enter:
    case LogicalKey::numpadEnter:
      return "Enter";
    case LogicalKey::select:
      return "Select";
    case LogicalKey::space:
      return "Space";
    case LogicalKey::escape:
      return "Escape";
    case LogicalKey::goBack:
      return "GoBack";
    case LogicalKey::backspace:
      return "Backspace";
    case LogicalKey::tab:
      return "Tab";
    case LogicalKey::contextMenu:
      return "ContextMenu";
    case LogicalKey::f10:
      return "F10";
    case LogicalKey::mediaPlayPause:
      return "MediaPlayPause";
    case LogicalKey::channelUp:
      return "ChannelUp";
    case LogicalKey::channelDown:
      return "ChannelDown";
  }
  // Reached only by a value outside the enumerators. Without a `default`, compilers can warn when
  // a new key has no case here.
  return {};
}

}  // namespace ombrix

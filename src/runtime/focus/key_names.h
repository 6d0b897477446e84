#pragma once

#include <string_view>

namespace ombrix {

// The logical keys the focus toolkit and the views react to, whatever
// keyboard or remote control sends them.
enum class LogicalKey {
  other,
  arrowUp,
  arrowDown,
  arrowLeft,
  arrowRight,
  enter,        // Return
  numpadEnter,  // the keypad's Enter
  select,       // a remote's OK / select key
  space,
  escape,
  goBack,  // a remote's back key
  backspace,
  tab,
  contextMenu,
  f10,
  mediaPlayPause,
  channelUp,
  channelDown,
};

// The one table from Qt key codes to logical keys. Return gives "Enter",
// the keypad's Enter "numpad Enter", Qt::Key_Select "Select"; Escape
// "Escape" and Qt::Key_Back "GoBack"; Menu "ContextMenu"; the media play,
// pause and play/pause keys "MediaPlayPause"; Channel Up/Down
// "ChannelUp"/"ChannelDown", and in TV mode (`tv`) Page Up/Down too.
// Every key handler reads keys through it.
LogicalKey logicalKey(int qtKey, bool tv);
// The same with the TV flag of the platform.
LogicalKey logicalKey(int qtKey);

// The key's name as the views spell it ("Enter", "GoBack", "ArrowLeft", …;
// empty for `other`).
std::string_view logicalKeyName(LogicalKey key);

// Whether the key activates a focused item ("Enter", numpad Enter, "Select").
constexpr bool isSelectKey(LogicalKey key) {
  return key == LogicalKey::enter || key == LogicalKey::numpadEnter || key == LogicalKey::select;
}
// Whether the key goes back ("Escape", "GoBack").
constexpr bool isBackKey(LogicalKey key) {
  return key == LogicalKey::escape || key == LogicalKey::goBack;
}

}  // namespace ombrix

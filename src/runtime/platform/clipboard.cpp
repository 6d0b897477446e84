/*
 * Passes text straight to and from Qt's own clipboard, and system() builds one shared, stateless
 * instance on first use and returns it ever after.
 */
#include "runtime/platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace ombrix {

void SystemClipboard::setText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

QString SystemClipboard::text() const { return QGuiApplication::clipboard()->text(); }

Clipboard& Clipboard::system() {
  static SystemClipboard instance;
  return instance;
}

}  // namespace ombrix

#pragma once

#include <QString>

namespace ombrix {

// Qt's own translations (the texts Qt draws: its dialogs, key names) for a
// catalogue's locale ("de", "pt_BR"), installed in place of the previous
// ones; English, or a language Qt has no translation for, installs none.
// Whether a translation is installed now.
//
// Thread affinity: the UI thread, once the application object exists.
bool installQtTranslations(const QString& localeName);

}  // namespace ombrix

#pragma once

#include <QString>
#include <QUrl>

class QQmlEngine;

namespace ombrix {

// Registers the C++ types of every QML module of the application (those of
// the runtime and domain layers and one per feature of the app layer) with
// the QML type system. Idempotent; UI thread; before any engine loads QML.
void registerQmlModules();

// Lets `engine` import the modules' QML files, which the resources hold under
// "qrc:/qt/qml". Idempotent.
void addQmlImportPath(QQmlEngine& engine);

// What every engine of the application needs: the import path above and the
// network image provider of the image cache. Idempotent; UI thread.
void prepareQmlEngine(QQmlEngine& engine);

// The address of the QML file `file` of the module `uri` in the resources
// ("Ombrix.Sources", "SourcesScreen.qml").
QUrl moduleQmlUrl(const QString& uri, const QString& file);

}  // namespace ombrix

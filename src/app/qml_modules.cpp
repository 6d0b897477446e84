/*
 * Makes the app's QML modules known to the QML engine and builds the URLs of the files in them.
 * Registration is process-wide and takes no engine, while the import path and the network images
 * are set up for each engine passed in. Both the import path and the URLs rest on the same
 * resource root, qrc:/qt/qml, so they have to change together.
 */
#include "app/qml_modules.h"

#include <QQmlEngine>
#include <QString>
#include <QUrl>

#include "runtime/images/network_image_provider.h"

// Generated with each QML module.
void qml_register_types_Ombrix_Runtime();
void qml_register_types_Ombrix_Domain();
void qml_register_types_Ombrix_Kit();
void qml_register_types_Ombrix_App();
void qml_register_types_Ombrix_Auth();
void qml_register_types_Ombrix_Devices();
void qml_register_types_Ombrix_Profiles();
void qml_register_types_Ombrix_Sources();
void qml_register_types_Ombrix_Settings();
void qml_register_types_Ombrix_Services();
void qml_register_types_Ombrix_Update();
void qml_register_types_Ombrix_Sync();
void qml_register_types_Ombrix_Shell();
void qml_register_types_Ombrix_Home();
void qml_register_types_Ombrix_Player();
void qml_register_types_Ombrix_Lists();
void qml_register_types_Ombrix_Collections();
void qml_register_types_Ombrix_Details();
void qml_register_types_Ombrix_Live();
void qml_register_types_Ombrix_Catalogue();
void qml_register_types_Ombrix_Stats();
void qml_register_types_Ombrix_Downloads();
void qml_register_types_Ombrix_Stremio();
void qml_register_types_Ombrix_Tracking();
void qml_register_types_Ombrix_Recordings();
void qml_register_types_Ombrix_SmartSearch();
void qml_register_types_Ombrix_Search();
void qml_register_types_Ombrix_Main();

namespace ombrix {

// Calls each function declared above once, in the same order. A new module needs both a
// declaration outside the namespace and a call here; the direct call also keeps its registration
// from being left out when the module is linked statically.
void registerQmlModules() {
  qml_register_types_Ombrix_Runtime();
  qml_register_types_Ombrix_Domain();
  qml_register_types_Ombrix_Kit();
  qml_register_types_Ombrix_App();
  qml_register_types_Ombrix_Auth();
  qml_register_types_Ombrix_Devices();
  qml_register_types_Ombrix_Profiles();
  qml_register_types_Ombrix_Sources();
  qml_register_types_Ombrix_Settings();
  qml_register_types_Ombrix_Services();
  qml_register_types_Ombrix_Update();
  qml_register_types_Ombrix_Sync();
  qml_register_types_Ombrix_Shell();
  qml_register_types_Ombrix_Home();
  qml_register_types_Ombrix_Player();
  qml_register_types_Ombrix_Lists();
  qml_register_types_Ombrix_Collections();
  qml_register_types_Ombrix_Details();
  qml_register_types_Ombrix_Live();
  qml_register_types_Ombrix_Catalogue();
  qml_register_types_Ombrix_Stats();
  qml_register_types_Ombrix_Downloads();
  qml_register_types_Ombrix_Stremio();
  qml_register_types_Ombrix_Tracking();
  qml_register_types_Ombrix_Recordings();
  qml_register_types_Ombrix_SmartSearch();
  qml_register_types_Ombrix_Search();
  qml_register_types_Ombrix_Main();
}

void addQmlImportPath(QQmlEngine& engine) {
  const QString path = QStringLiteral("qrc:/qt/qml");
  // The check makes repeated calls for one engine harmless, without a second entry in the list.
  if (!engine.importPathList().contains(path)) engine.addImportPath(path);
}

void prepareQmlEngine(QQmlEngine& engine) {
  addQmlImportPath(engine);
  installNetworkImages(engine);
}

// Dots in the module's name become folders: "Ombrix.App" with "Page.qml" gives
// qrc:/qt/qml/Ombrix/App/Page.qml. The name is copied first because replace works in place; the
// file is appended as given, so it must include its extension.
QUrl moduleQmlUrl(const QString& uri, const QString& file) {
  return QUrl(QStringLiteral("qrc:/qt/qml/") +
              QString(uri).replace(QLatin1Char('.'), QLatin1Char('/')) + QLatin1Char('/') + file);
}

}  // namespace ombrix

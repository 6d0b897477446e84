#include "app/qml_modules.h"

// Generated with each layer's QML module.
void qml_register_types_Ombrix_Runtime();
void qml_register_types_Ombrix_Domain();
void qml_register_types_Ombrix_Core();

namespace ombrix {

void registerQmlModules() {
  qml_register_types_Ombrix_Runtime();
  qml_register_types_Ombrix_Domain();
  qml_register_types_Ombrix_Core();
}

}  // namespace ombrix

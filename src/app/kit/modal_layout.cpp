/*
 * Computes the size limits that QML dialogs and sheets ask for from the window's size and the
 * constants in the header.
 */
#include "app/kit/modal_layout.h"

#include <algorithm>

#include <QJSEngine>

namespace ombrix {

ModalLayout* ModalLayout::create(QQmlEngine*, QJSEngine*) { return new ModalLayout(); }

// The outer max keeps a tiny window from giving a negative width: 40 wide gives 40 - 48 = -8, so
// 0.
qreal ModalLayout::dialogWidth(qreal available, qreal inset, qreal maxWidth) {
  return std::max<qreal>(0, std::min(available - 2 * inset, maxWidth));
}

qreal ModalLayout::sheetMaxHeight(qreal available, bool scrollControlled) {
  return scrollControlled ? available : available * kSheetHeightFactor;
}

qreal ModalLayout::sheetMaxWidth(qreal given) { return given > 0 ? given : kSheetMaxWidth; }

bool ModalLayout::kitSheet(bool requested, bool kitScopeWithoutTv) {
  return requested && kitScopeWithoutTv;
}

}  // namespace ombrix

#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

class QQmlEngine;
class QJSEngine;

namespace ombrix {

// The size rules of the kit's modal surfaces (QML: `ModalLayout`): alert
// dialogs, bottom sheets and the action menu.
//
// Thread affinity: the UI thread.
class ModalLayout : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(qreal dialogInset READ dialogInset CONSTANT)
  Q_PROPERTY(qreal dialogMaxWidth READ dialogMaxWidth CONSTANT)
  Q_PROPERTY(qreal dialogPadding READ dialogPadding CONSTANT)
  Q_PROPERTY(qreal sheetRadius READ sheetRadius CONSTANT)
  Q_PROPERTY(qreal menuMaxWidth READ menuMaxWidth CONSTANT)
  Q_PROPERTY(int menuEnterMs READ menuEnterMs CONSTANT)
  Q_PROPERTY(int menuExitMs READ menuExitMs CONSTANT)
  Q_PROPERTY(int tvMenuFadeMs READ tvMenuFadeMs CONSTANT)
  Q_PROPERTY(qreal frostedOpacity READ frostedOpacity CONSTANT)

 public:
  static constexpr qreal kDialogInset = 24;
  static constexpr qreal kDialogMaxWidth = 440;
  static constexpr qreal kSheetMaxWidth = 640;
  static constexpr qreal kSheetHeightFactor = 0.5625;  // 9/16
  static constexpr qreal kMenuMaxWidth = 520;

  using QObject::QObject;
  static ModalLayout* create(QQmlEngine*, QJSEngine*);

  qreal dialogInset() const { return kDialogInset; }
  qreal dialogMaxWidth() const { return kDialogMaxWidth; }
  qreal dialogPadding() const { return 24; }
  qreal sheetRadius() const { return 24; }
  qreal menuMaxWidth() const { return kMenuMaxWidth; }
  int menuEnterMs() const { return 240; }
  int menuExitMs() const { return 180; }
  // The TV form of the action menu (a centred dialog) and its barrier fade
  // in and out over this.
  int tvMenuFadeMs() const { return 120; }
  // The sheet colour's opacity over the frosted backdrop.
  qreal frostedOpacity() const { return 0.55; }

  // An alert dialog's width in a window `available` wide: the window less
  // the insets at both sides, at most `maxWidth` (440 unless given).
  Q_INVOKABLE static qreal dialogWidth(qreal available, qreal inset = kDialogInset,
                                       qreal maxWidth = kDialogMaxWidth);
  // A bottom sheet's largest height in a window `available` high: 9/16 of
  // it, or all of it for a scroll-controlled sheet.
  Q_INVOKABLE static qreal sheetMaxHeight(qreal available, bool scrollControlled);
  // A bottom sheet's largest width: the given limit (0: none given), else 640.
  Q_INVOKABLE static qreal sheetMaxWidth(qreal given = 0);
  // Whether a sheet uses the kit's rendering: only when its caller asks for
  // it and it stands in the kit's scope outside TV mode.
  Q_INVOKABLE static bool kitSheet(bool requested, bool kitScopeWithoutTv);
};

}  // namespace ombrix

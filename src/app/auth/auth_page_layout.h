#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace ombrix {

// Where the parts of the sign-in family's page frame go, for the available
// width and screen height.
struct AuthPageLayoutInput {
  double width = 0;
  double height = 0;
  double keyboardInset = 0;  // the bottom view inset; above 0: on-screen keyboard open
  bool mosaic = false;       // the screen allows the poster mosaic
};

struct AuthPageLayout {
  static constexpr double kSideMosaicMinWidth = 880;
  static constexpr double kTopStripMinHeight = 680;
  static constexpr double kTopStripHeight = 226;

  bool sideMosaic = false;     // a panel of sideMosaicWidth × full height at the start side
  double sideMosaicWidth = 0;  // 0.47 × width
  bool topStrip = false;       // a strip of kTopStripHeight across the content area's top
  double insetLeft = 24;       // the form's safe area inside the scroll view
  double insetRight = 24;
  double insetTop = 24;
  double insetBottom = 24;
  bool alignTop = false;  // the form hangs from the top instead of being centred

  bool operator==(const AuthPageLayout&) const = default;
};

// Side panel from 880 wide; otherwise a top strip when the screen is at
// least 680 high and the keyboard is closed; with the strip the form starts
// 15 % of the height down (82..122).
AuthPageLayout authPageLayout(const AuthPageLayoutInput& in);

// The same for QML: the page binds its size and the keyboard inset and
// places its parts by the outputs.
class AuthPageLayoutModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double width READ width WRITE setWidth NOTIFY inputChanged)
  Q_PROPERTY(double height READ height WRITE setHeight NOTIFY inputChanged)
  Q_PROPERTY(double keyboardInset READ keyboardInset WRITE setKeyboardInset NOTIFY inputChanged)
  Q_PROPERTY(bool mosaic READ mosaic WRITE setMosaic NOTIFY inputChanged)
  Q_PROPERTY(bool sideMosaic READ sideMosaic NOTIFY layoutChanged)
  Q_PROPERTY(double sideMosaicWidth READ sideMosaicWidth NOTIFY layoutChanged)
  Q_PROPERTY(bool topStrip READ topStrip NOTIFY layoutChanged)
  Q_PROPERTY(double topStripHeight READ topStripHeight CONSTANT)
  Q_PROPERTY(double insetLeft READ insetLeft NOTIFY layoutChanged)
  Q_PROPERTY(double insetRight READ insetRight NOTIFY layoutChanged)
  Q_PROPERTY(double insetTop READ insetTop NOTIFY layoutChanged)
  Q_PROPERTY(double insetBottom READ insetBottom NOTIFY layoutChanged)
  Q_PROPERTY(bool alignTop READ alignTop NOTIFY layoutChanged)

 public:
  explicit AuthPageLayoutModel(QObject* parent = nullptr) : QObject(parent) {}

  double width() const { return in_.width; }
  double height() const { return in_.height; }
  double keyboardInset() const { return in_.keyboardInset; }
  bool mosaic() const { return in_.mosaic; }
  void setWidth(double v) { set(in_.width, v); }
  void setHeight(double v) { set(in_.height, v); }
  void setKeyboardInset(double v) { set(in_.keyboardInset, v); }
  void setMosaic(bool v) { set(in_.mosaic, v); }

  bool sideMosaic() const { return out_.sideMosaic; }
  double sideMosaicWidth() const { return out_.sideMosaicWidth; }
  bool topStrip() const { return out_.topStrip; }
  double topStripHeight() const { return AuthPageLayout::kTopStripHeight; }
  double insetLeft() const { return out_.insetLeft; }
  double insetRight() const { return out_.insetRight; }
  double insetTop() const { return out_.insetTop; }
  double insetBottom() const { return out_.insetBottom; }
  bool alignTop() const { return out_.alignTop; }

 signals:
  void inputChanged();
  void layoutChanged();

 private:
  template <typename T>
  void set(T& field, T value) {
    if (field == value) return;
    field = value;
    emit inputChanged();
    const AuthPageLayout next = authPageLayout(in_);
    if (next == out_) return;
    out_ = next;
    emit layoutChanged();
  }

  AuthPageLayoutInput in_;
  AuthPageLayout out_;
};

}  // namespace ombrix

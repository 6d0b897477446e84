#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>

namespace ombrix {

class ThemeProperties;

// The rules of one action row (the rows of action menus): whether it can be
// activated, its colours, its end glyph and its keys. The row's view binds
// the outputs and hands every key press and tap here.
//
//   ActionRowLogic { id: logic; interactive: …; loading: …; onActivated: … }
//   Keys.onPressed: (event) => event.accepted = logic.keyPressed(event.key,
//                                event.modifiers, event.isAutoRepeat)
//
// Thread affinity: the UI thread.
class ActionRowLogic : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // Inputs. `interactive`: the row has a tap action (false: an information row).
  Q_PROPERTY(bool interactive READ interactive WRITE setInteractive NOTIFY changed)
  Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY changed)
  Q_PROPERTY(bool selected READ selected WRITE setSelected NOTIFY changed)
  Q_PROPERTY(bool showCheckWhenSelected READ showCheckWhenSelected WRITE setShowCheckWhenSelected
                 NOTIFY changed)
  Q_PROPERTY(bool showChevron READ showChevron WRITE setShowChevron NOTIFY changed)
  // Whether the row holds the keyboard focus now.
  Q_PROPERTY(bool focused READ focused WRITE setFocused NOTIFY changed)
  // Outputs.
  Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
  Q_PROPERTY(bool focusable READ focusable NOTIFY changed)
  // The glyph at the row's end: the chevron, else the check of a selected
  // picker row, else none (empty).
  Q_PROPERTY(QString endGlyph READ endGlyph NOTIFY changed)
  Q_PROPERTY(bool endGlyphMirrored READ endGlyphMirrored NOTIFY changed)
  Q_PROPERTY(QColor titleColor READ titleColor NOTIFY changed)
  Q_PROPERTY(QColor secondaryColor READ secondaryColor NOTIFY changed)
  Q_PROPERTY(QColor leadingColor READ leadingColor NOTIFY changed)

 public:
  // The dimmed title of an information row keeps this share of its alpha.
  static constexpr double kInertAlpha = 0.42;

  explicit ActionRowLogic(QObject* parent = nullptr);
  ActionRowLogic(const ThemeProperties& theme, QObject* parent = nullptr);

  bool interactive() const { return interactive_; }
  void setInteractive(bool v) { set(interactive_, v); }
  bool loading() const { return loading_; }
  void setLoading(bool v) { set(loading_, v); }
  bool selected() const { return selected_; }
  void setSelected(bool v) { set(selected_, v); }
  bool showCheckWhenSelected() const { return showCheck_; }
  void setShowCheckWhenSelected(bool v) { set(showCheck_, v); }
  bool showChevron() const { return showChevron_; }
  void setShowChevron(bool v) { set(showChevron_, v); }
  bool focused() const { return focused_; }
  void setFocused(bool v) { set(focused_, v); }

  bool enabled() const { return interactive_ && !loading_; }
  // An information row takes no focus on the desktop (TV mode would let it).
  bool focusable() const;
  QString endGlyph() const;
  bool endGlyphMirrored() const { return showChevron_; }
  QColor titleColor() const;
  QColor secondaryColor() const;
  QColor leadingColor() const;

  // A key press on the focused row. Select, Enter, the keypad's Enter and
  // Space without modifiers activate it when first pressed; their repeats
  // while held do nothing. Returns whether the key was the row's.
  Q_INVOKABLE bool keyPressed(int key, int modifiers, bool autoRepeat);
  // A tap, or a key: runs the row's action unless it is inert or loading
  // (after the menu's haptic cue).
  Q_INVOKABLE void activate();

 signals:
  void changed();
  void activated();

 private:
  void set(bool& field, bool value);

  const ThemeProperties& theme_;
  bool interactive_ = true;
  bool loading_ = false;
  bool selected_ = false;
  bool showCheck_ = false;
  bool showChevron_ = false;
  bool focused_ = false;
};

// The texts and sizes of an action menu's header.
class ActionHeaderLogic : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // Inputs. `rating`: 0 or less (or not a number) when there is none.
  Q_PROPERTY(qreal rating READ rating WRITE setRating NOTIFY changed)
  Q_PROPERTY(bool wideImage READ wideImage WRITE setWideImage NOTIFY changed)
  Q_PROPERTY(qreal devicePixelRatio READ devicePixelRatio WRITE setDevicePixelRatio NOTIFY changed)
  // Outputs: "★ 7.0" (empty without a rating), the thumbnail's size, the
  // size its picture is decoded at and the placeholder glyph.
  Q_PROPERTY(QString ratingText READ ratingText NOTIFY changed)
  Q_PROPERTY(qreal thumbnailWidth READ thumbnailWidth NOTIFY changed)
  Q_PROPERTY(qreal thumbnailHeight READ thumbnailHeight NOTIFY changed)
  Q_PROPERTY(int decodeWidth READ decodeWidth NOTIFY changed)
  Q_PROPERTY(int decodeHeight READ decodeHeight NOTIFY changed)
  Q_PROPERTY(QString placeholderGlyph READ placeholderGlyph NOTIFY changed)

 public:
  using QObject::QObject;

  qreal rating() const { return rating_; }
  void setRating(qreal v);
  bool wideImage() const { return wide_; }
  void setWideImage(bool v);
  qreal devicePixelRatio() const { return dpr_; }
  void setDevicePixelRatio(qreal v);

  QString ratingText() const;
  qreal thumbnailWidth() const { return wide_ ? 64 : 48; }
  qreal thumbnailHeight() const { return wide_ ? 48 : 68; }
  int decodeWidth() const { return imageDecodeWidth(thumbnailWidth(), dpr_); }
  // Posters only; 0 leaves a wide logo's height to its aspect.
  int decodeHeight() const;
  QString placeholderGlyph() const;

  // The pixel width to decode a picture shown `width` wide at: width times
  // the pixel ratio, rounded, within 1..maxSourceWidth.
  static int imageDecodeWidth(qreal width, qreal devicePixelRatio, int maxSourceWidth = 500);
  // "★ " and the rating with one decimal in the locale's number format;
  // empty for none.
  static QString ratingLabel(double rating, const QString& localeName);

 signals:
  void changed();

 private:
  qreal rating_ = 0;
  bool wide_ = false;
  qreal dpr_ = 1;
};

}  // namespace ombrix

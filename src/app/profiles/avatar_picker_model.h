#pragma once

#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>

namespace ombrix {

// The avatar chooser of the profile forms: the 61 presets and the field for
// the address of any web image. The form that owns it keeps the selected
// value (`selected`); the picker reports every new choice with `picked`.
// The owner calls `validate` before it saves (it commits a typed address)
// and `focusAvatarList` to move the focus into the grid from above.
//
// Thread affinity: the UI thread.
class AvatarPickerModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString selected READ selected WRITE setSelected NOTIFY selectedChanged)
  Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY changed)
  Q_PROPERTY(QStringList presets READ presets CONSTANT)
  // The address field's text, as typed (the view writes it on each edit).
  Q_PROPERTY(QString customUrlText READ customUrlText WRITE setCustomUrlText NOTIFY changed)
  Q_PROPERTY(QString customUrlError READ customUrlError NOTIFY changed)
  Q_PROPERTY(bool showCustomUrl READ showCustomUrl NOTIFY changed)
  // Whether a grid is shown for this picker (the view sets it).
  Q_PROPERTY(bool gridAttached READ gridAttached WRITE setGridAttached NOTIFY changed)
  Q_PROPERTY(int lastFocusedIndex READ lastFocusedIndex WRITE setLastFocusedIndex NOTIFY changed)

 public:
  static constexpr int kCellSize = 56;
  static constexpr int kCellGap = 12;

  explicit AvatarPickerModel(QObject* parent = nullptr);

  QString selected() const { return selected_; }
  void setSelected(const QString& value);
  bool compact() const { return compact_; }
  // Starts collapsed behind its button when compact and the selection is not
  // an address; the field starts with the selection when it is one.
  void setCompact(bool compact);
  QStringList presets() const;
  QString customUrlText() const { return customUrlText_; }
  void setCustomUrlText(const QString& text);
  QString customUrlError() const { return customUrlError_; }
  bool showCustomUrl() const { return showCustomUrl_; }
  bool gridAttached() const { return gridAttached_; }
  void setGridAttached(bool attached);
  int lastFocusedIndex() const { return lastFocusedIndex_; }
  void setLastFocusedIndex(int index);

  // Columns of a grid `width` wide with `gutter` kept for a scroll bar:
  // floor((width − gutter + 12) / 68), within 1 to 61.
  Q_INVOKABLE static int columnsFor(qreal width, qreal gutter);
  // The scroll offset that shows cell `index`'s row in a view `height`
  // high at `offset`, within 0 to `maxOffset`.
  Q_INVOKABLE static qreal scrollOffsetFor(int index, int columns, qreal offset, qreal height,
                                           qreal maxOffset);
  // Where an arrow key (Qt::Key_Left … Key_Down) moves the focus from cell
  // `index`: the next or previous cell (right is next, left in
  // right-to-left text), or a row down or up. Left and right stay on the
  // cell at either end (handled, no move: `index`); down and up past the
  // grid are not handled (-1), so the focus may leave it. Other keys, and
  // the repeats of a held key (`autoRepeat`), are not handled either (-1).
  Q_INVOKABLE static int arrowTarget(int index, int key, int columns, bool rightToLeft,
                                     bool autoRepeat = false);
  // The index of `value` among the presets, or -1.
  Q_INVOKABLE static int presetIndex(const QString& value);
  // The cell the focus enters the grid at: the cell focused last, else the
  // selected preset, else the first.
  Q_INVOKABLE int preferredIndex() const;

  // A preset chosen: the address field is emptied (error and the committed
  // address forgotten) and `picked` reports it, also when already selected.
  Q_INVOKABLE void selectPreset(const QString& value);
  // Shows the address field (the "Custom image URL" button).
  Q_INVOKABLE void revealCustomUrl();
  // Commits the address field: empty passes (the selection stays); an
  // address that is not http(s) with a host shows "Enter a valid http(s)
  // image URL" and fails; a new valid address is reported with `picked`.
  Q_INVOKABLE bool validate();
  // Asks the grid to take the focus at the preferred cell; false when no
  // grid is shown.
  Q_INVOKABLE bool focusAvatarList();

 signals:
  void selectedChanged();
  void changed();
  // A new choice, for the owner of the selection.
  void picked(const QString& value);
  // The grid is asked to focus cell `index` (scrolled into view).
  void focusRequested(int index);

 private:
  QString selected_;
  bool compact_ = false;
  QString customUrlText_;
  QString customUrlError_;
  bool showCustomUrl_ = true;
  std::optional<QString> committedCustomUrl_;
  bool gridAttached_ = false;
  int lastFocusedIndex_ = -1;
  bool started_ = false;
};

}  // namespace ombrix

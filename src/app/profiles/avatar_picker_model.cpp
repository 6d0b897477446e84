/*
 * Keeps the state of an avatar chooser and does the grid arithmetic for its view. A choice leaves
 * through picked, sent by selectPreset or by a validate that finds a new address; neither writes
 * selected_, so the owner has to hand the value back through setSelected. customUrlText_ holds the
 * text as typed, while committedCustomUrl_ remembers the address the owner already has, so
 * repeated saves do not report it twice. The column, scroll and arrow functions are static and
 * keep no state.
 */
#include "app/profiles/avatar_picker_model.h"

#include <algorithm>
#include <cmath>

#include "core/profiles/avatar_values.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

AvatarPickerModel::AvatarPickerModel(QObject* parent) : QObject(parent) {}

void AvatarPickerModel::setSelected(const QString& value) {
  if (!started_) {
    // The field starts with the selection when that is an address; a later
    // selection from the owner leaves the field as it is.
    started_ = true;
    if (isCustomAvatarUrl(value.toStdString())) {
      customUrlText_ = value;
      committedCustomUrl_ = value;
    }
    showCustomUrl_ = !compact_ || isCustomAvatarUrl(value.toStdString());
  }
  // Handing back a value that is already selected ends here without a signal. The first call has
  // run the block above by then, even for an empty value.
  if (value == selected_) return;
  selected_ = value;
  emit selectedChanged();
  emit changed();
}

void AvatarPickerModel::setCompact(bool compact) {
  if (compact == compact_) return;
  compact_ = compact;
  showCustomUrl_ = !compact_ || isCustomAvatarUrl(selected_.toStdString());
  emit changed();
}

QStringList AvatarPickerModel::presets() const {
  QStringList out;
  for (const auto& value : avatarPresets()) out.push_back(QString::fromStdString(value));
  return out;
}

void AvatarPickerModel::setCustomUrlText(const QString& text) {
  if (text == customUrlText_) return;
  customUrlText_ = text;
  emit changed();
}

void AvatarPickerModel::setGridAttached(bool attached) {
  if (attached == gridAttached_) return;
  gridAttached_ = attached;
  emit changed();
}

void AvatarPickerModel::setLastFocusedIndex(int index) {
  if (index == lastFocusedIndex_) return;
  lastFocusedIndex_ = index;
  emit changed();
}

int AvatarPickerModel::columnsFor(qreal width, qreal gutter) {
  const int presets = static_cast<int>(avatarPresets().size());
  // n cells need only n - 1 gaps, so one gap is added to the width before dividing. Width 400
  // without a gutter gives 412 / 68 = 6.06, so 6 columns, which fill 396.
  const double columns = std::floor((width - gutter + kCellGap) / (kCellSize + kCellGap));
  // Casting NaN or infinity to int is undefined, so this test must stay ahead of the cast.
  if (!std::isfinite(columns)) return 1;
  return std::clamp(static_cast<int>(columns), 1, presets);
}

qreal AvatarPickerModel::scrollOffsetFor(int index, int columns, qreal offset, qreal height,
                                         qreal maxOffset) {
  const int row = index / std::max(columns, 1);
  const qreal top = row * (kCellSize + kCellGap);
  // Scrolls no further than needed. Cell 13 in 6 columns is in row 2 with top 136; at offset 0 and
  // height 150 its bottom edge, 192, is hidden, so the target is 192 - 150 = 42.
  qreal target = offset;
  if (top < offset) {
    target = top;
  } else if (top + kCellSize > offset + height) {
    target = top + kCellSize - height;
  }
  // std::clamp needs an upper bound no lower than the lower one, hence the floor of 0 under a
  // negative maxOffset.
  return std::clamp(target, qreal(0), std::max(maxOffset, qreal(0)));
}

int AvatarPickerModel::arrowTarget(int index, int key, int columns, bool rightToLeft,
                                   bool autoRepeat) {
  if (autoRepeat) return -1;
  const int last = static_cast<int>(avatarPresets().size()) - 1;
  const int next = rightToLeft ? Qt::Key_Left : Qt::Key_Right;
  const int previous = rightToLeft ? Qt::Key_Right : Qt::Key_Left;
  int target = -1;
  if (key == next) {
    target = index + 1;
    return target > last ? index : target;
  }
  if (key == previous) {
    target = index - 1;
    return target < 0 ? index : target;
  }
  if (key == Qt::Key_Down) target = index + std::max(columns, 1);
  if (key == Qt::Key_Up) target = index - std::max(columns, 1);
  return target < 0 || target > last ? -1 : target;
}

int AvatarPickerModel::presetIndex(const QString& value) {
  const auto& presets = avatarPresets();
  const auto found = std::find(presets.begin(), presets.end(), value.toStdString());
  return found == presets.end() ? -1 : static_cast<int>(found - presets.begin());
}

int AvatarPickerModel::preferredIndex() const {
  if (lastFocusedIndex_ >= 0) return lastFocusedIndex_;
  return std::max(presetIndex(selected_), 0);
}

void AvatarPickerModel::selectPreset(const QString& value) {
  customUrlText_.clear();
  committedCustomUrl_.reset();
  customUrlError_.clear();
  emit changed();
  emit picked(value);
}

void AvatarPickerModel::revealCustomUrl() {
  if (showCustomUrl_) return;
  showCustomUrl_ = true;
  emit changed();
}

bool AvatarPickerModel::validate() {
  const QString text = QString::fromStdString(trimmedAvatarText(customUrlText_.toStdString()));
  if (text.isEmpty()) {
    if (!customUrlError_.isEmpty()) {
      customUrlError_.clear();
      emit changed();
    }
    return true;
  }
  if (!isCustomAvatarUrl(text.toStdString())) {
    customUrlError_ = AppLocalizations::instance().customAvatarUrlInvalid();
    emit changed();
    return false;
  }
  if (!customUrlError_.isEmpty()) {
    customUrlError_.clear();
    emit changed();
  }
  // An empty optional differs from any text, so after selectPreset the same address is reported
  // again. The value is stored before picked goes out.
  if (committedCustomUrl_ != text) {
    committedCustomUrl_ = text;
    emit picked(text);
  }
  return true;
}

bool AvatarPickerModel::focusAvatarList() {
  if (!gridAttached_) return false;
  emit focusRequested(preferredIndex());
  return true;
}

}  // namespace ombrix

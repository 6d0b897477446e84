/*
 * Turns an optional progress number and a detail text into the figures the page draws; the model
 * derives the whole view again at each accepted input or locale change, then signals once.
 */
#include "app/sync/first_setup_library_progress.h"

#include <cmath>

#include "providers/first_setup_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/l10n/percent_format.h"

namespace ombrix {

LibraryProgressPresentation libraryProgressPresentation(std::optional<double> progress,
                                                        const QString& detail,
                                                        const std::string& localeName) {
  LibraryProgressPresentation view;
  // An infinite progress is treated as a missing one before the display conversion.
  if (progress && std::isinf(*progress)) progress.reset();
  const LibraryProgressDisplay display = libraryProgressDisplay(progress);
  if (display.value && display.percent) {
    view.determinate = true;
    view.value = *display.value;
    // The formatter takes a fraction, so a percent of 45 is passed as 0.45.
    view.percentText = formatLocalePercent(*display.percent / 100.0, localeName);
  }
  view.showsFooter = !detail.isEmpty() || view.determinate;
  return view;
}

FirstSetupLibraryProgressModel::FirstSetupLibraryProgressModel(QObject* parent) : QObject(parent) {
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &FirstSetupLibraryProgressModel::update);
  // Fills `view_` before the first property read.
  update();
}

void FirstSetupLibraryProgressModel::setProgress(const QVariant& progress) {
  progress_ = progress;
  update();
}

void FirstSetupLibraryProgressModel::setDetail(const QString& detail) {
  if (detail_ == detail) return;
  detail_ = detail;
  update();
}

void FirstSetupLibraryProgressModel::update() {
  std::optional<double> value;
  bool ok = false;
  // Undefined, null and text that is no number leave `value` empty; numeric text such as "0.4"
  // converts.
  if (progress_.isValid() && !progress_.isNull()) {
    const double number = progress_.toDouble(&ok);
    if (ok) value = number;
  }
  view_ = libraryProgressPresentation(value, detail_,
                                      AppLocalizations::instance().localeName().toStdString());
  emit changed();
}

}  // namespace ombrix

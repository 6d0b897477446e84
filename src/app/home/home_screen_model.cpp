/*
 * Holds the snapshot of the home page that QML reads: each redraw asks the controller for a fresh
 * view, words its failure and emits one signal for all properties.
 */
#include "app/home/home_screen_model.h"

#include "runtime/l10n/app_localizations.h"

namespace ombrix {

HomeScreenModel::HomeScreenModel(HomeScreenServices services, std::function<HomeInputs()> inputs,
                                 ErrorText errorText, QObject* parent)
    : QObject(parent), describe_(std::move(errorText)) {
  controller_ = std::make_unique<HomeScreenController>(std::move(services), std::move(inputs),
                                                       [this] { inputsChanged(); });
  // A new language draws the page again, its error sentence included.
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &HomeScreenModel::inputsChanged);
  // Must follow the assignment of controller_, which inputsChanged() dereferences.
  inputsChanged();
  controller_->start();
}

HomeScreenModel::~HomeScreenModel() = default;

void HomeScreenModel::inputsChanged() {
  view_ = controller_->build();
  // Cleared first, so a page that has left the error view keeps no old sentence.
  errorText_.clear();
  retryable_ = false;
  if (view_.kind == HomeViewKind::error && describe_) {
    auto [text, retryable] = describe_(view_.error, view_.serverError);
    errorText_ = text;
    retryable_ = retryable;
  }
  emit changed();
}

}  // namespace ombrix

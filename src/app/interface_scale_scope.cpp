/*
 * Keeps the theme's interface scale in step with the provider while the scope lives.
 */
#include "app/interface_scale_scope.h"

#include "providers/interface_scale_cells.h"
#include "runtime/theme/theme.h"

namespace ombrix {

InterfaceScaleScope::InterfaceScaleScope(state::ProviderContainer& container, Theme& theme,
                                         QObject* parent)
    : QObject(parent), theme_(theme) {
  subscription_ = container.listen(
      interfaceScaleProvider,
      [this](const state::AsyncValue<double>& scale) {
        // An error gives 1.0 even if it still carries a value.
        theme_.setInterfaceScale(scale.hasError() ? 1.0 : scale.valueOrNull().value_or(1.0));
      },
      true);
}

// The theme outlives the scope and would otherwise keep the last scale.
InterfaceScaleScope::~InterfaceScaleScope() { theme_.setInterfaceScale(1.0); }

}  // namespace ombrix

#pragma once

#include <QString>

#include "models/app_menu_item.h"

namespace ombrix {

// The menu entry's label in the current language ("Home", "My Lists",
// "Series calendar", …), as the navigation and the menu sheet show it.
QString menuItemLabel(AppMenuItem item);

}  // namespace ombrix

/*
 * Resolves the icon theme in force at an item and turns it into a final size and colour. Attached
 * objects hold the values set on single items; IconTheme::at merges them from the item upwards and
 * puts the application's values underneath, and iconLook applies the result. Each effective change
 * is announced on the attached object and on the shared IconTheme::changes(), which also forwards
 * theme changes.
 */
#include "runtime/theme/icon_theme.h"

#include <algorithm>
#include <optional>
#include <type_traits>

#include <QQmlEngine>
#include <QQuickItem>

#include "runtime/theme/item_ancestry.h"
#include "runtime/theme/theme.h"

namespace ombrix {

// The tests ask whether a value is set, not what it is, so an opacity of 0 or a text scaling of
// false still wins over the outer one.
IconThemeData IconThemeData::over(const IconThemeData& outer) const {
  return {size ? size : outer.size, color ? color : outer.color, opacity ? opacity : outer.opacity,
          applyTextScaling ? applyTextScaling : outer.applyTextScaling};
}

IconLook iconLook(std::optional<qreal> size, std::optional<QColor> color,
                  const IconThemeData& theme, qreal textScale) {
  IconLook look;
  look.size = size.value_or(theme.size.value_or(24));
  // Scaling applies to an explicitly given size too: 20 with a text scale of 1.5 gives 30.
  if (theme.applyTextScaling.value_or(false)) look.size *= textScale;
  look.color = color.value_or(theme.color.value_or(QColor(Qt::black)));
  // Opacity multiplies the colour's own alpha: 0.5 under a theme opacity of 0.5 gives 0.25. The
  // clamp keeps the product within the range of an alpha value.
  look.color.setAlphaF(look.color.alphaF() * std::clamp<qreal>(theme.opacity.value_or(1), 0, 1));
  return look;
}

IconThemeAttached::IconThemeAttached(QObject* owner) : QObject(owner) {}

void IconThemeAttached::update(const IconThemeData& data) {
  // Setting an equal value stops here; otherwise the shared signal would make listeners everywhere
  // resolve their theme again.
  if (data == data_) return;
  data_ = data;
  emit changed();
  emit IconTheme::changes().changed();
}

namespace {

// `data` with one field set (or reset, given std::nullopt).
template <typename F>
IconThemeData with(IconThemeData data, std::optional<F> IconThemeData::*field,
                   std::type_identity_t<std::optional<F>> value) {
  // F is deduced from the member pointer alone, so callers can pass a plain value or std::nullopt.
  data.*field = std::move(value);
  return data;
}

}  // namespace

void IconThemeAttached::setSize(qreal size) { update(with(data_, &IconThemeData::size, size)); }
void IconThemeAttached::resetSize() { update(with(data_, &IconThemeData::size, std::nullopt)); }
void IconThemeAttached::setColor(const QColor& color) {
  update(with(data_, &IconThemeData::color, color));
}
void IconThemeAttached::resetColor() { update(with(data_, &IconThemeData::color, std::nullopt)); }
void IconThemeAttached::setOpacity(qreal opacity) {
  update(with(data_, &IconThemeData::opacity, opacity));
}
void IconThemeAttached::resetOpacity() {
  update(with(data_, &IconThemeData::opacity, std::nullopt));
}
void IconThemeAttached::setApplyTextScaling(bool apply) {
  update(with(data_, &IconThemeData::applyTextScaling, apply));
}
void IconThemeAttached::resetApplyTextScaling() {
  update(with(data_, &IconThemeData::applyTextScaling, std::nullopt));
}

IconTheme::IconTheme() {
  connect(&Theme::instance(), &ThemeProperties::changed, this, &IconTheme::changed);
}

IconTheme& IconTheme::changes() {
  // Created on first use and never deleted, so the reference stays valid until the process ends.
  static IconTheme* theme = new IconTheme();
  return *theme;
}

IconThemeAttached* IconTheme::qmlAttachedProperties(QObject* object) {
  return new IconThemeAttached(object);
}

IconThemeData IconTheme::at(const QQuickItem* item) {
  IconThemeData data;
  // Nearer themes are merged first and `over` fills only what is still unset: a size of 20 on the
  // item beats 30 on its parent, while the parent's colour still comes through.
  for (const QQuickItem* at = item; at; at = nextAncestor(at)) {
    const auto* attached =
        qobject_cast<IconThemeAttached*>(qmlAttachedPropertiesObject<IconTheme>(at, false));
    if (attached) data = data.over(attached->data());
  }
  IconThemeData application;
  // This value is always set, so the result says yes or no to text scaling even when no item does.
  application.applyTextScaling = !qFuzzyCompare(Theme::instance().interfaceScale(), 1.0);
  return data.over(application);
}

qreal IconTheme::textScale() { return Theme::instance().textScale(); }

}  // namespace ombrix

/*
 * Shows a seasonal motif as an item whose implicit size follows its form settings. The item holds
 * the form and the theme, while a child canvas does the painting and may reach beyond the item's
 * box. Setters and theme changes go through refresh(), which recomputes the inputs, places the
 * canvas and requests a repaint when the inputs call for one. A plain resize only runs
 * placeCanvas().
 */
#include "app/kit/seasonal_theme_ornament.h"

#include <QPainter>
#include <QQuickPaintedItem>

#include "runtime/theme/seasonal_painter.h"
#include "runtime/theme/theme.h"

namespace ombrix {

// Room around the box, in design units, for motifs that reach beyond it.
namespace {
constexpr double kOrnamentOverflowUnits = 30;
}  // namespace

// The painted texture: the box, grown by the overflow room where the motif
// is not clipped.
class SeasonalOrnamentCanvas : public QQuickPaintedItem {
 public:
  explicit SeasonalOrnamentCanvas(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
  }

  // Only stores the values; requesting the repaint is left to the caller.
  void setInputs(const SeasonalPainterInputs& inputs, QSizeF box, QPointF offset) {
    inputs_ = inputs;
    box_ = box;
    offset_ = offset;
  }

  void paint(QPainter* painter) override {
    if (box_.isEmpty()) return;
    // Moves the origin to the box's corner, so motifs drawn at negative coordinates land in the
    // overflow room instead of being cut off.
    painter->translate(offset_);
    SeasonalPainter(inputs_).paint(*painter, box_);
  }

 private:
  SeasonalPainterInputs inputs_;
  QSizeF box_;
  QPointF offset_;
};

SeasonalThemeOrnament::SeasonalThemeOrnament(QQuickItem* parent)
    : QQuickItem(parent), canvas_(new SeasonalOrnamentCanvas(this)) {
  setAcceptedMouseButtons(Qt::NoButton);
  setAcceptHoverEvents(false);
  // No theme is set yet, so null passes the early return and connects the item to the shared
  // theme.
  setTheme(nullptr);
  refresh();
}

SeasonalThemeOrnament::~SeasonalThemeOrnament() = default;

QString SeasonalThemeOrnament::themeId() const {
  const std::string_view name = visualThemeIdName(form_.themeId);
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

void SeasonalThemeOrnament::setThemeId(const QString& id) {
  const VisualThemeId next = visualThemeIdFromStorage(id.toStdString());
  // Compares the parsed ids, so two strings that parse to the same theme cause no signal.
  if (next == form_.themeId) return;
  form_.themeId = next;
  refresh();
  emit themeIdChanged();
}

void SeasonalThemeOrnament::setOrnamentSize(qreal size) {
  if (size == form_.size) return;
  form_.size = size;
  refresh();
  emit ornamentSizeChanged();
}

void SeasonalThemeOrnament::setCompact(bool compact) {
  if (compact == form_.compact) return;
  form_.compact = compact;
  refresh();
  emit compactChanged();
}

void SeasonalThemeOrnament::setSidebar(bool sidebar) {
  if (sidebar == form_.sidebar) return;
  form_.sidebar = sidebar;
  refresh();
  emit sidebarChanged();
}

void SeasonalThemeOrnament::setSidebarWidth(qreal width) {
  // Zero or a negative width clears the setting instead of being stored as a size.
  const std::optional<double> next = width > 0 ? std::optional<double>(width) : std::nullopt;
  if (next == form_.width) return;
  form_.width = next;
  refresh();
  emit sidebarChanged();
}

ThemeProperties* SeasonalThemeOrnament::theme() const {
  return theme_ ? theme_.data() : &Theme::instance();
}

void SeasonalThemeOrnament::setTheme(ThemeProperties* theme) {
  if (theme_ && theme == theme_.data()) return;
  // Without this the previous theme's changes would keep refreshing the item.
  disconnect(themeConnection_);
  theme_ = theme ? theme : &Theme::instance();
  themeConnection_ =
      connect(theme_.data(), &ThemeProperties::changed, this, &SeasonalThemeOrnament::refresh);
  refresh();
  emit themeChanged();
}

SeasonalPainterInputs SeasonalThemeOrnament::inputs() const {
  const ThemeProperties* source = theme();
  return {form_, source->primary(), source->onSurface(),
          source->dark() ? Brightness::dark : Brightness::light};
}

void SeasonalThemeOrnament::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  // A move alone needs nothing, because the canvas is a child and travels with the item.
  if (newGeometry.size() != oldGeometry.size()) placeCanvas();
}

void SeasonalThemeOrnament::refresh() {
  if (!canvas_) return;
  const QSizeF box = ornamentBoxSize(form_);
  // This can resize the item and run placeCanvas() through geometryChange() while painted_ still
  // holds the old inputs; the call further down places the canvas again with the new ones.
  setImplicitSize(box.width(), box.height());
  const SeasonalPainterInputs next = inputs();
  // Has to be decided before painted_ is overwritten, or the inputs would be compared with
  // themselves.
  const bool repaint = ornamentShouldRepaint(painted_, next);
  painted_ = next;
  placeCanvas();
  if (repaint) {
    ++repaintRequests_;
    canvas_->update();
  }
}

void SeasonalThemeOrnament::placeCanvas() {
  const QSizeF box(width(), height());
  const bool visibleBox = isSeasonal(form_.themeId) && !box.isEmpty();
  canvas_->setVisible(visibleBox);
  QPointF room;
  if (visibleBox && !ornamentClipsToBox(form_)) {
    // The overflow room scales with the ornament: at scale 1.5 it is 45 on each side.
    const QSizeF scale = ornamentScale(form_, box);
    room = {kOrnamentOverflowUnits * scale.width(), kOrnamentOverflowUnits * scale.height()};
  }
  canvas_->setInputs(painted_, box, room);
  // Shifting the canvas back by the room cancels the painter's offset, so the box stays on the
  // item's origin. With a room of 45, a box 100 wide gets a canvas 190 wide starting at -45.
  canvas_->setPosition(-room);
  canvas_->setSize(box + QSizeF(2 * room.x(), 2 * room.y()));
}

}  // namespace ombrix

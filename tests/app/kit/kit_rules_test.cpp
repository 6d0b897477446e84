// The shared kit's rules, without views: layout of modal surfaces and button
// bars, action rows and headers, sliders, the state views, reordering, the
// looks and the icons.
#include <gtest/gtest.h>

#include <cmath>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>

#include "app/kit/action_row_logic.h"
#include "app/kit/decorative_pieces.h"
#include "app/kit/kit_style.h"
#include "app/kit/modal_layout.h"
#include "app/kit/overflow_bar.h"
#include "app/kit/reorder_logic.h"
#include "app/kit/slider_logic.h"
#include "app/kit/staggered_zoom.h"
#include "app/kit/state_views.h"
#include "app/kit/symbols.h"
#include "app/kit/text_shadows.h"
#include "app/kit/vector_icon.h"
#include "core/api/api_error.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/theme/lucide_icons.h"
#include "runtime/theme/theme.h"

namespace ombrix {
namespace {

TEST(ModalLayout, DialogsAreAtMost440WideAndSheetsNineSixteenthsHighUnlessScrollControlled) {
  EXPECT_EQ(ModalLayout::dialogWidth(1280), 440);
  EXPECT_EQ(ModalLayout::dialogWidth(400), 352);  // 24 from both edges
  // Two margins of 24 leave 30 − 48 = −18, and the width is held at 0 instead of going negative.
  EXPECT_EQ(ModalLayout::dialogWidth(30), 0);
  // The third argument replaces the cap of 440. The room left, 1280 − 48 = 1232, is wider than
  // 600, so the cap decides.
  EXPECT_EQ(ModalLayout::dialogWidth(1280, 24, 600), 600);
  // Nine sixteenths of 800 is 450. A scroll-controlled sheet may take the full 800.
  EXPECT_EQ(ModalLayout::sheetMaxHeight(800, false), 450);
  EXPECT_EQ(ModalLayout::sheetMaxHeight(800, true), 800);
  EXPECT_EQ(ModalLayout::sheetMaxWidth(), 640);
  EXPECT_EQ(ModalLayout::sheetMaxWidth(520), 520);
  // The kit's sheet only when asked for inside the scope (never in TV mode).
  EXPECT_TRUE(ModalLayout::kitSheet(true, true));
  // Both conditions must hold, so either one being false is enough to refuse the kit's sheet.
  EXPECT_FALSE(ModalLayout::kitSheet(true, false));
  EXPECT_FALSE(ModalLayout::kitSheet(false, true));
}

TEST(OverflowBar, ARowAlignedToTheEndWhileItFitsElseAColumnAlignedToTheStart) {
  OverflowBar bar;
  auto button = [&](qreal w, qreal h) {
    // The bar is the parent of each button and deletes them with itself, so the test frees
    // nothing.
    auto* item = new QQuickItem(&bar);
    item->setImplicitWidth(w);
    item->setImplicitHeight(h);
    item->setParentItem(&bar);
    return item;
  };
  QQuickItem* a = button(100, 40);
  QQuickItem* b = button(120, 40);
  bar.setWidth(300);
  // No window runs the polish step here, so the layout has to be forced after each width change
  // before positions and sizes are read.
  bar.ensurePolished();
  EXPECT_FALSE(bar.stacked());
  // 100 + 8 + 120 = 228, the two buttons and the gap of 8 between them. This is the width the bar
  // needs to stay a row.
  EXPECT_EQ(bar.implicitWidth(), 228);
  EXPECT_EQ(bar.implicitHeight(), 40);
  EXPECT_EQ(b->x() + b->width(), 300);  // the last at the end edge
  EXPECT_EQ(a->x(), 300 - 228);

  // 200 is less than the 228 the row needs, so the buttons stack. The second starts at 40 + 8 = 48
  // and the column is 40 + 8 + 40 = 88 high.
  bar.setWidth(200);
  bar.ensurePolished();
  EXPECT_TRUE(bar.stacked());
  EXPECT_EQ(a->x(), 0);
  EXPECT_EQ(b->x(), 0);
  EXPECT_EQ(b->y(), 48);
  EXPECT_EQ(bar.implicitHeight(), 88);

  // With no buttons no gap is counted either, so an empty bar fits even in a width of 0.
  EXPECT_TRUE(OverflowBar::fitsInRow({}, 8, 0));
  // The limit is inclusive: exactly 228 still fits, and one less does not.
  EXPECT_TRUE(OverflowBar::fitsInRow({100, 120}, 8, 228));
  EXPECT_FALSE(OverflowBar::fitsInRow({100, 120}, 8, 227));
}

// Separates three things that are easily taken for one. A loading row is not enabled but stays
// focusable and keeps its full title colour, so focus is not lost while it works. An inert row is
// neither enabled nor focusable, and its title fades to 0.42 of the colour's own alpha.
TEST(ActionRow, InertLoadingAndInteractiveRows) {
  const ThemeProperties& theme = Theme::instance();
  const QColor onSurface = QColor::fromRgba(theme.data().scheme.onSurface);
  struct Case {
    const char* name;
    bool interactive, loading;
    bool enabled;
    double titleAlpha;
  };
  for (const Case& c : {Case{"inert", false, false, false, 0.42 * onSurface.alphaF()},
                        Case{"loading", true, true, false, onSurface.alphaF()},
                        Case{"plain", true, false, true, onSurface.alphaF()}}) {
    SCOPED_TRACE(c.name);
    ActionRowLogic row(theme);
    row.setInteractive(c.interactive);
    row.setLoading(c.loading);
    int activations = 0;
    QObject::connect(&row, &ActionRowLogic::activated, [&] { ++activations; });
    EXPECT_EQ(row.enabled(), c.enabled);
    EXPECT_NEAR(row.titleColor().alphaF(), c.titleAlpha, 0.01);
    EXPECT_EQ(row.focusable(), c.interactive);
    row.activate();
    // The key is taken even by a row that cannot act on it, so the return value tells whose key it
    // is and not whether anything happened.
    EXPECT_TRUE(row.keyPressed(Qt::Key_Return, Qt::NoModifier, false));
    // An enabled row counts two activations, one from activate() and one from the key. Both paths
    // must respect the enabled state, or the other rows would count above 0.
    EXPECT_EQ(activations, c.enabled ? 2 : 0);
  }
}

TEST(ActionRow, KeysActivateOnceWhenFirstPressedWithoutModifiers) {
  ActionRowLogic row(Theme::instance());
  int activations = 0;
  QObject::connect(&row, &ActionRowLogic::activated, [&] { ++activations; });
  for (int key : {Qt::Key_Select, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
    EXPECT_TRUE(row.keyPressed(key, Qt::NoModifier, false));
  }
  // Qt marks keys of the number pad with KeypadModifier. It must not count as a held modifier, or
  // the pad's Enter would stop working.
  EXPECT_TRUE(row.keyPressed(Qt::Key_Enter, Qt::KeypadModifier, false));
  // Four plain keys and the keypad's Enter make five.
  EXPECT_EQ(activations, 5);
  // Held: the repeats are taken but do nothing.
  EXPECT_TRUE(row.keyPressed(Qt::Key_Return, Qt::NoModifier, true));
  EXPECT_TRUE(row.keyPressed(Qt::Key_Return, Qt::NoModifier, true));
  EXPECT_EQ(activations, 5);
  // Another key, or a modifier, is not the row's.
  EXPECT_FALSE(row.keyPressed(Qt::Key_A, Qt::NoModifier, false));
  EXPECT_FALSE(row.keyPressed(Qt::Key_Return, Qt::ControlModifier, false));
  EXPECT_EQ(activations, 5);
}

TEST(ActionRow, EndGlyphAndColours) {
  const ThemeProperties& theme = Theme::instance();
  ActionRowLogic row(theme);
  EXPECT_EQ(row.endGlyph(), "");
  row.setShowCheckWhenSelected(true);
  // The check needs both the option and the selection, so the option alone shows nothing.
  EXPECT_EQ(row.endGlyph(), "");
  row.setSelected(true);
  EXPECT_EQ(row.endGlyph(), lucide::glyph(lucide::check));
  EXPECT_EQ(row.leadingColor(), QColor::fromRgba(theme.data().scheme.primary));
  row.setShowChevron(true);  // the chevron wins
  EXPECT_EQ(row.endGlyph(), lucide::glyph(lucide::chevronRight));
  // A chevron points along the reading direction, so it has to flip in a right-to-left layout.
  EXPECT_TRUE(row.endGlyphMirrored());
  row.setSelected(false);
  EXPECT_EQ(row.leadingColor(), QColor::fromRgba(theme.data().scheme.onSurfaceVariant));
  row.setInteractive(false);
  // The title of an inert row is faded, and the secondary text must fade with it rather than stand
  // out against it.
  EXPECT_EQ(row.secondaryColor(), row.titleColor());
}

TEST(ActionHeader, RatingThumbnailAndDecodeSize) {
  struct Case {
    double rating;
    const char* locale;
    QString text;
  };
  for (const Case& c :
       {Case{0, "en", ""}, Case{-1, "en", ""}, Case{std::nan(""), "en", ""}, Case{7, "en", "★ 7.0"},
        Case{7.25, "en", "★ 7.3"}, Case{8.5, "de", "★ 8,5"}}) {
    // Ratings of zero, below zero or NaN give no label at all. 7.25 is exact in binary and so a
    // true tie, which goes up to 7.3 and not to the even 7.2. The decimal mark follows the locale.
    EXPECT_EQ(ActionHeaderLogic::ratingLabel(c.rating, c.locale), c.text) << c.rating;
  }
  ActionHeaderLogic header;
  header.setDevicePixelRatio(2);
  EXPECT_EQ(header.thumbnailWidth(), 48);
  EXPECT_EQ(header.thumbnailHeight(), 68);
  // The decode size is the thumbnail's size times the pixel ratio: 48 × 2 = 96 and 68 × 2 = 136.
  EXPECT_EQ(header.decodeWidth(), 96);
  EXPECT_EQ(header.decodeHeight(), 136);
  EXPECT_EQ(header.placeholderGlyph(), lucide::glyph(lucide::clapperboard));
  header.setWideImage(true);
  EXPECT_EQ(header.thumbnailWidth(), 64);
  EXPECT_EQ(header.thumbnailHeight(), 48);
  EXPECT_EQ(header.decodeWidth(), 128);
  // A wide image fixes only its decode width, 64 × 2 = 128. The height is 0 here, not 48 × 2 = 96.
  EXPECT_EQ(header.decodeHeight(), 0);
  EXPECT_EQ(header.placeholderGlyph(), lucide::glyph(lucide::tvMinimal));
  // 400 × 3 = 1200 is capped at 500, and a tiny width still asks for at least one pixel.
  EXPECT_EQ(ActionHeaderLogic::imageDecodeWidth(400, 3), 500);
  EXPECT_EQ(ActionHeaderLogic::imageDecodeWidth(0.1, 1), 1);
}

// The range of 0.5 to 1.3 spans 0.8, so 16 divisions put a mark every 0.05. Positions run from 0
// to 1 along the track, while values are in the slider's own units; position() and valueAt()
// convert between the two.
TEST(Slider, FollowsItsValueClampedAndReportsTheMarks) {
  SliderLogic slider;
  slider.setMinimum(0.5);
  slider.setMaximum(1.3);
  slider.setDivisions(16);
  slider.setValue(2.0);
  // 2.0 lies above the maximum, so the thumb stops at the end of the track.
  EXPECT_DOUBLE_EQ(slider.position(), 1.0);
  EXPECT_NEAR(slider.valueAt(0.5), 0.9, 1e-12);
  // 0.5 + 0.51 × 0.8 = 0.908, and the nearest mark is 0.9.
  EXPECT_NEAR(slider.valueAt(0.51), 0.9, 1e-12);  // snaps to the nearest mark
  EXPECT_NEAR(slider.valueAt(1.0 / 16), 0.55, 1e-12);
  // The step is a share of the track and not of the value: 1 / 16, which is worth 0.05 here.
  EXPECT_DOUBLE_EQ(slider.step(), 1.0 / 16);
  slider.setValue(0.1);
  EXPECT_DOUBLE_EQ(slider.position(), 0.0);
  slider.setValue(0.9);
  EXPECT_NEAR(slider.position(), 0.5, 1e-12);

  slider.setLabel("90%");
  EXPECT_EQ(slider.valueText(), "90%");
  // The formatted value takes precedence over the label, which is still set.
  slider.setFormattedValue("0.9×");
  EXPECT_EQ(slider.valueText(), "0.9×");
  slider.setDivisions(0);
  // Zero divisions become one, which keeps the step of 1 / divisions finite.
  EXPECT_EQ(slider.divisions(), 1);
}

// Follows an error through both stages: fromApiError() turns its kind into a type, icon and retry
// flag, then apply() hands these to the model, which supplies the default words for the type. A
// new error kind needs a row in this table.
TEST(ErrorState, FromApiErrorFollowsTheTableOfTypesGlyphsAndMessages) {
  const AppLocalizations& l10n = AppLocalizations::instance();
  struct Case {
    ApiErrorKind kind;
    ErrorStateType type;
    char32_t glyph;
    QString defaultMessage;
    bool retry;
  };
  const std::vector<Case> cases = {
      {ApiErrorKind::network, ErrorStateType::network, lucide::wifiOff, l10n.errorNoInternet(),
       true},
      {ApiErrorKind::timeout, ErrorStateType::timeout, lucide::hourglass, l10n.errorTimeout(),
       true},
      {ApiErrorKind::server, ErrorStateType::server, lucide::cloudOff,
       l10n.errorServerUnavailable(), true},
      {ApiErrorKind::maintenance, ErrorStateType::maintenance, lucide::wrench,
       l10n.errorMaintenance(), true},
      {ApiErrorKind::rateLimited, ErrorStateType::rateLimited, lucide::gauge,
       l10n.errorRateLimited(), true},
      {ApiErrorKind::auth, ErrorStateType::auth, lucide::lockKeyhole, l10n.errorSessionExpired(),
       false},
      {ApiErrorKind::client, ErrorStateType::generic, lucide::circleAlert, "Something went wrong",
       false},
      {ApiErrorKind::unknown, ErrorStateType::generic, lucide::circleAlert,
       l10n.somethingWentWrong(), false},
      {ApiErrorKind::cancelled, ErrorStateType::generic, lucide::circleAlert,
       l10n.somethingWentWrong(), false},
  };
  for (const Case& c : cases) {
    // Without a status or a message of its own, the error leaves the model to fall back on its
    // default text.
    const ApiError error(c.kind, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    SCOPED_TRACE(error.toString());
    const ErrorStateInputs inputs = ErrorStateInputs::fromApiError(error, true);
    EXPECT_EQ(inputs.type, c.type);
    EXPECT_EQ(inputs.icon, lucide::glyph(c.glyph));
    EXPECT_EQ(inputs.retry, c.retry);
    // Retry needs both the caller's consent and a kind that allows it. The table's flags hold for
    // true, and with false no kind in it offers a retry.
    EXPECT_FALSE(ErrorStateInputs::fromApiError(error, false).retry);
    ErrorStateModel model;
    model.apply(inputs);
    EXPECT_EQ(model.messageText(), c.defaultMessage);
  }
  // The server's own text wins; a client error still offers no retry.
  const ApiError client(ApiErrorKind::client, 422, "Name taken", std::nullopt, std::nullopt);
  ErrorStateModel model;
  model.apply(ErrorStateInputs::fromApiError(client, true));
  EXPECT_EQ(model.messageText(), "Name taken");
  EXPECT_FALSE(model.hasRetry());
}

TEST(ErrorState, CountdownDisablesRetryAndCustomWithoutMessageShowsNoAlert) {
  ErrorStateModel model;
  model.setHasRetry(true);
  EXPECT_TRUE(model.retryEnabled());
  EXPECT_EQ(model.retryText(), "Retry");
  model.setCountdown(5);
  EXPECT_FALSE(model.retryEnabled());
  EXPECT_EQ(model.retryText(), QString::fromUtf8("Retrying in 5s…"));
  model.setCountdown(0);
  // Zero still counts as a running countdown, so the text stays on "Retrying". A negative value is
  // what ends it and enables the button again.
  EXPECT_EQ(model.retryText(), QString::fromUtf8("Retrying in 0s…"));
  model.setCountdown(-1);
  EXPECT_TRUE(model.retryEnabled());

  model.setType(ErrorStateModel::Custom);
  // A custom state has no default words, so the message area stays hidden until a message is set.
  EXPECT_FALSE(model.showMessage());
  model.setMessage("Custom words");
  EXPECT_TRUE(model.showMessage());
  EXPECT_EQ(model.messageText(), "Custom words");
  EXPECT_EQ(model.icon(), lucide::glyph(lucide::circleAlert));
  EXPECT_EQ(model.logOutText(), "Log out");
}

TEST(EmptyState, TheActionNeedsBothALabelAndAnAction) {
  EmptyStateLogic empty;
  empty.setActionLabel("Add");
  EXPECT_FALSE(empty.showAction());
  empty.setHasAction(true);
  EXPECT_TRUE(empty.showAction());
  // An empty label counts as no label, so the action disappears although one is still set.
  empty.setActionLabel("");
  EXPECT_FALSE(empty.showAction());
}

TEST(LoadingState, OnePeriodDrivesTheDotsInTurn) {
  LoadingStateLogic logic;
  EXPECT_EQ(logic.period(), 1400);
  for (int i = 0; i < 3; ++i) {
    const double peak = 0.3 + 0.2 * i;
    SCOPED_TRACE(i);
    EXPECT_NEAR(LoadingStateLogic::dotPulse(i, peak), 1.0, 1e-6);
    EXPECT_NEAR(LoadingStateLogic::dotOpacity(i, peak), 1.0, 1e-6);
    EXPECT_NEAR(LoadingStateLogic::dotScale(i, peak), 1.1, 1e-6);
    // Shortly before its peak a dot is still below full, so a pulse that was constantly 1 would
    // fail.
    EXPECT_LT(LoadingStateLogic::dotPulse(i, peak - 0.1), 1.0);
    EXPECT_NEAR(LoadingStateLogic::dotOpacity(i, 0.2 * i), 0.3, 1e-6);
    EXPECT_NEAR(LoadingStateLogic::dotScale(i, 0.2 * i + 0.6), 0.8, 1e-6);
  }
  EXPECT_EQ(logic.ringSize(), 80);
  logic.setCompact(true);
  EXPECT_EQ(logic.ringSize(), 64);
  EXPECT_EQ(logic.maxCardWidth(), 420);
}

TEST(Reorder, MoveKeysAnnounceAndDropsReportTheIndexAfterTheMove) {
  ReorderLogic logic;
  logic.setCount(5);
  std::vector<std::pair<int, int>> moves;
  QObject::connect(&logic, &ReorderLogic::reordered,
                   [&](int from, int to) { moves.emplace_back(from, to); });
  EXPECT_TRUE(logic.keyPressed(2, Qt::Key_Up, Qt::AltModifier));
  EXPECT_TRUE(logic.keyPressed(2, Qt::Key_Down, Qt::AltModifier));
  // Index 2 moves down to index 3, which is announced counting from one as position 4.
  EXPECT_EQ(logic.announcement(), "Moved to position 4 of 5");
  // Nothing at either end, and nothing without Alt.
  EXPECT_TRUE(logic.keyPressed(0, Qt::Key_Up, Qt::AltModifier));
  // At the ends the key is still taken, so it does not go on to another handler, but no move is
  // reported.
  EXPECT_TRUE(logic.keyPressed(4, Qt::Key_Down, Qt::AltModifier));
  EXPECT_FALSE(logic.keyPressed(2, Qt::Key_Down, Qt::NoModifier));
  EXPECT_FALSE(logic.keyPressed(2, Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier));
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{2, 1}, {2, 3}}));

  moves.clear();
  logic.beginDrag();
  EXPECT_TRUE(logic.dragging());
  // The arguments are the old index, the index under the drop and whether the drop was above the
  // list. The last one matters when the drop index is −1: above gives index 0, otherwise the last
  // index, 4 of a count of 5.
  logic.endDrag(0, 4, false);  // the first dropped on the last
  EXPECT_FALSE(logic.dragging());
  logic.endDrag(3, -1, true);   // above the list
  logic.endDrag(1, -1, false);  // below it
  logic.endDrag(2, 2, false);   // back in place: no move
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{0, 4}, {3, 0}, {1, 4}}));
}

TEST(KitStyle, StandardAndKitLooksFollowTheTheme) {
  // The theme is one shared object that apply() changes in place. The style is built once, yet
  // after the second apply() it must give the dark theme's looks, so it cannot keep colours from
  // its construction.
  Theme& theme = Theme::instance();
  theme.apply(VisualThemeId::clay, Brightness::light);
  KitStyle style(theme);
  const ThemeData& d = theme.data();
  const ButtonLook filled = style.filledButton();
  EXPECT_EQ(filled.background, QColor::fromRgba(d.scheme.primary));
  EXPECT_EQ(filled.disabledBackground, QColor::fromRgba(d.extras.raised));
  EXPECT_EQ(filled.disabledForeground, QColor::fromRgba(d.extras.faintText));
  EXPECT_EQ(filled.radius, d.shape.radiusMedium);
  EXPECT_EQ(filled.paddingHorizontal, 24);
  EXPECT_EQ(filled.paddingVertical, 14);
  const ButtonLook kit = style.kitPrimary();
  EXPECT_EQ(kit.background, QColor::fromRgba(d.scheme.primary));
  // The kit's button shows its disabled state at half opacity, whereas the standard filled button
  // above switches to separate theme colours.
  EXPECT_NEAR(kit.disabledBackground.alphaF(), 0.5, 0.01);
  // Lighter under the pointer over a dark theme, darker over a light one.
  EXPECT_LT(kit.hoverBackground.lightnessF(), kit.background.lightnessF());
  theme.apply(VisualThemeId::origin, Brightness::dark);
  EXPECT_GT(style.kitSecondary().hoverBackground.lightnessF(),
            style.kitSecondary().background.lightnessF());
  EXPECT_EQ(style.switchTrackOff(), QColor::fromRgba(theme.data().extras.raised));

  EXPECT_EQ(KitStyle::fraction(1.7), 1.0);
  EXPECT_EQ(KitStyle::fraction(-0.2), 0.0);
  // NaN fails every ordered comparison, so a plain clamp would let it through. It has to come out
  // as 0.
  EXPECT_EQ(KitStyle::fraction(std::nan("")), 0.0);
  EXPECT_EQ(KitStyle::fraction(0.4), 0.4);
}

TEST(Icons, SymbolsAndTheOutlineHeart) {
  EXPECT_EQ(symbolGlyph(Symbol::home), lucide::glyph(0xE0F5));
  EXPECT_EQ(symbolGlyph(Symbol::movies), lucide::glyph(0xE29B));
  EXPECT_EQ(symbolGlyph(Symbol::play), lucide::glyph(lucide::play));
  EXPECT_EQ(symbolGlyph(Symbol::calendar), lucide::glyph(0xE2B9));
  EXPECT_TRUE(symbolMirrored(Symbol::chevronLeft));
  EXPECT_FALSE(symbolMirrored(Symbol::home));

  QFile file(":/ombrix/icons/lucide/heart.svg");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray heart = file.readAll();
  const QColor red(200, 20, 20);
  const QImage filled = VectorIcon::render(heart, 48, red);
  // Both images come from the same SVG at the same size and colour, so a difference at one pixel
  // can only come from removing the fills.
  const QImage outline = VectorIcon::render(VectorIcon::withoutFills(heart), 48, red);
  // The middle of the heart: painted when filled, see-through as an outline.
  const QColor inside = filled.pixelColor(24, 22);
  EXPECT_EQ(inside.red(), 200);
  EXPECT_EQ(inside.alpha(), 255);
  EXPECT_EQ(outline.pixelColor(24, 22).alpha(), 0);
  // Its stroke shows in the outline, in the colour.
  int stroke = 0;
  // Counts strongly painted pixels across one row. Without this check a blank image would also
  // pass as an outline, since its middle is see-through too.
  for (int x = 0; x < 48; ++x) stroke += outline.pixelColor(x, 20).alpha() > 200 ? 1 : 0;
  EXPECT_GT(stroke, 0);
}

// A blurred shadow is drawn as nine copies, at its offset and on a ring one
// spread of the blur around it, sharing its opacity; a sharp one as one copy.
TEST(Icons, ShadowCopiesShareEachShadowsOpacity) {
  // The preset brings two blurred shadows, so their copies have indices 0 to 8 and 9 to 17, and
  // the sharp one added here is copy 18.
  TextShadows shadows = TextShadows::overPicture();
  shadows.shadows.push_back({QColor(255, 0, 0, 128), QPointF(2, 3), 0});
  ASSERT_EQ(shadows.copyCount(), 9 + 9 + 1);
  const qreal opacities[] = {204 / 255.0, 179 / 255.0};
  const qreal rings[] = {2 * 0.57735 + 0.5, 4 * 0.57735 + 0.5};
  for (int shadow = 0; shadow < 2; ++shadow) {
    SCOPED_TRACE(shadow);
    qreal shared = 0;
    for (int i = 9 * shadow; i < 9 * shadow + 9; ++i) {
      EXPECT_EQ(shadows.copyColor(i).rgb(), QColor(Qt::black).rgb());
      shared += shadows.copyColor(i).alphaF();
      // Taking off the shadow's own offset leaves the distance from its centre. The first copy of
      // each nine sits at 0 and the other eight on the ring, at about 1.65 for the first shadow
      // and 2.81 for the second.
      const QPointF away = shadows.copyOffset(i) - shadows.shadows[shadow].offset;
      EXPECT_NEAR(std::hypot(away.x(), away.y()), i % 9 == 0 ? 0 : rings[shadow], 1e-9);
    }
    // The nine alphas must add up to the shadow's opacity, 0.8 and about 0.7. Copies that each
    // kept the full opacity would add up to nine times that.
    EXPECT_NEAR(shared, opacities[shadow], 0.02);
  }
  EXPECT_EQ(shadows.copyOffset(18), QPointF(2, 3));
  EXPECT_EQ(shadows.copyColor(18), QColor(255, 0, 0, 128));
  EXPECT_EQ(TextShadows{}.copyCount(), 0);
}

// ---- the staggered zoom entrance

TEST(StaggeredZoom, EachItemRunsItsShareOfTheEntrance) {
  using Z = StaggeredZoomLogic;
  struct Case {
    qreal progress;
    int index;
    qreal local;
  };
  // An item starts 0.07 of the entrance after the one before, at 0.35 at the latest, and runs for
  // 0.58. Index 0 is halfway at 0.29 and done at 0.58; index 5 starts at 5 × 0.07 = 0.35, and
  // index 9 starts there too.
  const Case cases[] = {
      {0.0, 0, 0.0},  {0.29, 0, 0.5}, {0.58, 0, 1.0}, {0.07, 1, 0.0},
      {0.35, 5, 0.0}, {0.35, 9, 0.0}, {0.93, 9, 1.0}, {1.0, 3, 1.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Z::localProgress(c.progress, c.index), c.local, 1e-9)
        << c.progress << " " << c.index;
  }
  // From 0.76 through the overshoot to 1.0, fading in.
  EXPECT_NEAR(Z::scaleAt(0, 0), 0.76, 1e-9);
  // The overshoot peaks at 0.72 of the item's own share, which for index 0 is 0.72 × 0.58 = 0.4176
  // of the whole entrance.
  EXPECT_NEAR(Z::scaleAt(0.72 * 0.58, 0), 1.04, 1e-9);
  EXPECT_NEAR(Z::scaleAt(1, 0), 1.0, 1e-9);
  EXPECT_NEAR(Z::opacityAt(0, 2), 0.0, 1e-9);
  EXPECT_NEAR(Z::opacityAt(1, 2), 1.0, 1e-9);

  Z reduced;
  reduced.setReducedMotion(true);
  // No progress is set, yet the item is at full size and opacity: reduced motion skips the
  // entrance altogether.
  EXPECT_EQ(reduced.scale(), 1.0);
  EXPECT_EQ(reduced.opacity(), 1.0);
}

}  // namespace
}  // namespace ombrix

namespace ombrix {
namespace {

// ---- decorative pieces

TEST(StaggeredZoom, FollowsTheEntranceCurve) {
  using Z = StaggeredZoomLogic;
  // Halfway through its share an item is well past half opacity (a quick start).
  EXPECT_NEAR(Z::opacityAt(0.29, 0), cubicBezierEase(0.16, 1.0, 0.3, 1.0, 0.5), 1e-9);
  EXPECT_GT(Z::opacityAt(0.29, 0), 0.85);
  // Index 10 runs over 0.35 … 0.93.
  EXPECT_NEAR(Z::opacityAt(0.35, 10), 0.0, 1e-9);
  // Without the latest start of 0.35, index 10 would begin at 0.7 and need until 1.28, so it would
  // never finish within the entrance.
  EXPECT_NEAR(Z::opacityAt(0.93, 10), 1.0, 1e-9);
  // Back from the overshoot with an ease-out cubic.
  const qreal back = 0.72 + 0.28 * 0.5;
  // Local progress 0.86 is halfway from the peak at 0.72 to the end. The cubic ease-out has then
  // covered 1 − 0.5³ = 0.875 of the way from 1.04 to 1.0, which gives 1.005.
  EXPECT_NEAR(Z::scaleAt(back * 0.58, 0), 1.04 - 0.04 * (1 - 0.125), 1e-9);
}

// The sign of each coordinate picks the edge that loses one percent: −1 the left or top, 1 the
// right or bottom, 0 neither. On 200 × 100 that is 2 across and 1 down. The expected rectangles
// are built from two corners, not from a corner and a size.
TEST(ArtworkFadeEdge, TrimsOnePercentTowardsTheAlignment) {
  struct Case {
    double x, y;
    QRectF clip;
  };
  const Case cases[] = {
      {-1, -1, QRectF(QPointF(2, 1), QPointF(200, 100))},
      {1, 0, QRectF(QPointF(0, 0), QPointF(198, 100))},
      {0, 1, QRectF(QPointF(0, 0), QPointF(200, 99))},
      {0, 0, QRectF(QPointF(0, 0), QPointF(200, 100))},
  };
  for (const Case& c : cases) {
    const QRectF clip = ArtworkFadeEdge{c.x, c.y}.getClip(QSizeF(200, 100));
    EXPECT_NEAR(clip.left(), c.clip.left(), 1e-9) << c.x << "," << c.y;
    EXPECT_NEAR(clip.top(), c.clip.top(), 1e-9) << c.x << "," << c.y;
    EXPECT_NEAR(clip.right(), c.clip.right(), 1e-9) << c.x << "," << c.y;
    EXPECT_NEAR(clip.bottom(), c.clip.bottom(), 1e-9) << c.x << "," << c.y;
  }
}

TEST(CollectionPosterFan, ChoosesAtMostFiveDistinctPosters) {
  using poster_fan::posters;
  // Empty entries and repeats are dropped, and the rest keep the order in which they first appear.
  EXPECT_EQ(posters({"a", "", "a", "b"}), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(posters({"1", "2", "3", "4", "5", "6", "7"}),
            (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_TRUE(posters({"", ""}).empty());
}

TEST(CollectionPosterFan, SpreadsPostersCentredAndTurnedOutwards) {
  // One poster: centred, upright, 0.08 × H from the top.
  const auto one = poster_fan::layout(300, 200, 1, false);
  ASSERT_EQ(one.size(), 1U);
  // The height is 0.75 × 200 = 150 and the width two thirds of it, 100, which leaves (300 − 100) /
  // 2 = 100 on either side.
  EXPECT_NEAR(one[0].height, 150, 1e-9);
  EXPECT_NEAR(one[0].width, 100, 1e-9);
  EXPECT_NEAR(one[0].x, 100, 1e-9);
  EXPECT_NEAR(one[0].y, 16, 1e-9);
  EXPECT_EQ(one[0].rotation, 0);

  // Three posters: step min(0.37 w, (W − w − 0.22 h) / 2) = 37.
  const auto three = poster_fan::layout(300, 200, 3, false);
  ASSERT_EQ(three.size(), 3U);
  // 0.37 × 100 = 37, while the room allows (300 − 100 − 33) / 2 = 83.5, so the smaller 37 is the
  // step.
  EXPECT_NEAR(three[1].x - three[0].x, 37, 1e-9);
  // The whole fan is 2 × 37 + 100 = 174 wide and starts at 63, which centres it in 300.
  EXPECT_NEAR(three[0].x, (300 - (37 * 2 + 100)) / 2.0, 1e-9);
  EXPECT_NEAR(three[0].y, 200 * 0.035 + 16, 1e-9);
  EXPECT_NEAR(three[0].rotation, -0.085, 1e-9);
  EXPECT_NEAR(three[2].rotation, 0.085, 1e-9);
  // The last argument mirrors the fan, so the same poster turns the other way.
  EXPECT_NEAR(poster_fan::layout(300, 200, 3, true)[2].rotation, -0.085, 1e-9);
  // A narrow box bounds the height by its width.
  EXPECT_NEAR(poster_fan::layout(100, 200, 1, false)[0].height, 95, 1e-9);

  // 100.4 × 2 = 200.8 becomes 201 whole pixels, 800 is capped at 500, and the result never falls
  // below 1.
  EXPECT_EQ(poster_fan::decodeWidth(100.4, 2), 201);
  EXPECT_EQ(poster_fan::decodeWidth(400, 2), 500);
  EXPECT_EQ(poster_fan::decodeWidth(0.1, 1), 1);
}

}  // namespace
}  // namespace ombrix

/*
 * Joins one grid card to its list model: the model's row supplies the marks, and the card passes
 * focus, keys, clicks, visibility and ticking back with its row number. Row data enters through
 * readRow, which stores the marks, signals QML and lets updateParts make or drop the optional QML
 * children. Focus and press each drive an animated value, and updateScale combines the two. Order
 * matters at both ends: nothing is built or reported as shown before componentComplete, and hidden
 * reports the end once, whichever of context end or destructor comes first.
 */
#include "app/kit/channel_card_item.h"

#include <utility>

#include <QEasingCurve>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlInfo>
#include <QVariantAnimation>

#include "app/kit/channel_card_chrome.h"
#include "app/kit/channel_card_title.h"
#include "app/kit/channel_cards_model.h"
#include "runtime/focus/ticker_mode.h"
#include "runtime/focus/tv_home_focus_tracker.h"

namespace ombrix {

namespace {

// The parts a card makes when it needs them lie in the kit's module, beside
// the card.
const char* const kPartsFolder = "qrc:/qt/qml/Ombrix/Kit/";
const char* const kFocusRingFile = "ChannelCardFocusRing.qml";
const char* const kProgrammeFile = "ChannelCardProgramme.qml";
const char* const kOverlayFile = "ChannelCardOverlay.qml";

constexpr int kFocusMs = 200;
constexpr int kPressDownMs = 90;
constexpr int kPressUpMs = 150;

// A single cubic segment from the implied start (0, 0); the last point has to be (1, 1), where an
// easing curve ends.
QEasingCurve pressEasing() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0.2, 0.0), QPointF(0.0, 1.0), QPointF(1.0, 1.0));
  return curve;
}

// Runs `animation` from where its value is now to `to`.
void runTowards(QVariantAnimation* animation, qreal from, qreal to, int ms) {
  // Stopping first lets a running animation be turned round midway. If focus is lost at 0.4, the
  // value runs from 0.4 to 0 without a jump, over the full duration.
  animation->stop();
  animation->setDuration(ms);
  animation->setStartValue(from);
  animation->setEndValue(to);
  animation->start();
}

// As a Loader lets its item go: out of the scene now, deleted later.
void dropPart(QQuickItem* part) {
  if (!part) return;
  // Hiding and unparenting take effect at once, while deletion waits for the event loop, so a
  // handler of the part that is still running does not lose its object. A QPointer to the part
  // stays set until then, so callers overwrite theirs.
  part->setVisible(false);
  part->setParentItem(nullptr);
  part->deleteLater();
}

}  // namespace

ChannelCardItem::ChannelCardItem(QQuickItem* parent) : QQuickItem(parent) {
  setFlag(ItemIsFocusScope);
  setActiveFocusOnTab(true);
  // A QQuickItem accepts no mouse buttons by default; without this the mouse handlers below would
  // not be called.
  setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
}

ChannelCardItem::~ChannelCardItem() { hidden(); }

void ChannelCardItem::setCards(ChannelCardsModel* cards) {
  if (cards_ == cards) return;
  // Drops the old model's row updates, which would otherwise still trigger readRow against the new
  // one.
  if (cards_) disconnect(cards_, nullptr, this, nullptr);
  cards_ = cards;
  if (cards_) {
    connect(cards_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& first, const QModelIndex& last) {
              // Both ends of the range are inclusive: a change of rows 4 to 9 makes card 7 read
              // again, and card 10 ignores it.
              if (index_ >= first.row() && index_ <= last.row()) readRow();
            });
  }
  // The scale depends on the model's TV setting, so a new model can change it even when no
  // animation runs.
  updateScale();
  readRow();
  emit cardsChanged();
}

void ChannelCardItem::setIndex(int index) {
  if (index_ == index) return;
  // Registered under its old row, the card would stand for the wrong one.
  if (shown_) TvHomeFocusTracker::unregister(this);
  index_ = index;
  readRow();
  emit indexChanged();
}

// Cards and index may be set in either order; until both are usable this returns and keeps the
// marks it has. Equal marks end here too, so a change report that alters nothing for this card
// causes no binding updates and no part changes.
void ChannelCardItem::readRow() {
  if (!cards_ || index_ < 0 || index_ >= cards_->count()) return;
  const ChannelCardMarks& marks = cards_->marks(index_);
  if (marks == marks_) return;
  marks_ = marks;
  emit rowChanged();
  updateParts();
}

void ChannelCardItem::componentComplete() {
  QQuickItem::componentComplete();
  // Parts wait until now because they attach to child items declared in QML, which are sure to
  // exist only once the card is complete. Earlier calls from readRow return at once.
  updateParts();
  // A delegate's context ends when its view lets go of it, before the item
  // itself goes (later, or pooled): the card is gone from then on.
  if (QObject* attached = qmlAttachedPropertiesObject<QQmlComponent>(this)) {
    // Connected by signal name because the type of the attached Component object is not public in
    // Qt.
    connect(attached, SIGNAL(destruction()), this, SLOT(contextEnded()));
  }
  followTickerModes();
  // A card counts as ticking when it is reported as shown. Setting the flag first means the
  // updateTicking below tells the model only if the card starts out paused.
  ticking_ = true;
  if (cards_) {
    shown_ = true;
    cards_->cardShown(index_, this);
  }
  updateTicking();
}

// Rebuilds the list from the parent chain. The old connections go first, otherwise a mode still
// above the card would be connected twice.
void ChannelCardItem::followTickerModes() {
  for (const QPointer<TickerMode>& mode : tickerModes_) {
    if (mode) disconnect(mode, nullptr, this, nullptr);
  }
  tickerModes_.clear();
  for (QQuickItem* up = parentItem(); up; up = up->parentItem()) {
    if (auto* mode = qobject_cast<TickerMode*>(up)) {
      tickerModes_.emplace_back(mode);
      connect(mode, &TickerMode::activeChanged, this, &ChannelCardItem::updateTicking);
    }
  }
}

// Ticking needs the card visible and every mode above it active; a mode that has been destroyed no
// longer counts. Only a change is reported, and only between cardShown and cardHidden.
void ChannelCardItem::updateTicking() {
  bool ticking = isVisible();
  for (const QPointer<TickerMode>& mode : tickerModes_)
    ticking = ticking && (!mode || mode->active());
  if (ticking == ticking_) return;
  ticking_ = ticking;
  if (shown_ && cards_) cards_->cardTicking(this, ticking_);
}

void ChannelCardItem::contextEnded() {
  // Its bindings are gone: the card no longer follows its row.
  if (cards_) disconnect(cards_, nullptr, this, nullptr);
  hidden();
}

// Reached from both contextEnded and the destructor. The flag is cleared before the call, so the
// model hears of it once even if the call leads back here.
void ChannelCardItem::hidden() {
  if (!shown_) return;
  shown_ = false;
  if (cards_) cards_->cardHidden(index_, this);
}

void ChannelCardItem::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickItem::itemChange(change, value);
  // Handled ahead of the completeness check, so focus gained while the card is still being created
  // is not lost.
  if (change == ItemActiveFocusHasChanged) focusChanged(value.boolValue);
  if (!isComponentComplete()) return;
  if (change == ItemParentHasChanged || change == ItemSceneChange) {
    followTickerModes();
    updateTicking();
  } else if (change == ItemVisibleHasChanged) {
    updateTicking();
  }
}

void ChannelCardItem::focusChanged(bool focused) {
  // The focused card draws above its neighbours.
  setZ(focused ? 1 : 0);
  if (!focusAnimation_) {
    focusAnimation_ = new QVariantAnimation(this);
    focusAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(focusAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      focusValue_ = v.toReal();
      updateScale();
      emit focusValueChanged();
    });
  }
  runTowards(focusAnimation_, focusValue_, focused ? 1 : 0, kFocusMs);
  // The ring is kept after focus leaves and reused. If it could not be made, the pointer stays
  // null and the next focus tries again.
  if (focused && !focusRing_) makeFocusRing();
  if (!cards_) return;
  if (focused) {
    cards_->focusGained(index_, this);
  } else {
    cards_->focusLost(index_, this);
  }
}

void ChannelCardItem::press(bool down) {
  if (!pressAnimation_) {
    pressAnimation_ = new QVariantAnimation(this);
    pressAnimation_->setEasingCurve(pressEasing());
    connect(pressAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      pressValue_ = v.toReal();
      updateScale();
      emit pressValueChanged();
    });
  }
  runTowards(pressAnimation_, pressValue_, down ? 1 : 0, down ? kPressDownMs : kPressUpMs);
}

void ChannelCardItem::updateScale() {
  const bool tv = cards_ && cards_->tv();
  // The two effects multiply: focused and pressed gives 1.05 × 0.97 = 1.0185, while on TV a
  // pressed card is 0.97 whatever its focus.
  setScale((tv ? 1 : 1 + 0.05 * focusValue_) * (1 - 0.03 * pressValue_));
}

// Looks at direct children only and returns the first match, or null; makePart accepts a null
// parent and then makes nothing.
template <typename T>
T* ChannelCardItem::child() const {
  for (QQuickItem* item : childItems()) {
    if (auto* found = qobject_cast<T*>(item)) return found;
  }
  return nullptr;
}

QQuickItem* ChannelCardItem::makePart(const char* file, QQuickItem* parent,
                                      const QVariantMap& properties) {
  QQmlEngine* engine = qmlEngine(this);
  if (!parent || !engine) return nullptr;
  // One component per engine and file: a grid of live channels makes a
  // programme line for most of its cards.
  static QHash<std::pair<QQmlEngine*, const char*>, QPointer<QQmlComponent>> components;
  // The key compares the file by pointer, not by text, so callers should pass the constants above.
  // The engine owns the component, and the QPointer turns null when it goes, so a later engine at
  // the same address gets a fresh one.
  QPointer<QQmlComponent>& component = components[{engine, file}];
  if (!component) {
    component = new QQmlComponent(
        engine, QUrl(QString::fromLatin1(kPartsFolder) + QString::fromLatin1(file)), engine);
  }
  QObject* made = component->beginCreate(qmlContext(this));
  auto* part = qobject_cast<QQuickItem*>(made);
  if (!part) {
    delete made;
    qmlWarning(this) << component->errorString();
    return nullptr;
  }
  // Required properties have to be set between beginCreate and completeCreate. The parents are set
  // there too, so bindings that use the parent find it when they first run. The QObject parent
  // also owns the part.
  component->setInitialProperties(part, properties);
  part->setParent(parent);
  part->setParentItem(parent);
  component->completeCreate();
  return part;
}

void ChannelCardItem::makeFocusRing() {
  focusRing_ = makePart(kFocusRingFile, child<ChannelCardChrome>(),
                        {{QStringLiteral("card"), QVariant::fromValue(this)}});
}

void ChannelCardItem::updateParts() {
  if (!isComponentComplete()) return;
  const bool wantsProgramme = marks_.live && !marks_.programmeTitle.isEmpty();
  // Acts only when the need for the line and its presence differ, so a new programme title alone
  // keeps the existing line. After a failed creation the pointer is null, and the next changed row
  // tries again.
  if (wantsProgramme != (programmeLine_ != nullptr)) {
    dropPart(programmeLine_);
    programmeLine_ = wantsProgramme
                         ? makePart(kProgrammeFile, this,
                                    {{QStringLiteral("card"), QVariant::fromValue(this)},
                                     {QStringLiteral("title"),
                                      QVariant::fromValue<QQuickItem*>(child<ChannelCardTitle>())}})
                         : nullptr;
    emit programmeLineChanged();
  }
  if (marks_.overlay != (overlay_ != nullptr)) {
    dropPart(overlay_);
    overlay_ = marks_.overlay ? makePart(kOverlayFile, child<ChannelCardChrome>(),
                                         {{QStringLiteral("card"), QVariant::fromValue(this)}})
                              : nullptr;
  }
}

void ChannelCardItem::keyPressEvent(QKeyEvent* event) {
  // An event left unaccepted travels on to the parent item, which is also what happens without a
  // model.
  event->setAccepted(cards_ &&
                     cards_->keyPressed(index_, event->key(), static_cast<int>(event->modifiers()),
                                        event->isAutoRepeat()));
}

void ChannelCardItem::keyReleaseEvent(QKeyEvent* event) {
  event->setAccepted(cards_ && cards_->keyReleased(index_, event->key(), event->isAutoRepeat()));
}

void ChannelCardItem::mousePressEvent(QMouseEvent* event) {
  // The latest button wins. With left held and right then pressed, releasing right is a secondary
  // click, and the later release of left matches nothing.
  pressedButton_ = event->button();
  if (pressedButton_ == Qt::LeftButton) press(true);
  event->accept();
}

void ChannelCardItem::mouseReleaseEvent(QMouseEvent* event) {
  // Copied and cleared before the model is called, so the press is already over if the click
  // changes the card or its page.
  const Qt::MouseButton button = pressedButton_;
  pressedButton_ = Qt::NoButton;
  press(false);
  event->accept();
  // A click needs the same button released inside the card; dragging off and letting go only
  // undoes the press effect.
  if (button != event->button() || !contains(event->position()) || !cards_) return;
  if (button == Qt::RightButton) {
    cards_->secondaryClicked(index_);
  } else {
    cards_->tapped(index_);
  }
}

void ChannelCardItem::mouseUngrabEvent() {
  // After an ordinary release the button is already cleared, so an ungrab that follows it does not
  // restart the animation.
  if (pressedButton_ == Qt::NoButton) return;
  pressedButton_ = Qt::NoButton;
  press(false);
}

}  // namespace ombrix

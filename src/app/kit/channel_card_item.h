#pragma once

#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>

#include <vector>

#include "app/kit/channel_card_marks.h"
#include "app/kit/channel_cards_model.h"

class QVariantAnimation;

namespace ombrix {

class TickerMode;

// The root of a poster card (QML: `ChannelCardItem`, the base of
// `ChannelCard`): its behaviour as one native item, since a grid makes a
// row of cards in the frame a page arrives and every handler, binding and
// attached object a card makes counts there.
//
// - It is a focus scope that takes the focus by Tab. Keys go to `cards`
//   (`keyPressed`, `keyReleased`) with the card's `index`; a key it did not
//   take goes on to the parent.
// - A left or right click on it is a tap or a secondary click of its row;
//   a left press eases `pressValue` to 1 and a release (or a drag that
//   takes the press away) back to 0.
// - Focus eases `focusValue` towards 1 (200 ms) and back; the card grows by
//   5 % with it (not on TV), shrinks by 3 % while pressed, and draws above
//   its neighbours while focused. On its first focus it makes its focus ring
//   (`ChannelCardFocusRing.qml`) over its artwork, the child of type
//   `ChannelCardChrome`. The same way it makes the marks layer over the
//   artwork and a live channel's programme line under its title (the child
//   of type `ChannelCardTitle`) only while its row has them: most cards of a
//   grid have neither.
// - It reads its row's marks from `cards` (the properties below), again
//   when its index changes or the list reports its row changed: a delegate
//   that took them as required properties would have them looked up by
//   name, one by one, for every card made.
// - It tells `cards` when it is shown (complete), focused or unfocused, and
//   gone (its QML context ends, as a delegate's does when its view lets go of
//   it, or it is destroyed); and whether it ticks: it does while it is
//   visible (its page is not hidden, as a covered page of the stack is) and
//   no TickerMode above it is paused (a hidden tab).
// - A card whose row changes leaves the TV home focus tracker (it registers
//   again under its new row when it next takes the focus).
//
// Thread affinity: the UI thread.
class ChannelCardItem : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(
      ombrix::ChannelCardsModel* cards READ cards WRITE setCards NOTIFY cardsChanged REQUIRED FINAL)
  Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged REQUIRED FINAL)
  // 0 unfocused … 1 focused; 0 … 1 pressed.
  Q_PROPERTY(qreal focusValue READ focusValue NOTIFY focusValueChanged FINAL)
  Q_PROPERTY(qreal pressValue READ pressValue NOTIFY pressValueChanged FINAL)
  // The row's marks (ChannelCardMarks).
  Q_PROPERTY(QString title READ title NOTIFY rowChanged FINAL)
  Q_PROPERTY(int titleLines READ titleLines NOTIFY rowChanged FINAL)
  Q_PROPERTY(bool live READ live NOTIFY rowChanged FINAL)
  Q_PROPERTY(QString artworkUrl READ artworkUrl NOTIFY rowChanged FINAL)
  Q_PROPERTY(QUrl artworkSource READ artworkSource NOTIFY rowChanged FINAL)
  Q_PROPERTY(int decodeCap READ decodeCap NOTIFY rowChanged FINAL)
  Q_PROPERTY(bool coverArtwork READ coverArtwork NOTIFY rowChanged FINAL)
  Q_PROPERTY(QString programmeTitle READ programmeTitle NOTIFY rowChanged FINAL)
  Q_PROPERTY(bool showRating READ showRating NOTIFY rowChanged FINAL)
  Q_PROPERTY(QString ratingText READ ratingText NOTIFY rowChanged FINAL)
  Q_PROPERTY(qreal ratingBottom READ ratingBottom NOTIFY rowChanged FINAL)
  Q_PROPERTY(bool overlay READ overlay NOTIFY rowChanged FINAL)
  // A live channel's programme line under the title while it has a
  // programme (`ChannelCardProgramme.qml`); null otherwise.
  Q_PROPERTY(QQuickItem* programmeLine READ programmeLine NOTIFY programmeLineChanged FINAL)

 public:
  explicit ChannelCardItem(QQuickItem* parent = nullptr);
  ~ChannelCardItem() override;

  ChannelCardsModel* cards() const { return cards_; }
  void setCards(ChannelCardsModel* cards);
  int index() const { return index_; }
  void setIndex(int index);
  qreal focusValue() const { return focusValue_; }
  qreal pressValue() const { return pressValue_; }
  QString title() const { return marks_.title; }
  int titleLines() const { return marks_.titleLines; }
  bool live() const { return marks_.live; }
  QString artworkUrl() const { return marks_.artworkUrl; }
  QUrl artworkSource() const { return marks_.artworkSource; }
  int decodeCap() const { return marks_.decodeCap; }
  bool coverArtwork() const { return marks_.coverArtwork; }
  QString programmeTitle() const { return marks_.programmeTitle; }
  bool showRating() const { return marks_.showRating; }
  QString ratingText() const { return marks_.ratingText; }
  qreal ratingBottom() const { return marks_.ratingBottom; }
  bool overlay() const { return marks_.overlay; }
  QQuickItem* programmeLine() const { return programmeLine_; }

 signals:
  void cardsChanged();
  void indexChanged();
  void focusValueChanged();
  void pressValueChanged();
  void rowChanged();
  void programmeLineChanged();

 protected:
  void componentComplete() override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseUngrabEvent() override;

 private slots:
  void contextEnded();

 private:
  template <typename T>
  T* child() const;
  // Makes the kit's QML file `file` as a child of `parent`, with its
  // required `properties`; null (and a warning) when it cannot.
  QQuickItem* makePart(const char* file, QQuickItem* parent, const QVariantMap& properties);
  // Makes or drops the parts the row's marks call for.
  void updateParts();
  void readRow();
  void hidden();
  // Follows the ticker modes above the card (its parents change).
  void followTickerModes();
  void updateTicking();
  void focusChanged(bool focused);
  void press(bool down);
  void makeFocusRing();
  void updateScale();

  QPointer<ChannelCardsModel> cards_;
  int index_ = -1;
  ChannelCardMarks marks_;
  qreal focusValue_ = 0;
  qreal pressValue_ = 0;
  // Made on first use; children of the card.
  QVariantAnimation* focusAnimation_ = nullptr;
  QVariantAnimation* pressAnimation_ = nullptr;
  QQuickItem* focusRing_ = nullptr;
  QPointer<QQuickItem> programmeLine_;
  // The marks layer over the artwork (`ChannelCardOverlay.qml`), while the
  // row has any mark beside the rating.
  QPointer<QQuickItem> overlay_;
  Qt::MouseButton pressedButton_ = Qt::NoButton;
  bool shown_ = false;
  bool ticking_ = true;
  std::vector<QPointer<TickerMode>> tickerModes_;
};

}  // namespace ombrix

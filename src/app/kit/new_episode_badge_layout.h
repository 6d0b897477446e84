#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace ombrix {

// The geometry of the new-episodes badge for a count: a front card with
// "+N" ("99+" from 100 on), 32 wide for labels of two characters and 40
// otherwise, 23 high, and up to two back cards behind it (one for 2, two
// from 3), each 3 further right and 3 higher; the whole is
// (card width + 3 × back cards) by (23 + 3 × back cards). Nothing below 1.
class NewEpisodeBadgeLayout : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int count READ count WRITE setCount NOTIFY changed)
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  Q_PROPERTY(QString label READ label NOTIFY changed)
  Q_PROPERTY(int cardWidth READ cardWidth NOTIFY changed)
  Q_PROPERTY(int backCards READ backCards NOTIFY changed)
  Q_PROPERTY(int width READ width NOTIFY changed)
  Q_PROPERTY(int height READ height NOTIFY changed)
  Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY changed)

 public:
  static constexpr int kCardHeight = 23;
  static constexpr int kStep = 3;

  explicit NewEpisodeBadgeLayout(QObject* parent = nullptr) : QObject(parent) {}

  int count() const { return count_; }
  void setCount(int count);
  bool shown() const { return count_ >= 1; }
  QString label() const;
  int cardWidth() const;
  int backCards() const;
  int width() const { return shown() ? cardWidth() + kStep * backCards() : 0; }
  int height() const { return shown() ? kCardHeight + kStep * backCards() : 0; }
  // "1 new episode", "12 new episodes".
  QString accessibleName() const;

 signals:
  void changed();

 private:
  int count_ = 0;
};

}  // namespace ombrix

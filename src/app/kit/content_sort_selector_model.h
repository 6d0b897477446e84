#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>

namespace ombrix {

// One entry of the sort drop-down: the key its grid is read with and its label.
struct ContentSortEntry {
  std::string key;
  QString label;
};

// The keys a poster grid may offer, in menu order: the optional ones first
// ("favorites_order", "source_order", "added_desc", each when asked for),
// then the ten standard keys from "popularity_desc" to "title_desc".
std::vector<ContentSortEntry> contentSortEntries(bool addedDesc, bool sourceOrder,
                                                 bool favoritesOrder);
// The label of a key; any key of no entry reads "Most popular".
QString contentSortLabel(std::string_view key);
// The menu's tallest height in a window of `windowHeight`.
inline qreal contentSortMenuMaxHeight(qreal windowHeight) { return 0.7 * windowHeight; }

// The sort drop-down of a poster grid (ContentSortSelector.qml): its
// entries, the current value's label and entry (none for a key outside the
// list, which still reads "Most popular"), and the choice. A choice of the
// entry already current is reported too; the grid decides what it means.
//
// Thread affinity: the UI thread.
class ContentSortSelectorModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the grid that sorts")
  Q_PROPERTY(QVariantList entries READ entries CONSTANT)
  Q_PROPERTY(QString label READ label NOTIFY valueChanged)
  Q_PROPERTY(int currentIndex READ currentIndex NOTIFY valueChanged)

 public:
  ContentSortSelectorModel(bool addedDesc, bool sourceOrder, bool favoritesOrder,
                           QObject* parent = nullptr);

  const std::vector<ContentSortEntry>& entryList() const { return entries_; }
  QVariantList entries() const;
  const std::string& value() const { return value_; }
  void setValue(std::string key);
  QString label() const { return contentSortLabel(value_); }
  int currentIndex() const;

  // The entry of `index` was chosen: `chosen` with its key (nothing for an
  // index outside the list, a cleared choice).
  Q_INVOKABLE void choose(int index);
  Q_INVOKABLE static qreal menuMaxHeight(qreal windowHeight) {
    return contentSortMenuMaxHeight(windowHeight);
  }

 signals:
  void valueChanged();
  void chosen(const QString& key);

 private:
  std::vector<ContentSortEntry> entries_;
  std::string value_;
};

}  // namespace ombrix

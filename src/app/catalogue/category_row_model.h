#pragma once

#include <memory>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include "app/catalogue/catalogue_services.h"
#include "app/kit/channel_cards_model.h"
#include "models/category_with_channels.h"

namespace ombrix {

// One category row of a catalogue tab (CategoryRow.qml): the name, the
// "See All" link (a card after the last one on TV) to the category page, and
// the first channels as poster cards. A live card plays with the row's live
// channels as its zapping list; other cards open their title. Off TV the
// last card keeps the next arrow; on TV it moves on to the see-all card.
//
// Thread affinity: the UI thread.
class CategoryRowModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the tab that lists the categories")
  Q_PROPERTY(QString name READ name CONSTANT)
  Q_PROPERTY(QString seeAllLabel READ seeAllLabel CONSTANT)
  Q_PROPERTY(bool tv READ tv CONSTANT)
  Q_PROPERTY(ombrix::ChannelCardsModel* cards READ cards CONSTANT)

 public:
  CategoryRowModel(CatalogueServices services, CategoryWithChannels category, std::string type,
                   std::function<void()> navigatePrevious = {}, QObject* parent = nullptr);
  ~CategoryRowModel() override;

  QString name() const { return QString::fromStdString(category_.name); }
  QString seeAllLabel() const;
  bool tv() const { return services_.tv; }
  ChannelCardsModel* cards() const { return cards_.get(); }

  // Pushes the category page: "/category/<id>" with {"name", "type"}.
  Q_INVOKABLE void seeAll();
  // The row's sizes in a window: width (of a card), rowHeight, padding, by
  // the card scale in effect at the row.
  Q_INVOKABLE QVariantMap layout(qreal cardScale, qreal windowWidth, qreal windowHeight,
                                 qreal textScale) const;

 private:
  CatalogueServices services_;
  CategoryWithChannels category_;
  std::string type_;
  std::unique_ptr<ChannelCardsModel> cards_;
};

}  // namespace ombrix

/*
 * Holds one category and its cards for a tab row: the constructor fills the card model once, and
 * later calls only open a channel, push the category page or work out sizes. Nothing is watched
 * here, so a changed category needs a new row model.
 */
#include "app/catalogue/category_row_model.h"

#include "app/kit/responsive.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

CategoryRowModel::CategoryRowModel(CatalogueServices services, CategoryWithChannels category,
                                   std::string type, std::function<void()> navigatePrevious,
                                   QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      category_(std::move(category)),
      type_(std::move(type)) {
  ChannelCardsModel::Services s;
  s.container = services_.container;
  s.activate = [this](int, const Channel& channel) {
    services_.open(channel, cards_->channels(), category_.id);
  };
  s.navigatePrevious = std::move(navigatePrevious);
  // The category id keeps the focus key of this row apart from those of other categories.
  s.focusRowId = "category:" + category_.id;
  cards_ = std::make_unique<ChannelCardsModel>(ChannelCardsModel::Style::Plain, std::move(s));
  cards_->setTrailingCard(services_.tv);
  std::vector<Channel> channels;
  channels.reserve(category_.channels.size());
  // Null references are skipped and the rest are copied, so the cards do not depend on category_
  // afterwards.
  for (const ChannelRef& c : category_.channels) {
    if (c) channels.push_back(*c);
  }
  cards_->setChannels(std::move(channels));
}

CategoryRowModel::~CategoryRowModel() = default;

QString CategoryRowModel::seeAllLabel() const {
  return AppLocalizations::instance().seeAllCategory(name());
}

void CategoryRowModel::seeAll() {
  // Without a push callback the link does nothing.
  if (!services_.push) return;
  services_.push("/category/" + category_.id,
                 RouteExtraMap{{"name", std::any(category_.name)}, {"type", std::any(type_)}});
}

QVariantMap CategoryRowModel::layout(qreal cardScale, qreal windowWidth, qreal windowHeight,
                                     qreal textScale) const {
  // Apart from the TV flag the sizes come from the arguments alone, so the view must ask again
  // when the window or a scale changes.
  ResponsiveContext c;
  c.width = windowWidth;
  c.height = windowHeight;
  c.cardScale = cardScale;
  c.textScale = textScale;
  c.isTv = services_.tv;
  return {{"width", responsive::cardWidth(c)},
          {"rowHeight", responsive::contentRowHeight(c)},
          {"padding", responsive::horizontalPadding(c)}};
}

}  // namespace ombrix

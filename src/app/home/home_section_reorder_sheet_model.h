#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>

#include "app/kit/content_model.h"
#include "core/home/home_sections.h"
#include "runtime/state/container.h"

namespace ombrix {

// One style choice of a card: the section's own, or one add-on catalogue's
// (then with its "add-on · catalogue (type)" text).
struct HomeSectionStyleChoice {
  std::string styleKey;
  std::string text;  // empty for a section's own choice
  HomeCardStyle selected = HomeCardStyle::poster;
};

// One card of the reorder sheet.
struct HomeSectionCard {
  std::string id;
  QString label;
  QString subtitle;  // the style's label where the section has its own
  bool hidden = false;
  // The style area: one choice for a styled section, one per add-on
  // catalogue for the add-on section, none otherwise.
  bool hasStyleArea = false;
  std::vector<HomeSectionStyleChoice> styles;
};

// The home section reorder sheet (HomeSectionReorderSheet.qml): every
// section of the Home tab in the resolved order, each to move (a drop on
// the desktop, Up and Down on TV), hide or show, and, where its cards have
// a choosable shape, to style; "Reset" restores the default order, shows
// everything, sets every style to poster and clears the hero's
// preferences. Every action goes at once to the layout notifiers, which
// store it; the cards follow their values. There is no save step.
//
// Thread affinity: the UI thread.
class HomeSectionReorderSheetModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool tv READ tv WRITE setTv NOTIFY changed)
  Q_PROPERTY(ombrix::HomeSectionReorderSheetModel::Body body READ body NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  // Cards {key, label, subtitle, hidden, hasStyleArea, expanded, canMoveUp,
  // canMoveDown, styles: [{styleKey, text, selected}]}.
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

 public:
  enum class Body { loading, error, data };
  Q_ENUM(Body)

  explicit HomeSectionReorderSheetModel(QObject* parent = nullptr);
  // Over `container` (outlives the model), started at once.
  HomeSectionReorderSheetModel(state::ProviderContainer* container, bool tv,
                               QObject* parent = nullptr);

  bool tv() const { return tv_; }
  void setTv(bool tv);
  Body body() const;
  QString errorText() const;
  QVariantList rows() const;

  // The displayed order and its cards.
  std::vector<std::string> order() const;
  std::vector<HomeSectionCard> cards() const;
  // The collection row ids of the configuration, with their titles.
  std::vector<std::pair<std::string, std::string>> collectionRows() const;

  // The drop: the card at `from` lands at `to`, its index after the move.
  Q_INVOKABLE void move(int from, int to);
  Q_INVOKABLE void moveUp(int index);
  Q_INVOKABLE void moveDown(int index);
  Q_INVOKABLE void toggleVisibility(int index);
  // The label button: expands this card (collapsing another) or collapses it.
  Q_INVOKABLE void toggleExpanded(int index);
  // A tile of a style selector (0 poster, 1 wide, 2 large).
  Q_INVOKABLE void setStyle(const QString& styleKey, int style);
  Q_INVOKABLE void reset();
  // The error panel's retry: reads the stored order again.
  Q_INVOKABLE void retry();

  void start();
  void componentComplete() override;

 signals:
  void changed();

 private:
  state::ProviderContainer* container_ = nullptr;
  bool tv_ = false;
  std::optional<std::string> expanded_;
  std::vector<state::ProviderSubscription> subscriptions_;
};

// The label of a built-in section in the sheet.
QString homeSectionLabel(HomeSection section);
QString homeCardStyleLabel(HomeCardStyle style);

}  // namespace ombrix

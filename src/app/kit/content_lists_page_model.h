#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include "app/kit/content_action_feedback.h"
#include "base/async/clock.h"
#include "models/channel.h"
#include "runtime/state/container.h"

namespace ombrix {

// Namespace for the lists page's view enum (QML: `ContentListsView.Kind`).
namespace content_lists_view {
Q_NAMESPACE
QML_NAMED_ELEMENT(ContentListsView)
enum class Kind { loading, failed, empty, lists };
Q_ENUM_NS(Kind)
}  // namespace content_lists_view

// The second page of an item menu: the profile's custom lists (read-only
// ones left out) with a check on those holding the item, a toggle per list
// and the creation of a new list holding it. A list whose change is being
// sent ignores further toggles; failures show a toast with the humanized
// error. There is no success toast.
//
// Rows are maps {id, title, subtitle, selected, busy}.
//
// Thread affinity: the UI thread.
class ContentListsPageModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the item menu")
  Q_PROPERTY(ombrix::content_lists_view::Kind kind READ kind NOTIFY changed)
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  Q_PROPERTY(ombrix::ContentActionFeedback* feedback READ feedback CONSTANT)

 public:
  using Kind = content_lists_view::Kind;

  ContentListsPageModel(state::ProviderContainer* container, Channel channel, Clock& clock,
                        QObject* parent = nullptr);
  ~ContentListsPageModel() override;

  Kind kind() const { return kind_; }
  QVariantList rows() const { return rows_; }
  ContentActionFeedback* feedback() { return &feedback_; }

  Q_INVOKABLE void toggleList(const QString& listId);
  // Creates a list named `name` (trimmed by the dialog) holding the item.
  Q_INVOKABLE void createList(const QString& name);
  // The create dialog's submit rule: the trimmed name, or empty when it
  // must stay open.
  Q_INVOKABLE static QString acceptedListName(const QString& text) { return text.trimmed(); }
  // The page's back and close controls: back to the actions, or the whole
  // menu closed without a result.
  Q_INVOKABLE void back() { emit backRequested(); }
  Q_INVOKABLE void close() { emit closeRequested(); }

 signals:
  void changed();
  void backRequested();
  void closeRequested();

 private:
  void rebuild();
  QCoro::Task<void> toggle(std::string listId, bool member);
  QCoro::Task<void> create(std::string name);

  state::ProviderContainer* container_;
  Channel channel_;
  ContentActionFeedback feedback_;
  std::vector<state::ProviderSubscription> subscriptions_;
  std::set<std::string> pending_;
  std::set<std::string> members_;
  Kind kind_ = Kind::loading;
  QVariantList rows_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix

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

// Namespace for the add-to-list sheet's view enum (QML: `AddToListView.Kind`).
namespace add_to_list_view {
Q_NAMESPACE
QML_NAMED_ELEMENT(AddToListView)
enum class Kind { loading, failed, lists };
Q_ENUM_NS(Kind)
}  // namespace add_to_list_view

// The title page's add-to-list sheet: a checkbox row per list of the
// profile (read-only ones left out) ticked while the list holds the title,
// "Create new list" last, and the "New list" dialog's creation. A tick only
// changes when the membership cell reloads; failures show on the sheet's
// toast ("Failed: …", "Error creating list: …").
//
// Rows are maps {id, name, count, checked}.
//
// Thread affinity: the UI thread.
class AddToListSheetModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the title page's actions")
  Q_PROPERTY(ombrix::add_to_list_view::Kind kind READ kind NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  Q_PROPERTY(ombrix::ContentActionFeedback* feedback READ feedback CONSTANT)

 public:
  using Kind = add_to_list_view::Kind;

  AddToListSheetModel(state::ProviderContainer* container, Channel title, Clock& clock,
                      QObject* parent = nullptr);
  ~AddToListSheetModel() override;

  Kind kind() const { return kind_; }
  QString errorText() const { return errorText_; }
  QVariantList rows() const { return rows_; }
  ContentActionFeedback* feedback() { return &feedback_; }

  // A checkbox's change: adds the title to the list or removes it.
  Q_INVOKABLE void setMember(const QString& listId, bool member);
  // The dialog's "Create" and submit: false, doing nothing, for a name of
  // blanks (the dialog stays open); else the creation starts and
  // `created` or the failure toast follows.
  Q_INVOKABLE bool createList(const QString& name);

  // Completes when every change started so far has finished (tests).
  QCoro::Task<void> settled();

 signals:
  void changed();
  // The list was created with the title in it: the dialog closes.
  void created();
  void stepFinished();

 private:
  void rebuild();
  QCoro::Task<void> change(std::string listId, bool member);
  QCoro::Task<void> create(std::string name);

  state::ProviderContainer* container_;
  Channel title_;
  ContentActionFeedback feedback_;
  std::vector<state::ProviderSubscription> subscriptions_;
  Kind kind_ = Kind::loading;
  QString errorText_;
  QVariantList rows_;
  int running_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix

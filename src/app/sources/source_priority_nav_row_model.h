#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "app/kit/content_model.h"
#include "runtime/state/container.h"

namespace ombrix {

class AppContext;

// What the source-priority row of the sources page shows: the row that
// opens the priority sheet with two sources or more (or one source and a
// stream add-on); an inert row saying why when the page was opened for
// this setting ("source-priority") and there is nothing to order; else
// nothing.
enum class SourcePriorityRowMode { hidden, inert, row };
SourcePriorityRowMode sourcePriorityRowMode(int sourceCount, int streamAddonCount,
                                            bool shownAsTarget);

// Thread affinity: the UI thread.
class SourcePriorityNavRowModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool shownAsTarget READ shownAsTarget WRITE setShownAsTarget NOTIFY changed)
  Q_PROPERTY(ombrix::SourcePriorityNavRowModel::Mode mode READ mode NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)

 public:
  // The QML face of SourcePriorityRowMode (same order).
  enum class Mode { Hidden, Inert, Row };
  Q_ENUM(Mode)

  explicit SourcePriorityNavRowModel(QObject* parent = nullptr);
  explicit SourcePriorityNavRowModel(state::ProviderContainer* container,
                                     QObject* parent = nullptr);

  bool shownAsTarget() const { return shownAsTarget_; }
  void setShownAsTarget(bool value);
  Mode mode() const;
  QString subtitle() const;

  void start();
  void componentComplete() override;

 signals:
  void changed();

 private:
  int sourceCount() const;

  state::ProviderContainer* container_ = nullptr;
  bool shownAsTarget_ = false;
  bool started_ = false;
  state::ProviderSubscription subscription_;
};

}  // namespace ombrix

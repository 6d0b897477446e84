#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>

#include "runtime/state/container.h"

namespace ombrix {

class AppContent;

// What the source-priority row of the sources page shows: the row that
// opens the priority sheet with two sources or more (or one source and a
// stream add-on); an inert row saying why when the page was opened for
// this setting ("source-priority") and there is nothing to order; else
// nothing.
enum class SourcePriorityRowMode { hidden, inert, row };
SourcePriorityRowMode sourcePriorityRowMode(int sourceCount, int streamAddonCount,
                                            bool shownAsTarget);

// Thread affinity: the UI thread.
class SourcePriorityNavRowModel : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  Q_MOC_INCLUDE("app/app_content.h")
  QML_ELEMENT
  Q_PROPERTY(ombrix::AppContent* content READ content WRITE setContent NOTIFY contentChanged)
  Q_PROPERTY(bool shownAsTarget READ shownAsTarget WRITE setShownAsTarget NOTIFY changed)
  // "hidden", "inert" or "row".
  Q_PROPERTY(QString mode READ mode NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)

 public:
  explicit SourcePriorityNavRowModel(QObject* parent = nullptr);
  explicit SourcePriorityNavRowModel(state::ProviderContainer* container,
                                     QObject* parent = nullptr);

  AppContent* content() const { return content_; }
  void setContent(AppContent* content);
  bool shownAsTarget() const { return shownAsTarget_; }
  void setShownAsTarget(bool value);
  QString mode() const;
  QString subtitle() const;

  void start();
  void classBegin() override {}
  void componentComplete() override;

 signals:
  void contentChanged();
  void changed();

 private:
  int sourceCount() const;

  AppContent* content_ = nullptr;
  state::ProviderContainer* container_ = nullptr;
  bool shownAsTarget_ = false;
  bool started_ = false;
  state::ProviderSubscription subscription_;
};

}  // namespace ombrix

#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQmlParserStatus>

#include "runtime/state/container.h"

namespace ombrix {

class AppContent;

// The rule of the update badge: its dot shows exactly while the update
// status holds a settled `available` (no dot while loading, after a failure,
// when up to date or off).
//
// Thread affinity: the UI thread. Must not outlive its container.
class UpdateBadgeModel : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  Q_MOC_INCLUDE("app/app_content.h")
  QML_ELEMENT
  Q_PROPERTY(ombrix::AppContent* content READ content WRITE setContent NOTIFY contentChanged)
  Q_PROPERTY(bool dotVisible READ dotVisible NOTIFY dotVisibleChanged)

 public:
  explicit UpdateBadgeModel(QObject* parent = nullptr);
  // Watches `container` at once (tests, C++ owners).
  explicit UpdateBadgeModel(state::ProviderContainer& container, QObject* parent = nullptr);

  AppContent* content() const { return content_; }
  void setContent(AppContent* content);
  bool dotVisible() const { return dotVisible_; }

  void classBegin() override {}
  void componentComplete() override;

 signals:
  void contentChanged();
  void dotVisibleChanged();

 private:
  void watch(state::ProviderContainer& container);

  AppContent* content_ = nullptr;
  bool complete_ = false;
  bool dotVisible_ = false;
  state::ProviderSubscription subscription_;
};

}  // namespace ombrix

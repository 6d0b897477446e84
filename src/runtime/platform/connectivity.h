#pragma once

#include <QObject>

namespace ombrix {

// Whether the device is online, and when that changes. Lives on the UI thread.
class Connectivity : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  virtual bool isOnline() const = 0;

 signals:
  void onlineChanged(bool online);
};

// The desktop's network state through QNetworkInformation. Only a
// "disconnected" reachability counts as offline (a local-only network may
// still reach a server on the LAN); without a backend the device counts as
// online and never changes.
class SystemConnectivity final : public Connectivity {
  Q_OBJECT

 public:
  explicit SystemConnectivity(QObject* parent = nullptr);
  bool isOnline() const override { return online_; }
  // True when a QNetworkInformation backend reports the state.
  bool hasBackend() const { return hasBackend_; }

 private:
  bool online_ = true;
  bool hasBackend_ = false;
};

// A connectivity whose state tests set.
class FakeConnectivity final : public Connectivity {
  Q_OBJECT

 public:
  explicit FakeConnectivity(bool online = true, QObject* parent = nullptr)
      : Connectivity(parent), online_(online) {}
  bool isOnline() const override { return online_; }
  // Emits onlineChanged when the value changes.
  void setOnline(bool online) {
    if (online == online_) return;
    online_ = online;
    emit onlineChanged(online);
  }

 private:
  bool online_;
};

}  // namespace ombrix

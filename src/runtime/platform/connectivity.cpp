/*
 * Mirrors Qt's reachability into one cached flag. The constructor takes the first value without a
 * signal, then a connection updates the flag and emits onlineChanged when it flips.
 */
#include "runtime/platform/connectivity.h"

#include <QLoggingCategory>
#include <QNetworkInformation>

namespace ombrix {

namespace {
Q_LOGGING_CATEGORY(lcConnectivity, "ombrix.platform.connectivity")

bool isOnlineReachability(QNetworkInformation::Reachability r) {
  return r != QNetworkInformation::Reachability::Disconnected;
}
}  // namespace

SystemConnectivity::SystemConnectivity(QObject* parent) : Connectivity(parent) {
  if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
    qCInfo(lcConnectivity) << "[platform] no network-state backend; assuming online";
    return;
  }
  auto* info = QNetworkInformation::instance();
  hasBackend_ = true;
  online_ = isOnlineReachability(info->reachability());
  // Passing this as context ends the connection when either object is destroyed.
  connect(info, &QNetworkInformation::reachabilityChanged, this,
          [this](QNetworkInformation::Reachability r) {
            const bool online = isOnlineReachability(r);
            // Going from Site to Online changes the reachability but not the flag, so listeners
            // hear nothing.
            if (online == online_) return;
            online_ = online;
            emit onlineChanged(online);
          });
}

}  // namespace ombrix

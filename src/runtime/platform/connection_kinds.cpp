/*
 * Asks Qt's network information for the current link and maps it to a single name. Reachability is
 * decided first, and the transport medium is looked at only when the device is not disconnected.
 */
#include "runtime/platform/connection_kinds.h"

#include <stdexcept>

#include <QNetworkInformation>

namespace ombrix {

std::set<std::string> currentConnectionKinds() {
  // Only reachability is demanded of the backend. One that cannot tell the medium is accepted too,
  // and its unknown medium ends up as "other" below.
  if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability) ||
      !QNetworkInformation::instance()) {
    throw std::runtime_error("No network-state backend");
  }
  auto* info = QNetworkInformation::instance();
  if (info->reachability() == QNetworkInformation::Reachability::Disconnected) return {"none"};
  switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet:
      return {"ethernet"};
    case QNetworkInformation::TransportMedium::WiFi:
      return {"wifi"};
    case QNetworkInformation::TransportMedium::Cellular:
      return {"mobile"};
    case QNetworkInformation::TransportMedium::Bluetooth:
      return {"bluetooth"};
    default:
      return {"other"};
  }
}

}  // namespace ombrix

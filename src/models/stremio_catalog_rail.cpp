/*
 * Builds the route of a rail's page, encoding each part so that a "/" inside an id cannot split a
 * segment.
 */
#include "models/stremio_catalog_rail.h"

#include "base/text/uri_text.h"

namespace ombrix {

std::string StremioCatalogRail::catalogRoute() const {
  return "/stremio-catalog/" + encodeUriComponent(addonId) + "/" + encodeUriComponent(type) + "/" +
         encodeUriComponent(catalogId) + "?installation=" + encodeUriComponent(installationId);
}

}  // namespace ombrix

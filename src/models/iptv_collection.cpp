/*
 * Serialises a catalogue's identity as JSON, whose quoting keeps adjacent fields distinct.
 */
#include "models/iptv_collection.h"

#include <nlohmann/json.hpp>

namespace ombrix {

std::string CollectionCatalog::key() const {
  return nlohmann::json::array({extensionId, type, catalogId, genre.value_or("")}).dump();
}

}  // namespace ombrix

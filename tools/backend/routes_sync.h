#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace ombrix::standin {

class Database;
class StandinBackend;

// The resources of a catalogue sync (routes_sync.cpp). Call createSyncSchema
// beside createAccountSchema and registerSyncRoutes from registerRoutes.
void createSyncSchema(Database& db);
void registerSyncRoutes(StandinBackend& backend);  // /profiles/*/sources/*, /users/me/sources

// Stores (or replaces) a source of `userId`'s profile: "id", "name",
// "source_type", "url", "xtream_host", "xtream_username", "xtream_password",
// "is_active" (tests and scripts).
void storeSyncSource(Database& db, const std::string& userId, const std::string& profileId,
                     const nlohmann::json& source);

}  // namespace ombrix::standin

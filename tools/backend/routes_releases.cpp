// The release host of the desktop build: GET /releases/version-linux-appimage.json
// and the artifacts under /releases/ (outside "/api", no sign-in, byte ranges).
#include <httplib.h>
#include <zlib.h>

#include <cstdio>
#include <regex>
#include <stdexcept>

#include "backend/routes.h"
#include "backend/standin_backend.h"

#ifndef OMBRIX_STANDIN_RELEASE_VERSION
#define OMBRIX_STANDIN_RELEASE_VERSION "1.0.0"
#endif
#ifndef OMBRIX_STANDIN_RELEASE_BUILD
#define OMBRIX_STANDIN_RELEASE_BUILD "1"
#endif

namespace ombrix::standin {

namespace {

using Auth = StandinBackend::Auth;

constexpr size_t kAppImageSize = 1 << 20;

void createReleaseSchema(Database& db) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS release_manifest ("
      "  id INTEGER PRIMARY KEY CHECK (id = 1),"
      "  body TEXT NOT NULL);");
}

int64_t buildNumber() {
  try {
    return std::stoll(OMBRIX_STANDIN_RELEASE_BUILD);
  } catch (const std::exception&) {
    return 1;
  }
}

// The next patch version of "major.minor.patch" ("1.0.0" -> "1.0.1").
std::string nextVersion(const std::string& version) {
  const size_t dot = version.rfind('.');
  if (dot == std::string::npos) return version + ".1";
  int patch = 0;
  try {
    patch = std::stoi(version.substr(dot + 1));
  } catch (const std::exception&) {
  }
  return version.substr(0, dot + 1) + std::to_string(patch + 1);
}

// A small program in AppImage's place: a shell script that says what it is,
// padded to a size whose download can be watched.
std::string generatedAppImage(const std::string& version) {
  std::string script = "#!/bin/sh\necho \"Ombrix " + version + " (stand-in release)\"\nexit 0\n";
  script.reserve(kAppImageSize);
  for (size_t i = 0; script.size() < kAppImageSize; ++i)
    script.push_back(static_cast<char>('#' + (i * 7) % 64));
  script.back() = '\n';
  return script;
}

// One ustar entry (header and contents padded to 512 bytes).
void appendTarFile(std::string& out, const std::string& name, const std::string& data) {
  char header[512] = {};
  std::snprintf(header, 100, "%s", name.c_str());
  std::snprintf(header + 100, 8, "%07o", 0644);
  std::snprintf(header + 108, 8, "%07o", 0);
  std::snprintf(header + 116, 8, "%07o", 0);
  std::snprintf(header + 124, 12, "%011o", static_cast<unsigned>(data.size()));
  std::snprintf(header + 136, 12, "%011o", 0u);
  header[156] = '0';
  std::snprintf(header + 257, 6, "ustar");
  header[263] = '0';
  header[264] = '0';
  std::fill(header + 148, header + 156, ' ');
  unsigned sum = 0;
  for (unsigned char c : header) sum += c;
  std::snprintf(header + 148, 8, "%06o", sum);
  header[155] = ' ';
  out.append(header, sizeof header);
  out.append(data);
  out.append((512 - data.size() % 512) % 512, '\0');
}

std::string gzipped(const std::string& data) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  std::string out(deflateBound(&z, data.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (result != Z_STREAM_END) throw std::runtime_error("deflate failed");
  return out;
}

std::string generatedTarball(const std::string& version) {
  const std::string folder = "ombrix-linux-x64-" + version + "/";
  std::string tar;
  appendTarFile(tar, folder + "README",
                "Ombrix " + version + " (stand-in release): unpack and run ./ombrix\n");
  appendTarFile(tar, folder + "ombrix", generatedAppImage(version).substr(0, 4096));
  tar.append(1024, '\0');
  return gzipped(tar);
}

nlohmann::json currentManifest(Database& db) {
  const auto rows = db.query("SELECT body FROM release_manifest WHERE id = 1");
  if (!rows.empty()) return nlohmann::json::parse(rows[0][0].text);
  return {{"version", OMBRIX_STANDIN_RELEASE_VERSION},
          {"versionCode", buildNumber()},
          {"url",
           "/releases/Ombrix-" + std::string(OMBRIX_STANDIN_RELEASE_VERSION) + "-x86_64.AppImage"}};
}

}  // namespace

void registerReleaseRoutes(StandinBackend& backend) {
  StandinBackend* b = &backend;
  createReleaseSchema(backend.db());
  backend.routeOutsideApi("GET", "/releases/version-linux-appimage\\.json", Auth::none,
                          [b](Call& call) {
                            nlohmann::json manifest = currentManifest(b->db());
                            // Addresses on this host are made absolute for the caller.
                            auto url = manifest.find("url");
                            if (url != manifest.end() && url->is_string() &&
                                url->get<std::string>().rfind("/", 0) == 0) {
                              const std::string host = call.request.get_header_value("Host");
                              *url = "http://" + host + url->get<std::string>();
                            }
                            return Reply::json(manifest);
                          });
  backend.routeOutsideApi(
      "GET", "/releases/Ombrix-([A-Za-z0-9._+-]+)-x86_64\\.AppImage", Auth::none, [](Call& call) {
        Reply reply = Reply::raw(generatedAppImage(call.param(1)), "application/octet-stream");
        reply.headers.push_back({"ETag", "\"" + call.param(1) + "\""});
        return reply;
      });
  backend.routeOutsideApi("GET", "/releases/ombrix-linux-x64-([A-Za-z0-9._+-]+)\\.tar\\.gz",
                          Auth::none, [](Call& call) {
                            Reply reply =
                                Reply::raw(generatedTarball(call.param(1)), "application/gzip");
                            reply.headers.push_back({"ETag", "\"" + call.param(1) + "\""});
                            return reply;
                          });
}

void setReleaseManifest(Database& db, const std::optional<nlohmann::json>& manifest) {
  createReleaseSchema(db);
  if (!manifest) {
    db.run("DELETE FROM release_manifest");
    return;
  }
  db.run("INSERT OR REPLACE INTO release_manifest (id, body) VALUES (1, ?)", {manifest->dump()});
}

nlohmann::json publishNewerRelease(Database& db, ReleaseArtifact artifact) {
  const std::string version = nextVersion(OMBRIX_STANDIN_RELEASE_VERSION);
  const std::string path = artifact == ReleaseArtifact::appImage
                               ? "/releases/Ombrix-" + version + "-x86_64.AppImage"
                               : "/releases/ombrix-linux-x64-" + version + ".tar.gz";
  nlohmann::json manifest = {
      {"version", version},
      {"versionCode", buildNumber() + 1},
      {"url", path},
      {"notes", "Faster start-up and a fresher programme guide."},
      {"notesFr", "Démarrage plus rapide et guide des programmes plus frais."}};
  setReleaseManifest(db, manifest);
  return manifest;
}

}  // namespace ombrix::standin

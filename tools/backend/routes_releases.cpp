// The release host of the desktop build: GET /releases/version-linux-appimage.json
// and the artifacts under /releases/ (outside "/api", no sign-in, byte ranges).
#include <httplib.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <stdexcept>

#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "backend/token_crypto.h"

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

// A small program in AppImage's place: an x86-64 Linux executable that
// prints what it is and exits, marked as an AppImage (type 2) the way real
// ones are (the ELF identification's padding holds "AI" and the type), and
// padded to a size whose download can be watched.
std::string generatedAppImage(const std::string& version) {
  const std::string message = "Ombrix " + version + " (stand-in release)\n";
  constexpr uint64_t kBase = 0x400000;
  constexpr size_t kHeaders = 64 + 56;  // the ELF header and one program header
  auto little = [](std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
  };
  auto bytes = [](std::string& out, std::initializer_list<unsigned char> values) {
    for (unsigned char c : values) out.push_back(static_cast<char>(c));
  };
  // write(1, message, length); exit(0). The message follows the code.
  std::string code;
  bytes(code, {0xb8, 0x01, 0x00, 0x00, 0x00});              // mov eax, 1
  bytes(code, {0xbf, 0x01, 0x00, 0x00, 0x00});              // mov edi, 1
  bytes(code, {0x48, 0x8d, 0x35, 0x10, 0x00, 0x00, 0x00});  // lea rsi, [rip + 16]
  bytes(code, {0xba});                                      // mov edx, length
  little(code, message.size(), 4);
  bytes(code, {0x0f, 0x05});                    // syscall
  bytes(code, {0xb8, 0x3c, 0x00, 0x00, 0x00});  // mov eax, 60
  bytes(code, {0x31, 0xff});                    // xor edi, edi
  bytes(code, {0x0f, 0x05});                    // syscall
  const uint64_t loaded = kHeaders + code.size() + message.size();

  std::string out;
  // The identification: 64-bit, little-endian, version 1, then the mark.
  bytes(out, {0x7f, 'E', 'L', 'F', 2, 1, 1, 0, 'A', 'I', 2, 0, 0, 0, 0, 0});
  little(out, 2, 2);                 // an executable
  little(out, 0x3e, 2);              // x86-64
  little(out, 1, 4);                 // version
  little(out, kBase + kHeaders, 8);  // entry: the code after the headers
  little(out, 64, 8);                // program headers right after this one
  little(out, 0, 8);                 // no section headers
  little(out, 0, 4);                 // flags
  little(out, 64, 2);                // this header's size
  little(out, 56, 2);                // a program header's size
  little(out, 1, 2);                 // one of them
  little(out, 64, 2);                // a section header's size
  little(out, 0, 2);                 // none of them
  little(out, 0, 2);                 // no section names
  little(out, 1, 4);                 // a loaded segment
  little(out, 5, 4);                 // read and execute
  little(out, 0, 8);                 // from the file's start
  little(out, kBase, 8);             // at the base address
  little(out, kBase, 8);
  little(out, loaded, 8);  // its length in the file
  little(out, loaded, 8);  // and in memory
  little(out, 0x1000, 8);  // page aligned
  out += code;
  out += message;
  out.reserve(kAppImageSize);
  for (size_t i = 0; out.size() < kAppImageSize; ++i)
    out.push_back(static_cast<char>('#' + (i * 7) % 64));
  return out;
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

// The manifest's "size" and "sha256" of an artifact of this host.
void describeArtifact(nlohmann::json& manifest, const std::string& bytes) {
  manifest["size"] = bytes.size();
  manifest["sha256"] = sha256Hex(bytes);
}

nlohmann::json currentManifest(Database& db) {
  const auto rows = db.query("SELECT body FROM release_manifest WHERE id = 1");
  if (!rows.empty()) return nlohmann::json::parse(rows[0][0].text);
  nlohmann::json manifest = {
      {"version", OMBRIX_STANDIN_RELEASE_VERSION},
      {"versionCode", buildNumber()},
      {"url",
       "/releases/Ombrix-" + std::string(OMBRIX_STANDIN_RELEASE_VERSION) + "-x86_64.AppImage"}};
  describeArtifact(manifest, generatedAppImage(OMBRIX_STANDIN_RELEASE_VERSION));
  return manifest;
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
  describeArtifact(manifest, artifact == ReleaseArtifact::appImage ? generatedAppImage(version)
                                                                   : generatedTarball(version));
  setReleaseManifest(db, manifest);
  return manifest;
}

}  // namespace ombrix::standin

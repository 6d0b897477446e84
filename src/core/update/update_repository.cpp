/*
 * Fetches the release manifest and brings the matching artifact into the download folder. A
 * download is written to a ".part" file, checked on a background task for length, signature and
 * digest, and only then renamed to its final name. A file already under that name goes through the
 * same check and is reused when it passes. Interrupted transfers keep their partial file for a
 * later resume, while refused content is deleted with its transfer state.
 */
#include "core/update/update_repository.h"

#include <array>
#include <fstream>
#include <system_error>
#include <vector>

#include <QDebug>
#include <QUrl>

#include "base/async/async.h"
#include "base/crypto/digest.h"
#include "base/errors/errors.h"
#include "base/logging/log_categories.h"
#include "core/update/release_config.h"
#include "runtime/http/http_client.h"
#include "runtime/platform/app_directories.h"
#include "runtime/transfer/transfer_client.h"

namespace ombrix {

namespace fs = std::filesystem;

namespace {

// Adds a trust anchor to every request of the repository's client.
class TrustAnchor final : public http::HttpInterceptor {
 public:
  explicit TrustAnchor(fs::path caFile) : caFile_(std::move(caFile)) {}
  QCoro::Task<std::optional<http::HttpResponse>> onRequest(http::HttpRequest& request) override {
    request.caFile = caFile_;
    // An empty result means this interceptor supplies no response of its own; it only changes the
    // request.
    co_return std::nullopt;
  }

 private:
  fs::path caFile_;
};

// The explicit ASCII ranges do not depend on the locale and refuse every byte of a non-ASCII
// character. ".." passes, but without a slash it cannot form a path component of its own once the
// prefix and suffix are added.
bool isFileNameVersion(const std::string& version) {
  for (unsigned char c : version) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '_' || c == '+' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// The length test must come first, since the subtraction would wrap for a shorter text. The match
// is case-sensitive, so ".appimage" does not count as ".AppImage".
bool hasSuffix(const std::string& text, std::string_view tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void printTransferLine(const std::string& line) {
  qCDebug(lcUpdate).noquote() << QString::fromStdString(line);
}

// What the release's artifact must be.
struct ArtifactExpectation {
  bool appImage = false;
  // Equals `size` when the manifest gives one, otherwise the repository's configured limit.
  int64_t maxBytes = 0;
  std::optional<int64_t> size;
  std::optional<std::string> sha256;
};

// Why `file` is not the artifact, or none when it is: its length (the
// manifest's, else at most the limit), its signature (an ELF file with the
// AppImage mark, or gzip), and the manifest's digest. Reads the whole file
// when there is a digest: blocking.
std::optional<std::string> artifactFault(const fs::path& file,
                                         const ArtifactExpectation& expected) {
  std::error_code ec;
  const auto length = static_cast<int64_t>(fs::file_size(file, ec));
  if (ec) return "it cannot be read";
  if (expected.size && length != *expected.size) {
    return std::to_string(length) + " bytes where the manifest gives " +
           std::to_string(*expected.size);
  }
  if (length > expected.maxBytes)
    return "it exceeds the limit of " + std::to_string(expected.maxBytes) + " bytes";
  std::ifstream in(file, std::ios::binary);
  // Eleven bytes reach just far enough to include the format byte at offset 10.
  std::array<char, 11> head{};
  in.read(head.data(), head.size());
  const std::string_view start(head.data(), static_cast<size_t>(in.gcount()));
  // The literal is split after "\x7f" because the E of "ELF" would otherwise be read as another
  // digit of the hexadecimal escape.
  if (expected.appImage) {
    // The AppImage mark: "AI" and the format (1 or 2) in the padding of the
    // ELF identification.
    const bool marked = start.size() == head.size() &&
                        start.substr(0, 4) ==
                            "\x7f"
                            "ELF" &&
                        start.substr(8, 2) == "AI" && (start[10] == 1 || start[10] == 2);
    if (!marked) return "no AppImage signature";
  } else if (start.size() < 2 || start[0] != '\x1f' || start[1] != '\x8b') {
    return "no gzip signature";
  }
  if (expected.sha256) {
    // A file shorter than the header buffer leaves the stream in a failed state, in which seeking
    // does nothing, so the state is cleared before going back to the start.
    in.clear();
    in.seekg(0);
    Sha256Stream sha;
    std::vector<char> buffer(size_t{1} << 20);
    // The last block is usually short and makes read() report failure; the gcount() test still
    // lets it be hashed. A file of 2.5 MiB takes two full blocks and one half block.
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
      sha.add(std::string_view(buffer.data(), static_cast<size_t>(in.gcount())));
    if (sha.hexDigest() != *expected.sha256) return "its SHA-256 differs from the manifest's";
  }
  return std::nullopt;
}

QCoro::Task<std::optional<std::string>> artifactFaultInBackground(fs::path file,
                                                                  ArtifactExpectation expected) {
  // The task owns its copies of the path and the expectation, so it depends on nothing in the
  // caller's frame while it runs.
  auto check = [file = std::move(file), expected = std::move(expected)] {
    return artifactFault(file, expected);
  };
  co_return co_await runInBackground(std::move(check));
}

// Removes a refused download and its transfer state.
void discardDownload(const fs::path& partial) {
  // Errors are dropped because this runs while another failure is being reported, and either file
  // may not exist.
  std::error_code ignored;
  fs::remove(partial, ignored);
  fs::remove(TransferClient::sideFile(partial), ignored);
}

}  // namespace

UpdateRepository::UpdateRepository(UpdateRepositoryOptions options)
    : options_(std::move(options)), client_(std::make_unique<http::HttpClient>()) {
  if (options_.trustAnchor)
    client_->addInterceptor(std::make_shared<TrustAnchor>(*options_.trustAnchor));
  Clock& clock = options_.clock ? *options_.clock : Clock::system();
  // The transfer client borrows the raw HTTP client pointer. `client_` is declared before
  // `transfer_`, so it is destroyed after it; keep that order.
  transfer_ = std::make_unique<TransferClient>(client_.get(), clock, printTransferLine);
}

// Defined here because the header only forward-declares the two client types, and unique_ptr needs
// them complete to delete them.
UpdateRepository::~UpdateRepository() = default;

QCoro::Task<UpdateInfo> UpdateRepository::fetchLatest() {
  const Clock& clock = options_.clock ? *options_.clock : Clock::system();
  const std::string base =
      options_.releaseBaseUrl.empty() ? ReleaseConfig::baseUrl() : options_.releaseBaseUrl;
  // The current time in the "_" parameter makes the address differ between requests, so a cache
  // keyed by address does not answer with an old manifest.
  http::HttpRequest request = http::HttpRequest::get(
      base + kManifestPath, {{"_", std::to_string(clock.now().millisecondsSinceEpoch())}});
  request.headers.set("Accept", "application/json");
  const http::HttpResponse response = co_await client_->send(std::move(request));
  // With exceptions turned off, malformed JSON comes back as a discarded value and ends in the
  // same FormatException as a body that is no object.
  nlohmann::json body = nlohmann::json::parse(response.body, nullptr, false);
  if (body.is_discarded() || !body.is_object())
    throw FormatException("version manifest: unexpected payload shape");
  co_return UpdateInfo::fromJson(body);
}

std::string UpdateRepository::artifactFileName(const UpdateInfo& info) {
  const QUrl url(QString::fromStdString(info.url), QUrl::StrictMode);
  const bool appImage = url.isValid() && hasSuffix(url.path().toStdString(), ".AppImage");
  return appImage ? kAppImagePrefix + info.version + "-x86_64.AppImage"
                  : kTarballPrefix + info.version + ".tar.gz";
}

void UpdateRepository::clearStale(const fs::path& folder, const std::string& targetName) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return;
  const std::string part = targetName + ".part";
  // Must agree with the name TransferClient::sideFile gives, or the state needed to resume the
  // current download would be deleted here.
  const std::string side = part + ".transfer";
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code statError;
    // symlink_status: a link is never followed nor deleted.
    if (!fs::is_regular_file(it->symlink_status(statError))) continue;
    const std::string name = it->path().filename().string();
    // Tarball names have another prefix and are left alone. When the target is itself a tarball,
    // no AppImage file is spared.
    if (name.rfind(kAppImagePrefix, 0) != 0) continue;
    if (name == targetName || name == part || name == side) continue;
    std::error_code ignored;
    fs::remove(it->path(), ignored);
  }
}

fs::path UpdateRepository::defaultDownloadFolder() {
  try {
    // A failure while reading the environment's folders is swallowed by the catch below and leads
    // to the temporary folder.
    fs::path downloads = XdgBaseDirectories::fromProcessEnvironment().downloadDir;
    std::error_code ec;
    if (!downloads.empty() && fs::is_directory(downloads, ec)) return downloads;
  } catch (const std::exception&) {
  }
  return AppDirectories::system().temporaryDirectory();
}

QCoro::Task<fs::path> UpdateRepository::downloadArtifact(UpdateInfo info,
                                                         std::function<void(double)> onProgress) {
  // Capturing by reference works because `onProgress` is a by-value parameter and lives in the
  // coroutine's frame across every co_await.
  auto report = [&onProgress](double p) {
    if (onProgress) onProgress(p);
  };
  if (info.url.empty()) throw FormatException("update manifest has no download URL");
  // The version becomes part of a file name: nothing in it may lead out of
  // the folder.
  if (!isFileNameVersion(info.version))
    throw FormatException("update version is not a valid file name");

  const fs::path folder =
      options_.downloadFolder ? options_.downloadFolder() : defaultDownloadFolder();
  const std::string name = artifactFileName(info);
  clearStale(folder, name);
  const fs::path target = folder / name;
  if (target.parent_path() != folder)
    throw FormatException("update version is not a valid file name");
  const fs::path partial = fs::path(target.string() + ".part");

  // Does nothing for a tarball. It goes by the file's suffix, so it has to be given the final
  // name, not the ".part" one.
  auto makeExecutable = [](const fs::path& file) {
    if (!hasSuffix(file.string(), ".AppImage")) return;
    std::error_code ec;
    fs::permissions(file, fs::perms::owner_exec, fs::perm_options::add, ec);
    if (ec) throw fs::filesystem_error("Could not make AppImage executable", file, ec);
  };

  // With a manifest size of 1000 both the limit and the exact size are 1000; without one only the
  // limit applies, 512 MiB by default.
  const ArtifactExpectation expected{hasSuffix(name, ".AppImage"),
                                     info.size.value_or(options_.maxArtifactBytes), info.size,
                                     info.sha256};
  std::error_code ec;
  // file_size returns the largest possible value on error, which would pass the "> 0" test, hence
  // the final check of `ec`. An empty file is not checked at all and is simply replaced by the
  // download.
  if (fs::is_regular_file(target, ec) && fs::file_size(target, ec) > 0 && !ec) {
    auto checking = artifactFaultInBackground(target, expected);
    const std::optional<std::string> fault = co_await checking;
    if (!fault) {
      makeExecutable(target);
      report(1.0);
      co_return target;
    }
    // Another file under the release's name (an earlier build, an error
    // page kept by an older version): never trusted, fetched anew.
    printTransferLine("[update] the file already there is not the release's artifact (" + *fault +
                      "): downloading it again");
    fs::remove(target, ec);
  }
  // Placed after the reuse branch because a file that passes the check needs no request.
  if (!ReleaseConfig::isAllowedArtifactUrl(info.url))
    throw FormatException("update URL must be https");
  // A partial file past the limit cannot become the artifact.
  if (fs::file_size(partial, ec) > static_cast<uintmax_t>(expected.maxBytes) && !ec)
    discardDownload(partial);

  TransferPolicy policy = TransferPolicy::forSelfUpdate();
  policy.maxBytes = expected.maxBytes;
  policy.refuseDocuments = true;
  auto progress = [&report](const TransferProgress& p) {
    // A transfer with no known total, or a total of 0, reports no fraction, which also avoids
    // dividing by zero.
    if (p.total && *p.total > 0) report(double(p.received) / double(*p.total));
  };
  try {
    // Other failures leave the partial file in place, so a later call for the same release can
    // continue from it.
    co_await transfer_->download(partial, progress, std::move(policy), "desktop-artifact",
                                 info.url);
  } catch (const TransferFailure& failure) {
    // A body that is not a file or too large is no start to resume from.
    if (failure.kind() == TransferFailureKind::invalidResponse) discardDownload(partial);
    throw;
  }
  // This checks the whole partial file, including any bytes kept from an earlier attempt.
  auto checking = artifactFaultInBackground(partial, expected);
  const std::optional<std::string> fault = co_await checking;
  if (fault) {
    discardDownload(partial);
    throw FormatException("update download is not the release's artifact: " + *fault);
  }
  // Renaming only after the check keeps refused content from taking the final name. Both paths are
  // in the same folder, so no copy between file systems is needed.
  fs::rename(partial, target);
  makeExecutable(target);
  co_return target;
}

}  // namespace ombrix

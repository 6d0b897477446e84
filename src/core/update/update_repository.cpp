#include "core/update/update_repository.h"

#include <system_error>

#include <QDebug>
#include <QUrl>

#include "base/errors/errors.h"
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
    co_return std::nullopt;
  }

 private:
  fs::path caFile_;
};

bool isFileNameVersion(const std::string& version) {
  for (unsigned char c : version) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '_' || c == '+' || c == '-';
    if (!ok) return false;
  }
  return true;
}

bool hasSuffix(const std::string& text, std::string_view tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void printTransferLine(const std::string& line) {
  qDebug().noquote() << QString::fromStdString(line);
}

}  // namespace

UpdateRepository::UpdateRepository(UpdateRepositoryOptions options)
    : options_(std::move(options)), client_(std::make_unique<http::HttpClient>()) {
  if (options_.trustAnchor)
    client_->addInterceptor(std::make_shared<TrustAnchor>(*options_.trustAnchor));
  Clock& clock = options_.clock ? *options_.clock : Clock::system();
  transfer_ = std::make_unique<TransferClient>(client_.get(), clock, printTransferLine);
}

UpdateRepository::~UpdateRepository() = default;

QCoro::Task<UpdateInfo> UpdateRepository::fetchLatest() {
  const Clock& clock = options_.clock ? *options_.clock : Clock::system();
  const std::string base =
      options_.releaseBaseUrl.empty() ? ReleaseConfig::baseUrl() : options_.releaseBaseUrl;
  http::HttpRequest request = http::HttpRequest::get(
      base + kManifestPath, {{"_", std::to_string(clock.now().millisecondsSinceEpoch())}});
  request.headers.set("Accept", "application/json");
  const http::HttpResponse response = co_await client_->send(std::move(request));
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
  const std::string side = part + ".transfer";
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code statError;
    // symlink_status: a link is never followed nor deleted.
    if (!fs::is_regular_file(it->symlink_status(statError))) continue;
    const std::string name = it->path().filename().string();
    if (name.rfind(kAppImagePrefix, 0) != 0) continue;
    if (name == targetName || name == part || name == side) continue;
    std::error_code ignored;
    fs::remove(it->path(), ignored);
  }
}

fs::path UpdateRepository::defaultDownloadFolder() {
  try {
    fs::path downloads = XdgBaseDirectories::fromProcessEnvironment().downloadDir;
    std::error_code ec;
    if (!downloads.empty() && fs::is_directory(downloads, ec)) return downloads;
  } catch (const std::exception&) {
  }
  return AppDirectories::system().temporaryDirectory();
}

QCoro::Task<fs::path> UpdateRepository::downloadArtifact(UpdateInfo info,
                                                         std::function<void(double)> onProgress) {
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

  auto makeExecutable = [](const fs::path& file) {
    if (!hasSuffix(file.string(), ".AppImage")) return;
    std::error_code ec;
    fs::permissions(file, fs::perms::owner_exec, fs::perm_options::add, ec);
    if (ec) throw fs::filesystem_error("Could not make AppImage executable", file, ec);
  };

  std::error_code ec;
  if (fs::is_regular_file(target, ec) && fs::file_size(target, ec) > 0 && !ec) {
    makeExecutable(target);
    report(1.0);
    co_return target;
  }
  if (!ReleaseConfig::isAllowedArtifactUrl(info.url))
    throw FormatException("update URL must be https");

  TransferPolicy policy = TransferPolicy::forSelfUpdate();
  auto progress = [&report](const TransferProgress& p) {
    if (p.total && *p.total > 0) report(double(p.received) / double(*p.total));
  };
  co_await transfer_->download(partial, progress, std::move(policy), "desktop-artifact", info.url);
  fs::rename(partial, target);
  makeExecutable(target);
  co_return target;
}

}  // namespace ombrix

// The stand-in's release host, read by the application's own updater.
#include <gtest/gtest.h>

#include <fstream>

#include <QProcess>

#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "core/update/update_repository.h"
#include "runtime/http/http_client.h"
#include "runtime/platform/app_info.h"
#include "runtime/transfer/transfer_client.h"
#include "support/test_support.h"

namespace ombrix::standin {
namespace {

namespace fs = std::filesystem;
using ombrix::test::await;

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Points the application's update repository at a backend of its own. The backend starts before
// host() reads its port, and the repository is declared last, so it is destroyed before the folder
// and the backend it uses.
class StandinReleases : public ::testing::Test {
 protected:
  StandinReleases() {
    backend_.start();
    repository_ = std::make_unique<UpdateRepository>(UpdateRepositoryOptions{
        .releaseBaseUrl = host(), .downloadFolder = [this] { return folder_.path(); }});
  }
  std::string host() const { return "http://127.0.0.1:" + std::to_string(backend_.port()); }

  StandinBackend backend_{BackendOptions{.passwordIterations = 1000}};
  ombrix::test::TempDir folder_;
  std::unique_ptr<UpdateRepository> repository_;
};

// `own` describes the installed build and is the baseline: not newer before anything is published,
// and equal again once the published manifest is cleared.
TEST_F(StandinReleases, NamesThisBuildUntilAnUpdateIsPublished) {
  const UpdateInfo own = await(repository_->fetchLatest());
  EXPECT_EQ(own.version, AppInfo::version().toStdString());
  EXPECT_EQ(own.versionCode, AppInfo::buildNumber().toLongLong());
  EXPECT_FALSE(isNewer(own, installedInfo().buildNumber, installedInfo().version));

  publishNewerRelease(backend_.db(), ReleaseArtifact::appImage);
  const UpdateInfo next = await(repository_->fetchLatest());
  EXPECT_TRUE(isNewer(next, installedInfo().buildNumber, installedInfo().version));
  EXPECT_EQ(next.url, host() + "/releases/Ombrix-" + next.version + "-x86_64.AppImage");
  EXPECT_TRUE(next.notes && next.notesFr);

  setReleaseManifest(backend_.db(), std::nullopt);
  EXPECT_EQ(await(repository_->fetchLatest()), own);
}

TEST_F(StandinReleases, ArtifactsDownloadAndResume) {
  publishNewerRelease(backend_.db(), ReleaseArtifact::appImage);
  UpdateInfo appImage = await(repository_->fetchLatest());
  http::HttpClient client;
  const std::string whole = await(client.get(appImage.url)).body;
  EXPECT_EQ(appImage.size, static_cast<int64_t>(whole.size()));
  ASSERT_TRUE(appImage.sha256);
  // An interrupted earlier download of 300 000 bytes, marked past the
  // signature so that the result shows that only the rest was fetched (the
  // marks differ from the manifest's digest, left out here).
  ASSERT_GT(whole.size(), 300'000u);
  appImage.sha256.reset();
  const fs::path partial =
      folder_ / ("Ombrix-update-" + appImage.version + "-x86_64.AppImage.part");
  // 16 bytes of the real file and 299 984 marks make the 300 000 bytes of the partial file. A
  // download begun anew would have no marks, so the comparison below tells the two apart.
  const std::string marked = whole.substr(0, 16) + std::string(300'000 - 16, 'x');
  // Each temporary stream closes at the end of its statement, so both files are complete before
  // the download looks for them.
  std::ofstream(partial, std::ios::binary) << marked;
  // The side file keeps the tag of the version the part belongs to, with the tag's own quotes
  // escaped: version 1.2.3 is written as {"etag":"\"1.2.3\""}.
  std::ofstream(TransferClient::sideFile(partial))
      << R"({"etag":"\")" << appImage.version << R"(\""})";
  // Forgets the manifest and the whole download, so the single call counted below is the resumed
  // one.
  backend_.clearCalls();

  const fs::path file = await(repository_->downloadArtifact(appImage, {}));
  EXPECT_EQ(readAll(file), marked + whole.substr(300'000));
  ASSERT_EQ(backend_.calls().size(), 1u);

  // The stand-in's AppImage is a program that says what it is.
  fs::remove(file);
  // Brings back the digest that was reset above; with the file removed, this download is a whole
  // one.
  appImage = await(repository_->fetchLatest());
  const fs::path program = await(repository_->downloadArtifact(appImage, {}));
  QProcess run;
  run.start(QString::fromStdString(program.string()), {});
  // False when the program cannot be started or runs past ten seconds, so the downloaded file must
  // also be executable.
  ASSERT_TRUE(run.waitForFinished(10'000));
  EXPECT_EQ(run.exitCode(), 0);
  EXPECT_EQ(run.readAllStandardOutput().toStdString(),
            "Ombrix " + appImage.version + " (stand-in release)\n");

  publishNewerRelease(backend_.db(), ReleaseArtifact::tarball);
  const UpdateInfo tarball = await(repository_->fetchLatest());
  const fs::path archive = await(repository_->downloadArtifact(tarball, {}));
  EXPECT_EQ(archive.filename(), "ombrix-linux-x64-" + tarball.version + ".tar.gz");
  const std::string bytes = readAll(archive);
  ASSERT_GT(bytes.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x1f);  // gzip
  EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0x8b);
  EXPECT_FALSE(fs::exists(file)) << "older downloads of the updater go";
}

}  // namespace
}  // namespace ombrix::standin

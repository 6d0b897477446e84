#include <gtest/gtest.h>

#include <fstream>

#include "base/crypto/digest.h"
#include "base/errors/errors.h"
#include "core/update/update_repository.h"
#include "fixtures/test_http_server.h"
#include "runtime/transfer/transfer_client.h"
#include "support/test_support.h"
#include "support/update_artifacts.h"

namespace ombrix {
namespace {

namespace fs = std::filesystem;
using test::appImageBody;
using test::artifactBody;
using test::BodySource;
using test::Reply;
using test::TestHttpServer;

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void writeAll(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}
bool ownerMayRun(const fs::path& p) {
  return (fs::status(p).permissions() & fs::perms::owner_exec) != fs::perms::none;
}

class UpdateDownload : public ::testing::Test {
 protected:
  test::TempDir folder_;
  TestHttpServer server_;
  UpdateRepository repository_{
      UpdateRepositoryOptions{.downloadFolder = [this] { return folder_.path(); }}};
  std::vector<double> reports_;

  fs::path download(const UpdateInfo& info) {
    reports_.clear();
    return test::await(
        repository_.downloadArtifact(info, [this](double p) { reports_.push_back(p); }));
  }
  std::string downloadError(const UpdateInfo& info) {
    try {
      download(info);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "no error";
  }
  UpdateInfo release(const std::string& version, const std::string& path) {
    return UpdateInfo{version, 200, server_.url(path), {}, {}};
  }
};

TEST_F(UpdateDownload, AppImageIsNamedMadeExecutableAndOlderOnesGo) {
  const BodySource body = appImageBody();
  server_.on("GET", "/releases/Ombrix-2.0.0-x86_64.AppImage", Reply::bytes(body));
  // An older release's files (the artifact, an abandoned partial file and its
  // side file), a tarball, a folder and a link with the prefix.
  for (const char* name :
       {"Ombrix-update-1.9.0-x86_64.AppImage", "Ombrix-update-1.8.0-x86_64.AppImage.part",
        "Ombrix-update-1.8.0-x86_64.AppImage.part.transfer", "ombrix-linux-x64-1.9.0.tar.gz",
        "notes.txt"})
    writeAll(folder_ / name, "old");
  fs::create_directory(folder_ / "Ombrix-update-folder");
  fs::create_symlink(folder_ / "notes.txt", folder_ / "Ombrix-update-link");

  const fs::path file = download(release("2.0.0", "/releases/Ombrix-2.0.0-x86_64.AppImage?ch=1"));
  EXPECT_EQ(file, folder_ / "Ombrix-update-2.0.0-x86_64.AppImage");
  EXPECT_EQ(readAll(file), body.all());
  EXPECT_TRUE(ownerMayRun(file));
  EXPECT_FALSE(fs::exists(fs::path(file.string() + ".part")));
  ASSERT_FALSE(reports_.empty());
  EXPECT_DOUBLE_EQ(reports_.back(), 1.0);
  for (double p : reports_) EXPECT_TRUE(p >= 0 && p <= 1) << p;

  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder_.path()))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"Ombrix-update-2.0.0-x86_64.AppImage",
                                            "Ombrix-update-folder", "Ombrix-update-link",
                                            "notes.txt", "ombrix-linux-x64-1.9.0.tar.gz"}));

  const auto seen = server_.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].header("User-Agent"),
            "Mozilla/5.0 AppleWebKit/537.36 Chrome/124 Safari/537.36");
  EXPECT_EQ(seen[0].header("Accept"), "*/*");
}

TEST_F(UpdateDownload, ResumesAnInterruptedPartialFile) {
  const BodySource body = artifactBody(false, 200'000);
  Reply reply = Reply::bytes(body);
  reply.ranges = true;
  reply.header("ETag", "\"r2\"");
  server_.on("GET", "/ombrix-linux-x64.tar.gz", reply);
  // What an interrupted earlier run left: the first 80 000 bytes.
  const fs::path partial = folder_ / "ombrix-linux-x64-2.0.0.tar.gz.part";
  writeAll(partial, body.all().substr(0, 80'000));
  writeAll(TransferClient::sideFile(partial), R"({"etag":"\"r2\""})");

  const fs::path file = download(release("2.0.0", "/ombrix-linux-x64.tar.gz"));
  EXPECT_EQ(file, folder_ / "ombrix-linux-x64-2.0.0.tar.gz");
  EXPECT_EQ(readAll(file), body.all());
  EXPECT_FALSE(ownerMayRun(file));  // tarballs stay as they are
  const auto seen = server_.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].header("Range"), "bytes=80000-");
  EXPECT_EQ(seen[0].header("If-Range"), "\"r2\"");
}

TEST_F(UpdateDownload, CompleteTargetIsReusedWithoutARequest) {
  const fs::path target = folder_ / "Ombrix-update-2.0.0-x86_64.AppImage";
  writeAll(target, appImageBody(1000).all());
  // Even an address that would be refused: the file is there.
  const fs::path file = download(UpdateInfo{"2.0.0", 200, "http://cdn.example/x.AppImage", {}, {}});
  EXPECT_EQ(file, target);
  EXPECT_EQ(reports_, std::vector<double>{1.0});
  EXPECT_TRUE(ownerMayRun(target));
  EXPECT_EQ(server_.requestCount(), 0u);

  // An empty file is no download: it is fetched again.
  writeAll(folder_ / "Ombrix-update-2.1.0-x86_64.AppImage", "");
  server_.on("GET", "/a.AppImage", Reply::bytes(appImageBody(2000)));
  EXPECT_EQ(readAll(download(release("2.1.0", "/a.AppImage"))), appImageBody(2000).all());
  EXPECT_FALSE(fs::exists(target));  // an older release now
}

TEST_F(UpdateDownload, RefusedReleasesMakeNoRequest) {
  struct Case {
    UpdateInfo info;
    const char* error;
  };
  const Case cases[] = {
      // No address in the manifest: nothing to download (never a default).
      {{"2.0.0", 200, "", {}, {}}, "update manifest has no download URL"},
      // A version that would lead out of the folder.
      {{"../../.bashrc", 200, "https://cdn.example/a.AppImage", {}, {}},
       "update version is not a valid file name"},
      {{"2.0/x", 200, "https://cdn.example/a.AppImage", {}, {}},
       "update version is not a valid file name"},
      {{"2.0 beta", 200, "https://cdn.example/a.AppImage", {}, {}},
       "update version is not a valid file name"},
      {{"2.0.0", 200, "http://cdn.example/a.AppImage", {}, {}}, "update URL must be https"},
      {{"2.0.0", 200, "ftp://127.0.0.1/a.AppImage", {}, {}}, "update URL must be https"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.info.version + " " + c.info.url);
    EXPECT_EQ(downloadError(c.info), c.error);
  }
  EXPECT_EQ(server_.requestCount(), 0u);
  EXPECT_TRUE(fs::is_empty(folder_.path()));
}

// Bodies that are not the release's artifact: each fails with its reason
// and leaves neither the artifact nor an executable file in the folder.
TEST_F(UpdateDownload, BodiesThatAreNotTheArtifactAreRefused) {
  const std::string good = appImageBody(5000).all();
  struct Case {
    const char* name;
    Reply reply;
    std::optional<int64_t> size;          // of the manifest
    std::optional<std::string> sha256;    // of the manifest
    std::optional<std::string> existing;  // a file of the artifact's name already there
    const char* error;
  };
  const Case cases[] = {
      {"larger than the manifest says, by its length",
       Reply::bytes(appImageBody(5000)),
       4000,
       {},
       {},
       "exceeds the limit of 4000 bytes"},
      {"larger than the fixed limit, by its length",
       Reply::bytes(appImageBody(20'000)),
       {},
       {},
       {},
       "exceeds the limit of 10000 bytes"},
      {"larger than the manifest says, streamed without a length",
       Reply::stream([](std::string& piece) {
         piece = appImageBody(1000).all();
         return true;
       }),
       4000,
       {},
       {},
       "exceeds the limit of 4000 bytes"},
      {"larger than the fixed limit, streamed without a length",
       Reply::stream([](std::string& piece) {
         piece = appImageBody(1000).all();
         return true;
       }),
       {},
       {},
       {},
       "exceeds the limit of 10000 bytes"},
      {"shorter than the manifest says",
       Reply::bytes(appImageBody(3000)),
       5000,
       {},
       {},
       "3000 bytes where the manifest gives 5000"},
      {"an HTML error page with status 200",
       Reply::text("<html><body>Quota exceeded</body></html>", 200, "text/html; charset=utf-8"),
       {},
       {},
       {},
       "a document (text/html)"},
      {"an HTML page sent as a binary",
       Reply::bytes(BodySource::text("<!DOCTYPE html><p>x</p>")),
       {},
       {},
       {},
       "no AppImage signature"},
      {"a digest other than the manifest's",
       Reply::bytes(BodySource::text(good)),
       {},
       std::string(64, 'a'),
       {},
       "SHA-256 differs from the manifest"},
      {"a stale file of the artifact's name, then an error page",
       Reply::text("<html>Not found</html>", 200, "text/html"),
       {},
       {},
       std::string("<html>an old error page</html>"),
       "a document (text/html)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : fs::directory_iterator(folder_.path())) fs::remove_all(entry.path());
    const fs::path target = folder_ / "Ombrix-update-2.0.0-x86_64.AppImage";
    if (c.existing) writeAll(target, *c.existing);
    server_.on("GET", "/a.AppImage", c.reply);
    UpdateInfo info = release("2.0.0", "/a.AppImage");
    info.size = c.size;
    info.sha256 = c.sha256;
    UpdateRepository limited(UpdateRepositoryOptions{
        .downloadFolder = [this] { return folder_.path(); }, .maxArtifactBytes = 10'000});
    std::string error = "no error";
    try {
      test::await(limited.downloadArtifact(info, {}));
    } catch (const std::exception& e) {
      error = e.what();
    }
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(target));
    for (const auto& entry : fs::directory_iterator(folder_.path()))
      EXPECT_FALSE(ownerMayRun(entry.path())) << entry.path();
    EXPECT_FALSE(fs::exists(fs::path(target.string() + ".part")));
  }
}

// A body that passes every check still installs; a file of the release's
// name is checked the same way before it is trusted.
TEST_F(UpdateDownload, TheManifestsSizeAndDigestLetTheArtifactIn) {
  const BodySource body = appImageBody(5000);
  server_.on("GET", "/a.AppImage", Reply::bytes(body));
  UpdateInfo info = release("2.0.0", "/a.AppImage");
  info.size = 5000;
  info.sha256 = sha256Hex(body.all());
  const fs::path target = folder_ / "Ombrix-update-2.0.0-x86_64.AppImage";
  // A stale copy (another build under the same name) is replaced.
  writeAll(target, appImageBody(4000).all());
  EXPECT_EQ(download(info), target);
  EXPECT_EQ(readAll(target), body.all());
  EXPECT_TRUE(ownerMayRun(target));
  EXPECT_EQ(server_.requestCount(), 1u);
  // The checked copy is reused without a request.
  EXPECT_EQ(download(info), target);
  EXPECT_EQ(server_.requestCount(), 1u);
}

TEST(UpdateArtifactName, ByPathOfTheAddress) {
  struct Case {
    const char* version;
    const char* url;
    const char* name;
  };
  const Case cases[] = {
      {"2.0.0", "https://h/r/Ombrix.AppImage", "Ombrix-update-2.0.0-x86_64.AppImage"},
      {"2.0.0", "https://h/r/Ombrix.AppImage?token=1#x", "Ombrix-update-2.0.0-x86_64.AppImage"},
      {"2.0.0", "https://h/r/Ombrix.appimage", "ombrix-linux-x64-2.0.0.tar.gz"},
      {"2.0.0", "https://h/r/ombrix.tar.gz", "ombrix-linux-x64-2.0.0.tar.gz"},
      {"2.0.0", "http://[bad/Ombrix.AppImage", "ombrix-linux-x64-2.0.0.tar.gz"},
      {"", "https://h/Ombrix.AppImage", "Ombrix-update--x86_64.AppImage"},
      {"2.0.0+7_b-1", "https://h/a.AppImage", "Ombrix-update-2.0.0+7_b-1-x86_64.AppImage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(UpdateRepository::artifactFileName(UpdateInfo{c.version, 1, c.url, {}, {}}), c.name);
  }
}

}  // namespace
}  // namespace ombrix

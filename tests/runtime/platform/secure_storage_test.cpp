#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fstream>

#include "runtime/platform/file_secure_storage.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/test_support.h"

using namespace ombrix;
using ombrix::test::await;

namespace {

mode_t modeOf(const std::filesystem::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0);
  return st.st_mode & 0777;
}

// The same contract for every backend that can run here. (The libsecret
// backend needs a Secret Service with an unlocked default collection on a
// session bus, which cannot be started reliably on a build machine.)
void roundTrip(SecureStorage& storage) {
  EXPECT_EQ(await(storage.read("access_token")), std::nullopt);
  await(storage.write("access_token", "a.b.c"));
  await(storage.write("refresh_token", "r-1"));
  await(storage.write("refresh_token", "r-2"));
  EXPECT_EQ(await(storage.read("access_token")), "a.b.c");
  EXPECT_TRUE(await(storage.containsKey("refresh_token")));
  EXPECT_EQ(await(storage.readAll()), (std::map<std::string, std::string>{
                                          {"access_token", "a.b.c"}, {"refresh_token", "r-2"}}));
  EXPECT_EQ(await(storage.read("refresh_token")), "r-2");  // reading all takes nothing away
  await(storage.deleteKey("access_token"));
  EXPECT_FALSE(await(storage.containsKey("access_token")));
  await(storage.deleteKey("missing"));
  await(storage.deleteAll());
  EXPECT_TRUE(await(storage.readAll()).empty());
}

}  // namespace

TEST(InMemorySecureStorage, RoundTrip) {
  InMemorySecureStorage storage;
  roundTrip(storage);
}

TEST(FileSecureStorage, RoundTripAndReopen) {
  test::TempDir dir;
  FileSecureStorage storage(dir / "secrets.json");
  roundTrip(storage);
  await(storage.write("access_token", "kept"));
  FileSecureStorage reopened(dir / "secrets.json");
  EXPECT_EQ(await(reopened.read("access_token")), "kept");
}

TEST(FileSecureStorage, FileIsReadableByItsOwnerOnly) {
  test::TempDir dir;
  const auto path = dir / "support" / "secrets.json";
  {
    FileSecureStorage storage(path);
    await(storage.write("access_token", "t"));
    EXPECT_EQ(modeOf(path), 0600u);
  }
  // A file restored with a looser mode is tightened when opened.
  ::chmod(path.c_str(), 0644);
  FileSecureStorage reopened(path);
  EXPECT_EQ(modeOf(path), 0600u);
  await(reopened.write("refresh_token", "r"));
  EXPECT_EQ(modeOf(path), 0600u);
}

TEST(SecureStorage, ProbeFallsBackToThePrivateFileWithoutASecretService) {
  // No session bus: libsecret fails at once and the file backend is chosen.
  const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/ombrix-test-bus");
  test::TempDir dir;
  auto storage = await(SecureStorage::probe(dir.path()));
  if (saved.isNull())
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  else
    qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
  auto* file = dynamic_cast<FileSecureStorage*>(storage.get());
  ASSERT_NE(file, nullptr);
  await(storage->write("access_token", "t"));
  EXPECT_EQ(file->path(), dir / "secrets.json");
  EXPECT_EQ(modeOf(file->path()), 0600u);
}

/*
 * Draws the pictures of a catalogue's items with ffmpeg ahead of time, then answers requests by
 * looking for files on disk. The constructor hashes the item names into a folder name, takes that
 * folder's lock and runs ffmpeg once for each row of the kind table that has no subfolder yet. One
 * run yields one frame per item, and the frame number is both the item's index and the file name,
 * so `file` needs no list of its own. A subfolder that exists counts as complete, which is why it
 * only appears by a rename at the end.
 */
#include "panel_artwork.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace ombrix::tools {

namespace {

namespace fs = std::filesystem;

// When this font is not installed, filterGraph leaves the text out and the pictures are plain
// colours.
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// One kind of picture: its folder, size, file type and how names are laid
// out on it.
struct PictureKind {
  PanelKind items;
  PanelPicture picture;
  const char* folder;
  int width, height;
  const char* extension;
  size_t lineWidth, maxLines;
  int fontSize;
  bool centred;     // else at the start side, at the bottom
  double hueShift;  // radians, so that a film's and a series' colours differ
};

// Folder names must differ, as each row's folder is checked and made on its own. The catalogue key
// does not cover this table, so after a change here folders already made stay in use until they
// are deleted.
constexpr PictureKind kKinds[] = {
    {PanelKind::movie, PanelPicture::poster, "movie-poster", 300, 450, "jpg", 11, 3, 34, true, 0},
    {PanelKind::movie, PanelPicture::backdrop, "movie-backdrop", 640, 360, "jpg", 22, 2, 40, false,
     0},
    {PanelKind::series, PanelPicture::poster, "series-poster", 300, 450, "jpg", 11, 3, 34, true,
     1.1},
    {PanelKind::series, PanelPicture::backdrop, "series-backdrop", 640, 360, "jpg", 22, 2, 40,
     false, 1.1},
    {PanelKind::live, PanelPicture::logo, "live-logo", 240, 240, "png", 9, 3, 30, true, 2.2},
};

// Null for a pair without a row, such as a live channel's poster.
const PictureKind* kindOf(PanelKind items, PanelPicture picture) {
  for (const PictureKind& k : kKinds)
    if (k.items == items && k.picture == picture) return &k;
  return nullptr;
}

uint64_t itemCount(const PanelCatalogue& c, PanelKind kind) {
  return kind == PanelKind::movie    ? c.movieCount()
         : kind == PanelKind::series ? c.seriesCount()
                                     : c.liveCount();
}

std::string itemName(const PanelCatalogue& c, PanelKind kind, uint64_t index) {
  return kind == PanelKind::movie    ? c.movie(index).name
         : kind == PanelKind::series ? c.series(index).name
                                     : c.live(index).name;
}

// FNV-1a over every name: catalogues of other names get folders of their own.
std::string catalogueKey(const PanelCatalogue& c) {
  // Counts and names alone enter the hash, in a fixed order; changing either gives a new folder
  // and a full new run of ffmpeg.
  uint64_t hash = 0xcbf29ce484222325ull;
  const auto add = [&hash](const std::string& text) {
    for (const unsigned char ch : text) hash = (hash ^ ch) * 0x100000001b3ull;
    // The closing 0xff, a byte UTF-8 text never holds, marks where a name ends: "ab", "c" and "a",
    // "bc" hash differently.
    hash = (hash ^ 0xff) * 0x100000001b3ull;
  };
  for (const PanelKind kind : {PanelKind::movie, PanelKind::series, PanelKind::live}) {
    const uint64_t count = itemCount(c, kind);
    add(std::to_string(count));
    for (uint64_t i = 0; i < count; ++i) add(itemName(c, kind, i));
  }
  char text[32];
  std::snprintf(text, sizeof text, "catalogue-%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// Holds an exclusive lock on a file until it goes out of scope.
class FolderLock {
 public:
  explicit FolderLock(const fs::path& file) : fd_(::open(file.c_str(), O_RDWR | O_CREAT, 0644)) {
    // Blocks until another holder is done. The lock is advisory, so it only holds back those who
    // take it too; closing the descriptor releases it.
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor twice.
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

// The filter graph of one kind: a colour lit from one side whose hue turns
// by the golden angle from frame to frame (one frame a second, frame i the
// item at index i), and one text per line whose texts the command file sets
// per frame.
QString filterGraph(const PictureKind& k, uint64_t count, const fs::path& commands) {
  const bool font = fs::exists(kFont);
  QString graph = QStringLiteral(
                      "color=c=0x4a6fc0:s=%1x%2:r=1:d=%3,vignette=angle=PI/3:x0=%4:y0=h/4,"
                      "hue=H=t*2.39996+%5")
                      .arg(k.width)
                      .arg(k.height)
                      .arg(count)
                      .arg(k.centred ? QStringLiteral("w/3") : QStringLiteral("w*2/3"))
                      .arg(k.hueShift);
  if (!font) return graph;
  // sendcmd has to stand before the drawtext filters, so that a frame's texts are set before that
  // frame reaches them.
  graph += QStringLiteral(",sendcmd=f=%1").arg(QString::fromStdString(commands.string()));
  // Fixed line slots, whatever the name's length: a poster has 34 * 5 / 4 = 42 pixels a line, so
  // its three lines start at (450 - 126) / 2 = 162, then 204 and 246. A backdrop's two start at
  // 360 - 40 - 100 = 220 and at 270.
  const int lineHeight = k.fontSize * 5 / 4;
  for (size_t line = 0; line < k.maxLines; ++line) {
    const QString x = k.centred ? QStringLiteral("(w-tw)/2") : QStringLiteral("32");
    const QString y =
        k.centred ? QStringLiteral("(h-%1)/2+%2")
                        .arg(static_cast<int>(k.maxLines) * lineHeight)
                        .arg(static_cast<int>(line) * lineHeight)
                  : QStringLiteral("h-40-%1").arg(static_cast<int>(k.maxLines - line) * lineHeight);
    // The "@l0", "@l1" instance names are what the command file addresses; the blank text is a
    // placeholder until the first command.
    graph +=
        QStringLiteral(
            ",drawtext@l%1=fontfile=%2:text= :fontsize=%3:fontcolor=white:shadowcolor=black@0.6:"
            "shadowx=2:shadowy=2:x=%4:y=%5")
            .arg(line)
            .arg(QString::fromLatin1(kFont))
            .arg(k.fontSize)
            .arg(x, y);
  }
  return graph;
}

// Makes one kind's pictures into `target` (through a scratch folder renamed
// into place); false when ffmpeg is missing or fails.
bool make(const PictureKind& k, const PanelCatalogue& catalogue, const fs::path& target) {
  const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
  const uint64_t count = itemCount(catalogue, k.items);
  if (ffmpeg.isEmpty() || count == 0) return false;
  // Beside the target, so the rename stays within one file system. What an interrupted run left
  // there is cleared first.
  const fs::path scratch = target.parent_path() / (std::string(".making-") + k.folder);
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  fs::create_directories(scratch);
  const fs::path commands = scratch / "texts.cmd";
  {
    // The inner block closes the stream, so the commands are fully written before ffmpeg reads
    // them.
    std::ofstream out(commands);
    for (uint64_t i = 0; i < count; ++i) {
      const std::vector<std::string> lines =
          PanelArtwork::lines(itemName(catalogue, k.items, i), k.lineWidth, k.maxLines);
      // Unused slots get a blank as well; otherwise a short name would keep the last lines of the
      // item before it.
      for (size_t line = 0; line < k.maxLines; ++line) {
        out << i << ".0 [enter] drawtext@l" << line
            << " reinit 'text=" << (line < lines.size() ? lines[line] : " ") << "';\n";
      }
    }
  }
  QProcess run;
  // Numbering from 0 makes the file number equal the item's index, which `file` relies on.
  run.start(ffmpeg,
            {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
             filterGraph(k, count, commands), "-frames:v", QString::number(count), "-q:v", "4",
             "-start_number", "0",
             QString::fromStdString((scratch / (std::string("%d.") + k.extension)).string())});
  // Waits up to five minutes; a timeout, a failed start, a crash and a non-zero exit all count as
  // not made.
  const bool made = run.waitForFinished(300000) && run.exitStatus() == QProcess::NormalExit &&
                    run.exitCode() == 0;
  fs::remove(commands, ignored);
  if (!made) {
    std::fprintf(stderr, "xtream-panel: artwork %s not made: %s\n", k.folder,
                 run.readAllStandardError().toStdString().c_str());
    fs::remove_all(scratch, ignored);
    return false;
  }
  // The folder appears with all its pictures at once. After a failure it stays absent, so the next
  // start tries this kind again.
  fs::rename(scratch, target);
  return true;
}

}  // namespace

std::vector<std::string> PanelArtwork::lines(const std::string& name, size_t width, size_t lines) {
  std::string clean;
  for (const char c : name) {
    // Works on bytes: each byte of a non-ASCII letter becomes a blank too, and splitting into
    // words then collapses runs of blanks.
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '(' || c == ')' || c == '-' || c == '.' || c == '&' || c == '=' ||
                       c == '+';
    clean += plain ? c : ' ';
  }
  std::vector<std::string> words;
  std::istringstream in(clean);
  for (std::string word; in >> word;) words.push_back(word);
  std::vector<std::string> out;
  for (const std::string& word : words) {
    // With width 9 and three lines "Ombrix News FHD" gives "Ombrix" (adding "News" would take 11)
    // and "News FHD" (8). A word longer than the width is not cut but starts a line of its own,
    // and once the last line is reached it takes every further word.
    if (!out.empty() && (out.size() == lines || out.back().size() + 1 + word.size() <= width)) {
      out.back() += " " + word;
    } else {
      out.push_back(word);
    }
  }
  return out;
}

PanelArtwork::PanelArtwork(fs::path dir, const PanelCatalogue& catalogue)
    : folder_(std::move(dir) / catalogueKey(catalogue)) {
  fs::create_directories(folder_);
  // Taken before looking for the subfolders: a process that waited here then finds the pictures
  // made and skips them.
  const FolderLock lock(folder_ / ".lock");
  for (const PictureKind& k : kKinds) {
    const fs::path target = folder_ / k.folder;
    // The result is ignored on purpose of control flow: one kind failing does not keep the others
    // from being made.
    if (!fs::is_directory(target)) make(k, catalogue, target);
  }
}

std::optional<fs::path> PanelArtwork::file(PanelKind kind, PanelPicture picture,
                                           uint64_t index) const {
  const PictureKind* k = kindOf(kind, picture);
  if (!k) return std::nullopt;
  // The film at index 5 has its poster at "movie-poster/5.jpg"; an index past the list simply
  // finds no file.
  fs::path path = folder_ / k->folder / (std::to_string(index) + "." + k->extension);
  if (!fs::is_regular_file(path)) return std::nullopt;
  return path;
}

}  // namespace ombrix::tools

/*
 * The start of Ombrix's AppImage: this program with a SquashFS image of the
 * AppDir appended to it. It unpacks the image once per build into
 * "$XDG_CACHE_HOME/ombrix/appimage/<build>" and runs the AppDir's AppRun
 * there, so that nothing beyond the C library is needed on the desktop (no
 * FUSE). Each run holds a shared lock on its folder; a folder of another
 * build whose lock nobody holds is removed at the next start.
 *
 * Arguments: "--appimage-extract" unpacks into "./squashfs-root" and leaves;
 * "--appimage-offset" prints where the image starts; anything else goes to
 * AppRun unchanged. AppRun gets APPIMAGE (this file), APPDIR and ARGV0.
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <elf.h>
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <inttypes.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <sqfs/compressor.h>
#include <sqfs/data_reader.h>
#include <sqfs/dir.h>
#include <sqfs/dir_reader.h>
#include <sqfs/error.h>
#include <sqfs/inode.h>
#include <sqfs/io.h>
#include <sqfs/super.h>

/* Does not return, and callers rely on that: they use a pointer or descriptor right after the
   check that calls this. Nothing is cleaned up here; a half-written ".part-" folder stays until
   removeOtherBuilds finds its process gone. */
static void fail(const char* what, const char* detail) {
  fprintf(stderr, "Ombrix: %s%s%s\n", what, detail ? ": " : "", detail ? detail : "");
  exit(1);
}

/* Where the ELF file ends: past its last section, program segment and
 * section header table. */
static uint64_t elfEnd(int fd) {
  Elf64_Ehdr header;
  if (pread(fd, &header, sizeof header, 0) != (ssize_t)sizeof header ||
      memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
    fail("not a 64-bit ELF file", NULL);
  /* With e_shoff 10000 and 30 headers of 64 bytes, the table ends at 11920. The result is taken as
     the first byte of the image, so the image has to be appended right there, without padding. */
  uint64_t end = header.e_shoff + (uint64_t)header.e_shentsize * header.e_shnum;
  const uint64_t programEnd = header.e_phoff + (uint64_t)header.e_phentsize * header.e_phnum;
  if (programEnd > end) end = programEnd;
  for (unsigned i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr section;
    if (pread(fd, &section, sizeof section,
              (off_t)(header.e_shoff + (uint64_t)i * sizeof section)) != (ssize_t)sizeof section)
      fail("cannot read the section headers", NULL);
    /* A SHT_NOBITS section such as .bss has a size but no bytes in the file; counting it would
       push the end into the image. */
    if (section.sh_type != SHT_NOBITS && section.sh_offset + section.sh_size > end)
      end = section.sh_offset + section.sh_size;
  }
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    if (pread(fd, &segment, sizeof segment,
              (off_t)(header.e_phoff + (uint64_t)i * sizeof segment)) != (ssize_t)sizeof segment)
      fail("cannot read the program headers", NULL);
    /* p_filesz, not p_memsz: only the bytes stored in the file count, not the zeroed memory behind
       them. */
    if (segment.p_offset + segment.p_filesz > end) end = segment.p_offset + segment.p_filesz;
  }
  return end;
}

/* The image as libsquashfs reads it: the file from `offset` on. */
typedef struct {
  /* Must stay the first member: the callbacks below get a sqfs_file_t pointer and cast it back to
     ImageFile. */
  sqfs_file_t base;
  int fd;
  uint64_t offset;
  uint64_t size;
} ImageFile;

/* Fills the whole buffer or returns an error, never a short read. Offsets are relative to the
   image, so image->offset is added for each pread, which also leaves the descriptor's own position
   alone. */
static int imageRead(sqfs_file_t* file, sqfs_u64 offset, void* buffer, size_t size) {
  const ImageFile* image = (const ImageFile*)file;
  /* Compared by subtraction so that offset + size cannot wrap. In an image of 100 bytes, 20 bytes
     at 90 are refused, since 20 > 100 - 90. */
  if (offset > image->size || size > image->size - offset) return SQFS_ERROR_OUT_OF_BOUNDS;
  char* out = buffer;
  while (size > 0) {
    const ssize_t n = pread(image->fd, out, size, (off_t)(image->offset + offset));
    if (n < 0 && errno == EINTR) continue;
    /* Zero means the file ended although the size taken at opening promised more, so it counts as
       an error too. */
    if (n <= 0) return SQFS_ERROR_IO;
    out += n;
    offset += (uint64_t)n;
    size -= (size_t)n;
  }
  return 0;
}

/* The image is read-only: writing and truncating fail, but the callbacks still exist so that the
   interface has no null entries. */
static int imageWrite(sqfs_file_t* file, sqfs_u64 offset, const void* buffer, size_t size) {
  (void)file, (void)offset, (void)buffer, (void)size;
  return SQFS_ERROR_IO;
}

static sqfs_u64 imageSize(const sqfs_file_t* file) { return ((const ImageFile*)file)->size; }

static int imageTruncate(sqfs_file_t* file, sqfs_u64 size) {
  (void)file, (void)size;
  return SQFS_ERROR_IO;
}

/* The file lives on the stack for the whole run: nothing to free. */
static void imageDestroy(sqfs_object_t* object) { (void)object; }

/* Must not be copied or moved once openImage has filled it: the readers hold pointers to `file`
   and to the compressor. */
typedef struct {
  ImageFile file;
  sqfs_super_t super;
  sqfs_compressor_t* compressor;
  sqfs_dir_reader_t* directories;
  sqfs_data_reader_t* data;
} Image;

/* Fills `image` in the order the parts depend on each other: the file callbacks, the super block
   read through them, the compressor it names, then the two readers. `fd` must stay open as long as
   the image is read. */
static void openImage(Image* image, int fd, uint64_t offset) {
  struct stat status;
  /* A file that ends where its ELF part ends has nothing appended. This check also keeps the size
     subtraction below from wrapping. */
  if (fstat(fd, &status) != 0 || (uint64_t)status.st_size <= offset) fail("no image inside", NULL);
  memset(image, 0, sizeof *image);
  image->file.base.base.destroy = imageDestroy;
  image->file.base.read_at = imageRead;
  image->file.base.write_at = imageWrite;
  image->file.base.get_size = imageSize;
  image->file.base.truncate = imageTruncate;
  image->file.fd = fd;
  image->file.offset = offset;
  image->file.size = (uint64_t)status.st_size - offset;
  sqfs_file_t* file = &image->file.base;
  if (sqfs_super_read(&image->super, file) != 0) fail("the image is damaged", "super block");
  sqfs_compressor_config_t config;
  if (sqfs_compressor_config_init(&config, image->super.compression_id, image->super.block_size,
                                  SQFS_COMP_FLAG_UNCOMPRESS) != 0 ||
      sqfs_compressor_create(&config, &image->compressor) != 0)
    fail("the image's compression is not supported", NULL);
  image->directories = sqfs_dir_reader_create(&image->super, image->compressor, file, 0);
  image->data = sqfs_data_reader_create(file, image->super.block_size, image->compressor, 0);
  /* Tails of files can be packed together in fragment blocks, so the fragment table must be loaded
     before any file is read. */
  if (!image->directories || !image->data ||
      sqfs_data_reader_load_fragment_table(image->data, &image->super) != 0)
    fail("the image is damaged", "tables");
}

static void writeFile(Image* image, const sqfs_inode_generic_t* inode, const char* path,
                      mode_t mode) {
  sqfs_u64 size = 0;
  sqfs_inode_get_file_size(inode, &size);
  /* O_EXCL refuses a path that already exists, so an entry can neither overwrite an earlier one
     nor write through a symlink of that name. */
  const int out = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (out < 0) fail("cannot write", path);
  /* Static, to keep 128 KiB off the stack. A file of 300,000 bytes goes through it in chunks of at
     most 131072, 131072 and 37856 bytes. */
  static char buffer[1 << 17];
  for (sqfs_u64 at = 0; at < size;) {
    const sqfs_u32 chunk = size - at < sizeof buffer ? (sqfs_u32)(size - at) : sizeof buffer;
    const sqfs_s32 n = sqfs_data_reader_read(image->data, inode, at, buffer, chunk);
    if (n <= 0) fail("the image is damaged", path);
    for (sqfs_s32 done = 0; done < n;) {
      const ssize_t w = write(out, buffer + done, (size_t)(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) fail("cannot write", path);
      done += (sqfs_s32)w;
    }
    /* Advances by what was read, which may be less than the chunk asked for. */
    at += (sqfs_u64)n;
  }
  /* Some file systems report a failed write only at close, so the result counts. */
  if (close(out) != 0) fail("cannot write", path);
}

/* Unpacks the directory `inode` into the existing folder `path`. */
static void extractDirectory(Image* image, const sqfs_inode_generic_t* inode, const char* path) {
  if (sqfs_dir_reader_open_dir(image->directories, inode, SQFS_DIR_OPEN_NO_DOT_ENTRIES) != 0)
    fail("the image is damaged", path);
  /* The reader keeps one position: list the entries first, then descend. */
  size_t count = 0, capacity = 0;
  sqfs_inode_generic_t** children = NULL;
  char** names = NULL;
  for (;;) {
    sqfs_dir_entry_t* entry = NULL;
    const int rc = sqfs_dir_reader_read(image->directories, &entry);
    /* A positive result is the end of the listing, a negative one an error. */
    if (rc > 0) break;
    if (rc < 0) fail("the image is damaged", path);
    sqfs_inode_generic_t* child = NULL;
    if (sqfs_dir_reader_get_inode(image->directories, &child) != 0)
      fail("the image is damaged", path);
    if (count == capacity) {
      capacity = capacity ? capacity * 2 : 16;
      children = realloc(children, capacity * sizeof *children);
      names = realloc(names, capacity * sizeof *names);
      if (!children || !names) fail("out of memory", NULL);
    }
    /* SquashFS stores the name's length minus one: "AppRun" has size 5, and 6 characters are
       copied. */
    const size_t length = (size_t)entry->size + 1;
    names[count] = strndup((const char*)entry->name, length);
    children[count] = child;
    ++count;
    sqfs_free(entry);
    if (!names[count - 1]) fail("out of memory", NULL);
    /* Names are joined to `path` below; a slash or a dot entry would lead the target out of this
       folder or back to it. */
    if (strchr(names[count - 1], '/') || !strcmp(names[count - 1], "..") ||
        !strcmp(names[count - 1], "."))
      fail("the image is damaged", "entry name");
  }
  for (size_t i = 0; i < count; ++i) {
    char* target = NULL;
    if (asprintf(&target, "%s/%s", path, names[i]) < 0) fail("out of memory", NULL);
    const sqfs_inode_generic_t* child = children[i];
    /* Drops set-user-ID and set-group-ID: 04755 becomes 0755. */
    const mode_t mode = child->base.mode & 07777 & ~(mode_t)(S_ISUID | S_ISGID);
    switch (child->base.type) {
      case SQFS_INODE_DIR:
      case SQFS_INODE_EXT_DIR:
        /* Made with 0700 and given its own mode only after its content is written, because a
           folder stored as 0555 would refuse its children. The owner keeps full rights (0555 ends
           as 0755), so removeTree can empty it later. */
        if (mkdir(target, 0700) != 0) fail("cannot write", target);
        extractDirectory(image, child, target);
        if (chmod(target, mode | S_IRWXU) != 0) fail("cannot write", target);
        break;
      case SQFS_INODE_FILE:
      case SQFS_INODE_EXT_FILE:
        writeFile(image, child, target, mode | S_IRUSR | S_IWUSR);
        break;
      case SQFS_INODE_SLINK:
      case SQFS_INODE_EXT_SLINK: {
        const size_t length = child->base.type == SQFS_INODE_SLINK
                                  ? child->data.slink.target_size
                                  : child->data.slink_ext.target_size;
        /* The length comes from the inode, and strndup adds the terminator that symlink needs. */
        char* link = strndup((const char*)child->extra, length);
        if (!link) fail("out of memory", NULL);
        if (symlink(link, target) != 0) fail("cannot write", target);
        free(link);
        break;
      }
      default:
        break; /* devices, pipes and sockets have no place in an AppDir */
    }
    free(target);
    free(names[i]);
    sqfs_free(children[i]);
  }
  free(children);
  free(names);
}

/* Unpacks the whole image into `path`, which must not exist yet: mkdir fails on a folder already
   there, so a second "--appimage-extract" in the same place stops here. The top folder gets 0755
   whatever the image says. */
static void extractInto(Image* image, const char* path) {
  sqfs_inode_generic_t* root = NULL;
  if (sqfs_dir_reader_get_root_inode(image->directories, &root) != 0)
    fail("the image is damaged", "root");
  if (mkdir(path, 0700) != 0) fail("cannot write", path);
  extractDirectory(image, root, path);
  if (chmod(path, 0755) != 0) fail("cannot write", path);
  sqfs_free(root);
}

/* Returns 0 even when remove fails, so that the walk goes on and deletes what it can. */
static int removeEntry(const char* path, const struct stat* status, int type, struct FTW* walk) {
  (void)status, (void)type, (void)walk;
  remove(path);
  return 0;
}

/* FTW_DEPTH visits the content before its folder, since only empty folders can be removed;
   FTW_PHYS removes symlinks themselves instead of following them out of the tree. */
static void removeTree(const char* path) { nftw(path, removeEntry, 16, FTW_DEPTH | FTW_PHYS); }

/* Creates `path` and its missing parents by cutting the string at each slash in turn, so it must
   be writable; it is whole again on return. For "/a/b/c" it tries "/a", "/a/b" and "/a/b/c".
   EEXIST is accepted, as another start may create the same folders. */
static void makeFolders(char* path) {
  for (char* slash = strchr(path + 1, '/'); slash; slash = strchr(slash + 1, '/')) {
    *slash = '\0';
    if (mkdir(path, 0700) != 0 && errno != EEXIST) fail("cannot write", path);
    *slash = '/';
  }
  if (mkdir(path, 0700) != 0 && errno != EEXIST) fail("cannot write", path);
}

/* Removes what other builds left under `base`: a folder whose lock nobody
 * holds, and a half-written one whose writer is gone. */
static void removeOtherBuilds(const char* base, const char* keep) {
  DIR* folder = opendir(base);
  if (!folder) return;
  struct dirent* entry;
  while ((entry = readdir(folder)) != NULL) {
    const char* name = entry->d_name;
    if (name[0] == '.' || !strcmp(name, keep)) continue;
    char* path = NULL;
    if (asprintf(&path, "%s/%s", base, name) < 0) break;
    const char* part = strstr(name, ".part-");
    if (part) {
      /* "1700000000-5242880.part-4321" gives 4321. Signal 0 only asks whether the process exists;
         any error but ESRCH, such as EPERM, leaves the folder alone. */
      const long pid = strtol(part + 6, NULL, 10);
      if (pid > 0 && kill((pid_t)pid, 0) != 0 && errno == ESRCH) removeTree(path);
    } else {
      char* lockPath = NULL;
      if (asprintf(&lockPath, "%s/.lock", path) >= 0) {
        const int lock = open(lockPath, O_RDONLY | O_CLOEXEC);
        /* Running applications hold a shared lock, so this exclusive one is refused at once
           instead of waiting. It is kept until the tree is gone, which makes a start that wants
           this folder wait. A folder without a lock file is left as it is. */
        if (lock >= 0 && flock(lock, LOCK_EX | LOCK_NB) == 0) removeTree(path);
        if (lock >= 0) close(lock);
        free(lockPath);
      }
    }
    free(path);
  }
  closedir(folder);
}

int main(int argc, char* argv[]) {
  char self[PATH_MAX];
  const ssize_t selfLength = readlink("/proc/self/exe", self, sizeof self - 1);
  if (selfLength <= 0) fail("cannot find itself", NULL);
  /* readlink adds no terminator, hence the byte held back above. */
  self[selfLength] = '\0';
  const int fd = open(self, O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail("cannot read itself", self);
  const uint64_t offset = elfEnd(fd);

  /* Answered before openImage, so it works even when no image is appended. */
  if (argc > 1 && !strcmp(argv[1], "--appimage-offset")) {
    printf("%" PRIu64 "\n", offset);
    return 0;
  }
  Image image;
  openImage(&image, fd, offset);
  if (argc > 1 && !strcmp(argv[1], "--appimage-extract")) {
    extractInto(&image, "squashfs-root");
    puts("squashfs-root");
    return 0;
  }

  char* base = NULL;
  const char* cacheHome = getenv("XDG_CACHE_HOME");
  const char* home = getenv("HOME");
  /* A relative XDG_CACHE_HOME is ignored, as the base directory specification asks. With only
     HOME=/home/user the base is /home/user/.cache/ombrix/appimage. */
  if (cacheHome && cacheHome[0] == '/') {
    if (asprintf(&base, "%s/ombrix/appimage", cacheHome) < 0) fail("out of memory", NULL);
  } else if (home && home[0] == '/') {
    if (asprintf(&base, "%s/.cache/ombrix/appimage", home) < 0) fail("out of memory", NULL);
  } else {
    fail("no home folder to unpack into", NULL);
  }
  makeFolders(base);

  /* One folder per image: its build time and size tell builds apart. */
  char key[64];
  snprintf(key, sizeof key, "%" PRIu32 "-%" PRIu64, image.super.modification_time,
           (uint64_t)image.super.bytes_used);
  char *appDir = NULL, *lockPath = NULL;
  if (asprintf(&appDir, "%s/%s", base, key) < 0 || asprintf(&lockPath, "%s/.lock", appDir) < 0)
    fail("out of memory", NULL);

  char* appRun = NULL;
  if (asprintf(&appRun, "%s/AppRun", appDir) < 0) fail("out of memory", NULL);
  /* The lock stays open across exec: the application holds it while it runs.
   * A folder that another build's start removed while this one waited for
   * its lock is unpacked again. */
  int lock = -1;
  /* Each pass either ends with a shared lock on a folder that has its AppRun, or leaves `lock` at
     -1 for another try. */
  for (int attempt = 0; attempt < 3 && lock < 0; ++attempt) {
    /* No O_CLOEXEC here, unlike the other descriptors: closing this one at exec would drop the
       lock while the application runs. */
    lock = open(lockPath, O_RDONLY);
    if (lock < 0) {
      char* part = NULL;
      /* Unpacked beside the final folder under this process's id, so starts at the same time do
         not mix their files. A folder of that name can only be left from an earlier process with
         the same id, so it is removed first. */
      if (asprintf(&part, "%s.part-%ld", appDir, (long)getpid()) < 0) fail("out of memory", NULL);
      removeTree(part);
      extractInto(&image, part);
      char* partLock = NULL;
      if (asprintf(&partLock, "%s/.lock", part) < 0) fail("out of memory", NULL);
      /* Created last, before the rename: a folder under its final name therefore appears complete,
         lock file included. O_EXCL means that the image itself must not contain a ".lock" at its
         root. */
      const int created = open(partLock, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (created < 0) fail("cannot write", partLock);
      close(created);
      /* Another start that unpacked the same build first wins. */
      if (rename(part, appDir) != 0) removeTree(part);
      free(partLock);
      free(part);
      lock = open(lockPath, O_RDONLY);
      if (lock < 0) continue;
    }
    /* Waits while another start holds the exclusive lock to delete this folder. */
    if (flock(lock, LOCK_SH) != 0) fail("cannot lock", appDir);
    /* Checked only under the lock: the wait may have ended because the folder was deleted, and the
       lock is then on a file that no longer has a name. */
    if (access(appRun, X_OK) != 0) {
      close(lock);
      lock = -1;
    }
  }
  if (lock < 0) fail("cannot unpack into", appDir);
  /* Runs only after the own folder is locked, so that another build starting now cannot remove it. */
  removeOtherBuilds(base, key);

  setenv("APPIMAGE", self, 1);
  setenv("APPDIR", appDir, 1);
  setenv("ARGV0", argv[0], 1);
  /* Returns only on failure; on success AppRun takes over this process, with the same pid and
     arguments. */
  execv(appRun, argv);
  fail("cannot start", strerror(errno));
  return 1;
}

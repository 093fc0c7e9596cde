// latency_fs: a folder as if it lay on a network share. Mounts a passthrough
// of SOURCE at MOUNTPOINT in which every request that a share's client has to
// send to its server is answered only after a fixed delay, the round trip.
//
//   latency_fs [--delay-ms D] [--threads N] [--cache-seconds S]
//              [--stats FILE] [-f] [-d] SOURCE MOUNTPOINT
//
// What waits D ms (fractions allowed; 1 by default), once per request that
// reaches this program:
//   - a look-up of a name, or of the attributes of one (getattr);
//   - an open of a file, and an open of a folder;
//   - a listing: D for every started block of 512 names (a server answers a
//     listing in blocks of about 64 KiB, some 450 names with attributes);
//   - a read.
// Creating, writing, flushing, renaming, removing files and folders and
// changing attributes pass straight through, so that a table can be written
// into the folder's ConvFile as usual.
//
// What the kernel keeps, chosen as a share's client does it:
//   - names and attributes for S seconds (1 by default, the Linux SMB
//     client's attribute cache): a file's attributes asked for right after
//     its look-up cost no second round trip; after S seconds they do;
//   - no file contents from one open to the next: every open starts without
//     cached pages, as on a share's first visit of a folder, and reads are
//     still rounded up to the kernel's read-ahead (one request brings up to
//     128 KiB), as a share's client rounds up small reads.
// A file read once thus costs three round trips, a look-up, an open and a
// read: about what a Windows client spends on it (open, read, close) and an
// NFS client (look-up, open, read). Listings carry names and types but no
// attributes, so that listing a large folder costs its round trips and
// little else (with attributes, the kernel would make an inode of every
// name, which takes longer than the round trips themselves).
// N threads answer requests (64 by default), and as many reads may be on
// their way at once, so that N requests can wait out their delay together.
//
// With --stats the number of delayed requests of each kind is appended to
// FILE when the file system is unmounted. The program detaches once the
// mount is in place (unless -f, or -d, which traces every request);
// `fusermount3 -u MOUNTPOINT` ends it. Exits with 3 when the system refuses
// the mount (no FUSE device, no right to mount), so that a caller can skip
// what needs it; 2 on a usage error, 1 on any other failure.
#define FUSE_USE_VERSION 312

#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <fuse_lowlevel.h>
#include <linux/fuse.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// The mount's settings and counters; one per process, reached from every
// request through fuse_get_context()->private_data.
struct LatencyFs {
  int source = -1;  // the source folder, opened before the mount
  std::chrono::nanoseconds delay{1'000'000};
  double cache_seconds = 1.0;
  unsigned threads = 64;
  std::string stats;  // the file the counts go to, or empty

  std::atomic<long> lookups{0};
  std::atomic<long> opens{0};
  std::atomic<long> folder_opens{0};
  std::atomic<long> listing_blocks{0};
  std::atomic<long> reads{0};
  std::atomic<long> bytes_read{0};
};

constexpr int kNamesPerListingBlock = 512;
constexpr int kMountRefused = 3;  // the exit status when the system refuses the mount

LatencyFs& Fs() { return *static_cast<LatencyFs*>(fuse_get_context()->private_data); }

// Waits one round trip and counts it.
void RoundTrip(std::atomic<long>& counter) {
  LatencyFs& fs = Fs();
  counter.fetch_add(1, std::memory_order_relaxed);
  if (fs.delay.count() > 0) std::this_thread::sleep_for(fs.delay);
}

// The path relative to the source folder: "/" is the folder itself.
const char* Rel(const char* path) { return path[1] == '\0' ? "." : path + 1; }

int Errno(int result) { return result < 0 ? -errno : 0; }

// An open folder: the stream and how far its listing was handed out.
struct FolderHandle {
  DIR* dir = nullptr;
  long names = 0;   // names handed to the kernel since the listing began
  long blocks = 0;  // blocks of the listing paid for
};

FolderHandle& Folder(fuse_file_info* fi) { return *reinterpret_cast<FolderHandle*>(fi->fh); }

void* Init(fuse_conn_info* conn, fuse_config* cfg) {
  LatencyFs& fs = Fs();
  cfg->entry_timeout = fs.cache_seconds;
  cfg->attr_timeout = fs.cache_seconds;
  cfg->negative_timeout = fs.cache_seconds;
  cfg->use_ino = 1;
  cfg->kernel_cache = 0;
  cfg->auto_cache = 0;
  cfg->direct_io = 0;
  // Reads of pages that are not cached go out as background requests, which
  // the kernel caps at max_background (12 by default).
  conn->max_background = fs.threads;
  conn->congestion_threshold = fs.threads * 3 / 4;
  conn->want &= ~(FUSE_CAP_READDIRPLUS | FUSE_CAP_READDIRPLUS_AUTO);
  // Look-ups of names in one folder wait side by side, as on a share;
  // without this the kernel makes them one at a time (see WriteReply).
  if (conn->capable & FUSE_CAP_PARALLEL_DIROPS) conn->want |= FUSE_CAP_PARALLEL_DIROPS;
  return &fs;
}

void Destroy(void* data) {
  const LatencyFs& fs = *static_cast<LatencyFs*>(data);
  if (fs.stats.empty()) return;
  std::FILE* out = std::fopen(fs.stats.c_str(), "a");
  if (out == nullptr) return;
  std::fprintf(out,
               "lookup/getattr %ld, open %ld, folder open %ld, listing block %ld, read %ld "
               "(%ld bytes)\n",
               fs.lookups.load(), fs.opens.load(), fs.folder_opens.load(), fs.listing_blocks.load(),
               fs.reads.load(), fs.bytes_read.load());
  std::fclose(out);
}

int GetAttr(const char* path, struct stat* st, fuse_file_info* fi) {
  RoundTrip(Fs().lookups);
  if (fi != nullptr) return Errno(::fstat(static_cast<int>(fi->fh), st));
  return Errno(::fstatat(Fs().source, Rel(path), st, AT_SYMLINK_NOFOLLOW));
}

int ReadLink(const char* path, char* buf, size_t size) {
  ssize_t n = ::readlinkat(Fs().source, Rel(path), buf, size - 1);
  if (n < 0) return -errno;
  buf[n] = '\0';
  return 0;
}

int MkDir(const char* path, mode_t mode) { return Errno(::mkdirat(Fs().source, Rel(path), mode)); }

int Unlink(const char* path) { return Errno(::unlinkat(Fs().source, Rel(path), 0)); }

int RmDir(const char* path) { return Errno(::unlinkat(Fs().source, Rel(path), AT_REMOVEDIR)); }

int SymLink(const char* target, const char* path) {
  return Errno(::symlinkat(target, Fs().source, Rel(path)));
}

int Rename(const char* from, const char* to, unsigned int flags) {
  int src = Fs().source;
  return Errno(::renameat2(src, Rel(from), src, Rel(to), flags));
}

int Link(const char* from, const char* to) {
  int src = Fs().source;
  return Errno(::linkat(src, Rel(from), src, Rel(to), 0));
}

int ChMod(const char* path, mode_t mode, fuse_file_info* fi) {
  if (fi != nullptr) return Errno(::fchmod(static_cast<int>(fi->fh), mode));
  return Errno(::fchmodat(Fs().source, Rel(path), mode, 0));
}

int ChOwn(const char* path, uid_t uid, gid_t gid, fuse_file_info* fi) {
  if (fi != nullptr) return Errno(::fchown(static_cast<int>(fi->fh), uid, gid));
  return Errno(::fchownat(Fs().source, Rel(path), uid, gid, AT_SYMLINK_NOFOLLOW));
}

int Truncate(const char* path, off_t size, fuse_file_info* fi) {
  if (fi != nullptr) return Errno(::ftruncate(static_cast<int>(fi->fh), size));
  int fd = ::openat(Fs().source, Rel(path), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return -errno;
  int result = Errno(::ftruncate(fd, size));
  ::close(fd);
  return result;
}

int UTimens(const char* path, const struct timespec tv[2], fuse_file_info* fi) {
  if (fi != nullptr) return Errno(::futimens(static_cast<int>(fi->fh), tv));
  return Errno(::utimensat(Fs().source, Rel(path), tv, AT_SYMLINK_NOFOLLOW));
}

int Open(const char* path, fuse_file_info* fi) {
  RoundTrip(Fs().opens);
  int fd = ::openat(Fs().source, Rel(path), fi->flags | O_CLOEXEC);
  if (fd < 0) return -errno;
  fi->fh = static_cast<uint64_t>(fd);
  fi->keep_cache = 0;
  return 0;
}

int Create(const char* path, mode_t mode, fuse_file_info* fi) {
  int fd = ::openat(Fs().source, Rel(path), fi->flags | O_CREAT | O_CLOEXEC, mode);
  if (fd < 0) return -errno;
  fi->fh = static_cast<uint64_t>(fd);
  return 0;
}

int Read(const char*, char* buf, size_t size, off_t offset, fuse_file_info* fi) {
  RoundTrip(Fs().reads);
  ssize_t n = ::pread(static_cast<int>(fi->fh), buf, size, offset);
  if (n < 0) return -errno;
  Fs().bytes_read.fetch_add(n, std::memory_order_relaxed);
  return static_cast<int>(n);
}

int Write(const char*, const char* buf, size_t size, off_t offset, fuse_file_info* fi) {
  ssize_t n = ::pwrite(static_cast<int>(fi->fh), buf, size, offset);
  return n < 0 ? -errno : static_cast<int>(n);
}

int StatFs(const char*, struct statvfs* st) { return Errno(::fstatvfs(Fs().source, st)); }

int Release(const char*, fuse_file_info* fi) { return Errno(::close(static_cast<int>(fi->fh))); }

int FSync(const char*, int datasync, fuse_file_info* fi) {
  int fd = static_cast<int>(fi->fh);
  return Errno(datasync ? ::fdatasync(fd) : ::fsync(fd));
}

int OpenDir(const char* path, fuse_file_info* fi) {
  RoundTrip(Fs().folder_opens);
  int fd = ::openat(Fs().source, Rel(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -errno;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    int error = errno;
    ::close(fd);
    return -error;
  }
  fi->fh = reinterpret_cast<uint64_t>(new FolderHandle{dir});
  return 0;
}

// Answers one listing request from `offset` on (0: the start). The delay
// is paid once per block of names, on the request that reaches into a new
// block.
int ReadDir(const char*, void* buf, fuse_fill_dir_t filler, off_t offset, fuse_file_info* fi,
            fuse_readdir_flags) {
  FolderHandle& folder = Folder(fi);
  if (offset == 0) {
    ::rewinddir(folder.dir);
    folder.names = 0;
    folder.blocks = 0;
  } else {
    ::seekdir(folder.dir, offset);
  }
  for (;;) {
    if (folder.names / kNamesPerListingBlock >= folder.blocks) {
      RoundTrip(Fs().listing_blocks);
      ++folder.blocks;
    }
    errno = 0;
    dirent* entry = ::readdir(folder.dir);
    if (entry == nullptr) return -errno;
    struct stat st {};
    st.st_ino = entry->d_ino;
    st.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
    if (entry->d_type == DT_UNKNOWN) {
      ::fstatat(::dirfd(folder.dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW);
    }
    if (filler(buf, entry->d_name, &st, entry->d_off, static_cast<fuse_fill_dir_flags>(0)) != 0) {
      return 0;  // the request is full; the kernel asks again from this name
    }
    ++folder.names;
  }
}

int ReleaseDir(const char*, fuse_file_info* fi) {
  FolderHandle* folder = &Folder(fi);
  int result = Errno(::closedir(folder->dir));
  delete folder;
  return result;
}

int FSyncDir(const char*, int datasync, fuse_file_info* fi) {
  int fd = ::dirfd(Folder(fi).dir);
  return Errno(datasync ? ::fdatasync(fd) : ::fsync(fd));
}

// libfuse 3.14 takes FUSE_CAP_PARALLEL_DIROPS but never passes it on to
// the kernel, which then looks up the names of a folder one at a time, each
// look-up waiting out its round trip before the next begins: 16 readers
// opening 16 names not yet known would wait 16 round trips. The session's
// requests and replies therefore go through ReadRequest and WriteReply,
// which add the flag to the reply to the kernel's INIT when the kernel
// offered it. Later libfuse versions set it themselves; adding it again
// changes nothing.
struct InitReply {
  std::atomic<bool> seen{false};  // the INIT request was read
  std::atomic<std::uint64_t> unique{0};
  std::atomic<bool> parallel_offered{false};
};
InitReply init_reply;

ssize_t ReadRequest(int fd, void* buf, size_t len, void*) {
  ssize_t n = ::read(fd, buf, len);
  if (n >= static_cast<ssize_t>(sizeof(fuse_in_header) + sizeof(fuse_init_in::flags) * 4)) {
    const auto* in = static_cast<const fuse_in_header*>(buf);
    if (in->opcode == FUSE_INIT) {
      const auto* init = reinterpret_cast<const fuse_init_in*>(in + 1);
      init_reply.unique = in->unique;
      init_reply.parallel_offered = (init->flags & FUSE_PARALLEL_DIROPS) != 0;
      init_reply.seen = true;
    }
  }
  return n;
}

ssize_t WriteReply(int fd, iovec* iov, int count, void*) {
  if (count >= 2 && iov[0].iov_len == sizeof(fuse_out_header) &&
      iov[1].iov_len >= offsetof(fuse_init_out, flags) + sizeof(fuse_init_out::flags) &&
      init_reply.seen && init_reply.parallel_offered) {
    const auto* out = static_cast<const fuse_out_header*>(iov[0].iov_base);
    if (out->error == 0 && out->unique == init_reply.unique) {
      static_cast<fuse_init_out*>(iov[1].iov_base)->flags |= FUSE_PARALLEL_DIROPS;
      init_reply.seen = false;
    }
  }
  return ::writev(fd, iov, count);
}

fuse_operations Operations() {
  fuse_operations ops{};
  ops.init = Init;
  ops.destroy = Destroy;
  ops.getattr = GetAttr;
  ops.readlink = ReadLink;
  ops.mkdir = MkDir;
  ops.unlink = Unlink;
  ops.rmdir = RmDir;
  ops.symlink = SymLink;
  ops.rename = Rename;
  ops.link = Link;
  ops.chmod = ChMod;
  ops.chown = ChOwn;
  ops.truncate = Truncate;
  ops.utimens = UTimens;
  ops.open = Open;
  ops.create = Create;
  ops.read = Read;
  ops.write = Write;
  ops.statfs = StatFs;
  ops.release = Release;
  ops.fsync = FSync;
  ops.opendir = OpenDir;
  ops.readdir = ReadDir;
  ops.releasedir = ReleaseDir;
  ops.fsyncdir = FSyncDir;
  return ops;
}

int Usage() {
  std::fprintf(
      stderr,
      "usage: latency_fs [--delay-ms D] [--threads N] [--cache-seconds S] [--stats FILE] [-f] [-d] "
      "SOURCE MOUNTPOINT\n");
  return 2;
}

// Parses a non-negative number; false when `text` is not one.
bool ParseNumber(const char* text, double& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtod(text, &end);
  return errno == 0 && end != text && *end == '\0' && value >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  static LatencyFs fs;
  bool foreground = false;
  bool debug = false;  // libfuse's trace of every request (stays in the foreground)
  std::vector<const char*> places;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    double value = 0;
    if (arg == "-f") {
      foreground = true;
    } else if (arg == "-d") {
      debug = true;
    } else if (arg == "--stats") {
      if (i + 1 == argc) return Usage();
      fs.stats = std::filesystem::absolute(argv[++i]).string();  // the daemon leaves the folder
    } else if (arg == "--delay-ms" || arg == "--threads" || arg == "--cache-seconds") {
      if (i + 1 == argc || !ParseNumber(argv[i + 1], value)) return Usage();
      ++i;
      if (arg == "--delay-ms") {
        fs.delay = std::chrono::nanoseconds(static_cast<long long>(value * 1e6));
      } else if (arg == "--threads") {
        if (value < 1 || value > 1024) return Usage();
        fs.threads = static_cast<unsigned>(value);
      } else {
        fs.cache_seconds = value;
      }
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else {
      places.push_back(argv[i]);
    }
  }
  if (places.size() != 2) return Usage();

  fs.source = ::open(places[0], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fs.source < 0) {
    std::fprintf(stderr, "latency_fs: %s: %s\n", places[0], std::strerror(errno));
    return 1;
  }
  struct stat point {};
  if (::stat(places[1], &point) != 0 || !S_ISDIR(point.st_mode)) {
    std::fprintf(stderr, "latency_fs: %s: not a folder\n", places[1]);
    return 1;
  }

  // The kernel checks permissions from the attributes, as a share's client does.
  const char* fuse_argv[] = {argv[0], "-o", "default_permissions,fsname=latency_fs,subtype=latency",
                             "-d"};
  fuse_args args = FUSE_ARGS_INIT(debug ? 4 : 3, const_cast<char**>(fuse_argv));
  const fuse_operations ops = Operations();
  fuse* f = fuse_new(&args, &ops, sizeof ops, &fs);
  fuse_opt_free_args(&args);
  if (f == nullptr) return 1;
  int status = kMountRefused;
  if (fuse_mount(f, places[1]) == 0) {
    status = 1;
    fuse_session* se = fuse_get_session(f);
    static const fuse_custom_io io = {WriteReply, ReadRequest, nullptr, nullptr};
    if (fuse_session_custom_io(se, &io, fuse_session_fd(se)) == 0 &&
        fuse_daemonize(foreground || debug ? 1 : 0) == 0 && fuse_set_signal_handlers(se) == 0) {
      fuse_loop_config* config = fuse_loop_cfg_create();
      fuse_loop_cfg_set_max_threads(config, fs.threads);
      fuse_loop_cfg_set_idle_threads(config, fs.threads);
      status = fuse_loop_mt(f, config) == 0 ? 0 : 1;
      fuse_loop_cfg_destroy(config);
      fuse_remove_signal_handlers(se);
    }
    fuse_unmount(f);
  }
  fuse_destroy(f);
  return status;
}

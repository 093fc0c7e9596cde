// floor_reader: the I/O floor of a conversion, with no parsing at all.
//
//   floor_reader DIR all|head THREADS
//
// Lists DIR once (the *.csv entries), deals the names out to THREADS
// threads in turn, and each thread opens, reads and closes its files:
// every byte through a 64 KiB buffer ("all"), or one read of the first
// KiB ("head"). Prints the bytes read. Whatever a converter does beyond
// this is its own cost.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[2], "all") != 0 && std::strcmp(argv[2], "head") != 0)) {
    std::fprintf(stderr, "usage: floor_reader DIR all|head THREADS\n");
    return 2;
  }
  const bool head = std::strcmp(argv[2], "head") == 0;
  const int threads = std::atoi(argv[3]);
  if (threads < 1 || threads > 256) {
    std::fprintf(stderr, "floor_reader: THREADS is 1 to 256\n");
    return 2;
  }
  DIR* dir = ::opendir(argv[1]);
  if (dir == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const int dir_fd = ::dirfd(dir);
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::size_t n = std::strlen(entry->d_name);
    if (n > 4 && std::strcmp(entry->d_name + n - 4, ".csv") == 0) names.emplace_back(entry->d_name);
  }

  std::vector<long long> bytes(static_cast<std::size_t>(threads), 0);
  auto work = [&](std::size_t t) {
    std::vector<char> buffer(64 * 1024);
    long long got = 0;
    for (std::size_t i = t; i < names.size(); i += static_cast<std::size_t>(threads)) {
      const int fd = ::openat(dir_fd, names[i].c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      ssize_t n;
      if (head) {
        n = ::read(fd, buffer.data(), 1024);
        if (n > 0) got += n;
      } else {
        while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) got += n;
      }
      ::close(fd);
    }
    bytes[t] = got;
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(work, static_cast<std::size_t>(t));
  work(0);
  for (std::thread& thread : pool) thread.join();
  ::closedir(dir);
  long long total = 0;
  for (long long b : bytes) total += b;
  std::printf("%lld bytes from %zu files\n", total, names.size());
  return 0;
}

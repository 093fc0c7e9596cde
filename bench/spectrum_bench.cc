// Times the spectrum scan of a data folder as the trend viewer runs it: the
// whole time window and a frequency range, with a second thread taking a
// snapshot of the grid every 50 ms as the viewer does while it draws.
// Usage: spectrum_bench [--cold] [--io-depth N] FOLDER [LOW_KHZ HIGH_KHZ [JOBS [ROUNDS]]]
// (W-B: bench/data/w-ab, 20,000 files of 1,001 lines at 1952000..1953000 kHz,
// the defaults). The files are read once first to warm the cache, unless
// --cold (a folder on a share, whose cache the caller lets expire). The
// peak memory is taken after the first scan (with the viewer's copy of the
// grid): later rounds only add what the allocator keeps from earlier ones.
// --io-depth N reads N files at once (0: the automatic choice, the
// default), as nolvar-convert --io-depth.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "engine/defaults.h"
#include "engine/spectrum/spectrum_scan.h"

namespace {

// CPU time of the process so far, user and system, seconds (0 where
// unknown): on a machine shared with other work it says more than the wall
// time.
double CpuSeconds() {
#ifndef _WIN32
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& tv) {
    return static_cast<double>(tv.tv_sec) + tv.tv_usec / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
#else
  return 0;
#endif
}

// Peak resident memory of the process so far, MB (0 where unknown).
double PeakRssMb() {
#ifndef _WIN32
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
#else
  return 0;
#endif
}

class CountingProgress : public nolvar::SpectrumProgress {
 public:
  void FilesDone(std::size_t done, std::size_t total) override {
    calls.fetch_add(1, std::memory_order_relaxed);
    last_done = done;
    last_total = total;
  }
  std::atomic<int> calls{0};
  std::size_t last_done = 0, last_total = 0;
};

struct Round {
  double seconds = 0;
  double cpu_seconds = 0;
  nolvar::SpectrumResult result;
  int snapshots = 0;
  int progress_calls = 0;
  std::size_t filled = 0;  // cells with a value in the last snapshot
};

// Reads every file of `folder` once.
void WarmCache(const std::filesystem::path& folder) {
  std::vector<char> buffer(1 << 16);
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()))) {
    }
  }
}

Round RunOnce(const nolvar::SpectrumRequest& request) {
  Round round;
  nolvar::SpectrumScan scan(request);
  CountingProgress progress;
  std::atomic<bool> finished{false};
  nolvar::SpectrumGrid picture;
  std::thread viewer([&] {
    std::uint64_t since = 0;
    std::vector<int> changed;
    while (!finished.load()) {
      since = scan.Snapshot(picture, since, &changed);
      ++round.snapshots;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    scan.Snapshot(picture, since, &changed);
  });
  const double cpu0 = CpuSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  round.result = scan.Run(&progress);
  round.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  round.cpu_seconds = CpuSeconds() - cpu0;
  finished = true;
  viewer.join();
  round.progress_calls = progress.calls;
  for (double v : picture.cells()) round.filled += !std::isnan(v);
  return round;
}

}  // namespace

int main(int argc, char** argv) {
  bool warm = true;
  unsigned io_depth = 0;
  while (argc > 1 && argv[1][0] == '-') {
    if (std::string(argv[1]) == "--cold") {
      warm = false;
      --argc, ++argv;
    } else if (std::string(argv[1]) == "--io-depth" && argc > 2) {
      io_depth = static_cast<unsigned>(std::atoi(argv[2]));
      argc -= 2, argv += 2;
    } else {
      break;
    }
  }
  if (argc < 2 || argc > 6) {
    std::fprintf(stderr,
                 "usage: spectrum_bench [--cold] [--io-depth N] FOLDER [LOW_KHZ HIGH_KHZ [JOBS "
                 "[ROUNDS]]]\n");
    return 2;
  }
  nolvar::SpectrumRequest request;
  request.parallel.io_depth = io_depth;
  request.data_folder = argv[1];
  request.start_text = nolvar::kDefaultStartText;
  request.end_text = nolvar::kDefaultEndText;
  request.low_khz = argc > 3 ? std::atoi(argv[2]) : 1952000;
  request.high_khz = argc > 3 ? std::atoi(argv[3]) : 1953000;
  request.parallel.jobs = argc > 4 ? static_cast<unsigned>(std::atoi(argv[4])) : 0;
  const int rounds = argc > 5 ? std::max(1, std::atoi(argv[5])) : 5;

  if (warm) WarmCache(request.data_folder);
  std::vector<double> seconds, cpu;
  Round last;
  double peak_rss = 0;
  for (int r = 0; r < rounds; ++r) {
    last = RunOnce(request);
    if (last.result.outcome != nolvar::SpectrumOutcome::kDone || last.result.read == 0) {
      std::fprintf(stderr, "the scan of %s read nothing (outcome %d)\n", argv[1],
                   static_cast<int>(last.result.outcome));
      return 1;
    }
    if (r == 0) peak_rss = PeakRssMb();
    seconds.push_back(last.seconds);
    cpu.push_back(last.cpu_seconds);
  }
  std::sort(seconds.begin(), seconds.end());
  std::sort(cpu.begin(), cpu.end());
  std::printf(
      "spectrum scan of %zu files (%zu with values), %d..%d kHz, jobs %u: best %.3f s, median "
      "%.3f s over %d rounds (CPU best %.3f s); %d snapshots and %d progress calls in the last; "
      "%zu cells filled; at most %zu files read at once; "
      "peak RSS after one scan %.1f MB\n",
      last.result.read, last.result.with_values, request.low_khz, request.high_khz,
      request.parallel.jobs, seconds.front(), seconds[seconds.size() / 2], rounds, cpu.front(),
      last.snapshots, last.progress_calls, last.filled, last.result.readers, peak_rss);
  return 0;
}

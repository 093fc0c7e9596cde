// Times the rounds of nolvar-convert --follow on a large folder: rounds
// that find nothing new (each looks again at every file taken, or at the
// latest of them when that is slow for the interval), and one that adds a
// file's row (the table checked and copied with the row, flushed and moved
// into place). The folder's table is made first by a full run; the file
// added is removed at the end.
// Usage: follow_round_bench FOLDER [INTERVAL_SECONDS]
// (W-C: 100,000 files, so 100,000 rows; the interval defaults to 10 s)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/conversion.h"
#include "engine/defaults.h"
#include "engine/follow.h"
#include "engine/platform/folder_listing.h"

namespace {

class QuietSink : public nolvar::ProgressSink {
 public:
  void SetConvertEnabled(bool) override {}
  void SetProgress(float) override {}
  void SetStatus(const std::string&) override {}
  void ShowMessage(const std::string& text, const std::string&) override {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
};

template <typename F>
double Seconds(F&& f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: follow_round_bench FOLDER [INTERVAL_SECONDS]\n");
    return 2;
  }
  const double interval = argc == 3 ? std::atof(argv[2]) : 10.0;
  nolvar::ConvertRequest request;
  request.StartText = nolvar::kDefaultStartText;
  request.EndText = nolvar::kDefaultEndText;
  request.FreqTexts = nolvar::DefaultFreqTexts();
  request.OutName = "follow-bench";
  request.DataFolder = argv[1];
  std::error_code ec;
  request.FileNames =
      nolvar::ListDataFolder(request.DataFolder, nolvar::ListPattern::kXmlAndCsv, ec);
  if (ec || request.FileNames.empty()) {
    std::fprintf(stderr, "cannot list %s\n", argv[1]);
    return 1;
  }
  QuietSink sink;
  nolvar::RunReport report;
  nolvar::RunOptions options;
  options.report = &report;
  nolvar::TableFollower follower(request, {}, {}, interval);
  if (nolvar::RunConversion(request, sink, options) != nolvar::RunOutcome::kDone) return 1;
  follower.Start(report);
  const std::filesystem::path last = request.DataFolder / request.FileNames.back();
  const std::filesystem::path added = request.DataFolder / "20991231235959.csv";

  nolvar::TableFollower::Round round;
  double idle[5];
  for (double& seconds : idle) seconds = Seconds([&] { round = follower.Next(); });
  std::filesystem::copy_file(last, added, std::filesystem::copy_options::overwrite_existing);
  follower.Next();                                                  // sees the new file
  const double adding = Seconds([&] { round = follower.Next(); });  // takes it
  std::filesystem::remove(added);
  std::filesystem::remove(nolvar::TablePath(request.DataFolder, request.OutName));
  if (round.added != 1 || round.failure) {
    std::fprintf(stderr, "the round added %d rows: %s\n", round.added,
                 round.failure.message().c_str());
    return 1;
  }
  std::printf("follow rounds on %d rows (interval %g s): nothing new", round.rows, interval);
  for (double seconds : idle) std::printf(" %.3f", seconds);
  std::printf(" s; one file added %.3f s\n", adding);
  return 0;
}

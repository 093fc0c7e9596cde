#include "engine/follow.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "engine/format/numbers.h"
#include "engine/platform/folder_listing.h"
#include "engine/platform/input_file.h"
#include "engine/platform/path_text.h"
#include "engine/reader_pool.h"

namespace nolvar {
namespace {

constexpr char kCannotWrite[] = "出力ファイルに書き込めません！";

// FNV-1a, 64 bits: enough to tell the table this follower wrote from one
// that somebody edited.
class Fnv1a {
 public:
  void Add(std::string_view bytes) {
    for (const char c : bytes) {
      hash_ ^= static_cast<unsigned char>(c);
      hash_ *= 1099511628211ull;
    }
  }
  std::uint64_t hash() const { return hash_; }

 private:
  std::uint64_t hash_ = 14695981039346656037ull;
};

// Hands the bytes of the regular file at `path` to `block`, a block at a
// time. Returns false when the file cannot be opened or read.
bool ReadBlocks(const std::filesystem::path& path,
                const std::function<void(std::string_view)>& block) {
  InputFile file;
  if (!file.Open(path.c_str())) return false;
  std::string buffer(1 << 16, '\0');
  try {
    for (;;) {
      const std::streamsize n =
          file.sgetn(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      if (n <= 0) return true;
      block(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
  } catch (const std::system_error&) {
    return false;
  }
}

bool IsRecording(NameStep step) { return step == NameStep::kRead || step == NameStep::kStop; }

// What a run makes of an entry that is no recording, from its name alone.
EntryReport FateOfName(NameStep step) {
  EntryReport fate;
  fate.fate =
      step == NameStep::kNotMeasurement ? EntryFate::kNotMeasurement : EntryFate::kOutsideWindow;
  return fate;
}

// Looks are handed out to the readers this many at a time.
constexpr std::size_t kLooksPerTake = 64;

// The looks of the files `names` of `folder`, in the order of `names`, on
// a reading pool: on a network share every look is a round trip, so as
// many are in flight as a reading would have at most.
std::vector<FileLook> LookAtFiles(const std::filesystem::path& folder,
                                  const std::vector<const std::filesystem::path*>& names,
                                  const ReadParallelism& parallel) {
  std::vector<FileLook> looks(names.size());
  const FolderLooks open_folder(folder);
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (;;) {
      const std::size_t begin = next.fetch_add(kLooksPerTake);
      if (begin >= names.size()) return;
      const std::size_t end = std::min(begin + kLooksPerTake, names.size());
      for (std::size_t i = begin; i < end; ++i) looks[i] = open_folder.Look(*names[i]);
    }
  };
  ReaderCounts counts;
  counts.first = counts.most = std::min<std::size_t>(
      parallel.io_depth > 0 ? parallel.io_depth : kAutoIoDepth,
      std::max<std::size_t>(1, (names.size() + kLooksPerTake - 1) / kLooksPerTake));
  ReaderPool pool(counts, work);
  pool.Start();
  work();
  pool.Join();
  return looks;
}

}  // namespace

TableFollower::TableFollower(ConvertRequest request, const ReadParallelism& parallel,
                             std::vector<RunCompanion> companions, double interval_seconds)
    : request_(std::move(request)),
      table_path_(TablePath(request_.DataFolder, request_.OutName)),
      parallel_(parallel),
      companions_(std::move(companions)),
      interval_seconds_(interval_seconds),
      start_(ParseLeadingNumber(request_.StartText)),
      end_(ParseLeadingNumber(request_.EndText)) {
  BuildFreqTable(request_.FreqTexts, freq_);
  std::vector<const std::filesystem::path*> recordings;
  for (const std::filesystem::path& name : request_.FileNames) {
    const NameStep step = StepOfName(name, start_, end_);
    if (IsRecording(step)) recordings.push_back(&name);
    if (step == NameStep::kStop) break;
  }
  const std::vector<FileLook> looks = LookAtFiles(request_.DataFolder, recordings, parallel_);
  for (std::size_t j = 0; j < recordings.size(); ++j) {
    taken_.push_back({*recordings[j], looks[j], {}});
  }
}

void TableFollower::Start(const RunReport& report) {
  state_ = report.state;
  std::size_t j = 0;
  for (std::size_t i = 0; i < request_.FileNames.size() && i < report.entries.size(); ++i) {
    if (j < taken_.size() && request_.FileNames[i] == taken_[j].name) {
      taken_[j++].fate = report.entries[i];
    }
  }
  MarkTable();
}

void TableFollower::MarkTable() {
  table_.look = LookAtFile(table_path_);
  Fnv1a hash;
  if (!ReadBlocks(table_path_, [&](std::string_view bytes) { hash.Add(bytes); })) {
    table_.look = FileLook{};  // unreadable: the next round writes it anew
  }
  table_.hash = hash.hash();
}

TableFollower::Round TableFollower::Next() {
  Round round;
  round.rows = state_.datacounter;
  ++round_;
  std::error_code ec;
  const std::vector<std::filesystem::path> names =
      ListDataFolder(request_.DataFolder, ListPattern::kXmlAndCsv, ec);
  if (ec) {
    round.failure = ec;
    round.failure_what = "フォルダを読めません！";
    round.failure_path = request_.DataFolder;
    return round;
  }

  // The recordings of the listing, up to the first past the end time.
  std::vector<std::size_t> recordings;
  bool stops = false;
  for (std::size_t i = 0; i < names.size() && !stops; ++i) {
    const NameStep step = StepOfName(names[i], start_, end_);
    if (IsRecording(step)) recordings.push_back(i);
    stops = step == NameStep::kStop;
  }

  bool late = recordings.size() < taken_.size();
  for (std::size_t j = 0; j < taken_.size() && !late; ++j) {
    late = names[recordings[j]] != taken_[j].name;
  }

  // Looks at the new recordings, and at those taken as the schedule says;
  // a full run reads all of them again, so it looks at all of them first.
  const bool check_all = late || round_ % check_all_every_ == 0;
  const std::size_t first_look =
      check_all ? 0 : taken_.size() - std::min(taken_.size(), kRecentChecks);
  std::vector<const std::filesystem::path*> to_look;
  for (std::size_t j = first_look; j < recordings.size(); ++j) {
    to_look.push_back(&names[recordings[j]]);
  }
  const auto look_start = std::chrono::steady_clock::now();
  const std::vector<FileLook> looked = LookAtFiles(request_.DataFolder, to_look, parallel_);
  if (check_all && !taken_.empty()) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - look_start).count();
    const double budget = interval_seconds_ / 10;
    check_all_every_ =
        seconds > budget ? static_cast<std::uint64_t>(std::ceil(seconds / budget)) : 1;
  }
  std::vector<FileLook> looks(recordings.size());
  for (std::size_t j = 0; j < recordings.size(); ++j) {
    looks[j] = j < first_look ? taken_[j].look : looked[j - first_look];
  }

  bool changed = false;
  for (std::size_t j = first_look; j < taken_.size() && !late && !changed; ++j) {
    changed = looks[j] != taken_[j].look;
  }
  if (late) {
    round.rebuild = Rebuild::kLateFile;
  } else if (changed) {
    round.rebuild = Rebuild::kChangedFile;
  } else if (LookAtFile(table_path_) != table_.look) {
    round.rebuild = Rebuild::kChangedTable;
  }
  bool full = round.rebuild != Rebuild::kNone;

  // A recording is taken once it looks as it did at the round before; the
  // first that does not holds back itself and every one after it.
  std::unordered_map<std::filesystem::path::string_type, const FileLook*> taken_looks;
  if (late) {
    for (const Taken& t : taken_) taken_looks.emplace(t.name.native(), &t.look);
  }
  auto previous = [&](std::size_t j) -> const FileLook* {
    if (!late && j < taken_.size()) return &taken_[j].look;
    const std::filesystem::path& name = names[recordings[j]];
    if (late) {
      auto t = taken_looks.find(name.native());
      if (t != taken_looks.end()) return t->second;
    }
    auto w = waiting_.find(name);
    return w != waiting_.end() ? &w->second : nullptr;
  };
  std::size_t hold = full ? 0 : taken_.size();
  for (; hold < recordings.size(); ++hold) {
    const bool past_end = stops && hold + 1 == recordings.size();  // never read
    const FileLook* before = previous(hold);
    if (!past_end && (before == nullptr || *before != looks[hold])) break;
  }
  std::map<std::filesystem::path, FileLook> waiting;
  for (std::size_t j = std::max(hold, full ? 0 : taken_.size()); j < recordings.size(); ++j) {
    waiting.emplace(names[recordings[j]], looks[j]);
  }
  waiting_ = std::move(waiting);

  if (!full && hold == taken_.size()) return round;  // nothing new
  // The listing up to the first recording not taken.
  const std::size_t end = hold < recordings.size() ? recordings[hold] : names.size();
  const std::vector<std::size_t> take(recordings.begin(),
                                      recordings.begin() + static_cast<std::ptrdiff_t>(hold));
  WriteResult result = Write(names, end, take, looks, full, round);
  if (result == WriteResult::kNotOurTable) {
    round.rebuild = Rebuild::kChangedTable;
    full = true;
    result = Write(names, end, take, looks, full, round);
  }
  if (result != WriteResult::kWritten) {
    round.rows = state_.datacounter;
    return round;
  }
  round.rows = state_.datacounter;
  round.ended = state_.stopped;
  return round;
}

TableFollower::WriteResult TableFollower::Write(const std::vector<std::filesystem::path>& names,
                                                std::size_t end,
                                                const std::vector<std::size_t>& take,
                                                const std::vector<FileLook>& looks, bool full,
                                                Round& round) {
  auto fail = [&](const std::string& what, const std::filesystem::path& path,
                  const std::error_code& reason) {
    round.failure = reason;
    round.failure_what = what;
    round.failure_path = path;
    return WriteResult::kFailed;
  };
  // A ConvFile folder that was removed is made again, as a run makes it.
  std::error_code ec;
  std::filesystem::create_directory(TableFolder(request_.DataFolder), ec);
  TableFile table;
  if (!table.Open(table_path_)) return fail(kCannotWrite, table_path_, table.error());
  std::vector<AtomicFile> companion_files(companions_.size());
  for (std::size_t i = 0; i < companions_.size(); ++i) {
    if (!companion_files[i].Open(companions_[i].path)) {
      return fail(companions_[i].failure, companions_[i].path, companion_files[i].error());
    }
  }

  const std::size_t kept = full ? 0 : taken_.size();
  RunState state = full ? RunState{} : state_;
  if (!full) {
    // The older table as this follower wrote it, checked as it is copied.
    Fnv1a hash;
    const bool read = ReadBlocks(table_path_, [&](std::string_view bytes) {
      hash.Add(bytes);
      table.Write(bytes);
    });
    if (!read || hash.hash() != table_.hash) return WriteResult::kNotOurTable;
  }
  const std::size_t from = kept == 0 ? 0 : take[kept - 1] + 1;
  const std::vector<std::filesystem::path> slice(names.begin() + static_cast<std::ptrdiff_t>(from),
                                                 names.begin() + static_cast<std::ptrdiff_t>(end));
  std::vector<EntryReport> fates(slice.size());
  if (!ConvertEntries(request_.DataFolder, slice, start_, end_, freq_, parallel_, table, state,
                      &fates, [](std::size_t) {})) {
    return fail(kCannotWrite, table_path_, table.error());
  }

  // The recordings taken after the round, and the report of the listing up
  // to the first one not taken.
  std::vector<Taken> taken(taken_.begin(), taken_.begin() + static_cast<std::ptrdiff_t>(kept));
  for (std::size_t j = kept; j < take.size(); ++j) {
    taken.push_back({names[take[j]], looks[j], fates[take[j] - from]});
  }
  RunReport report;
  report.state = state;
  const std::vector<std::filesystem::path> listed(names.begin(),
                                                  names.begin() + static_cast<std::ptrdiff_t>(end));
  for (std::size_t i = 0, j = 0; i < end; ++i) {
    if (state.stopped && j == taken.size()) {
      report.entries.emplace_back();  // after the entry that ended the run: not reached
    } else if (j < taken.size() && take[j] == i) {
      report.entries.push_back(taken[j++].fate);
    } else {
      report.entries.push_back(FateOfName(StepOfName(names[i], start_, end_)));
    }
  }

  for (std::size_t i = 0; i < companions_.size(); ++i) {
    companion_files[i].Write(companions_[i].contents(listed, report));
    if (!companion_files[i].Prepare()) {
      return fail(companions_[i].failure, companions_[i].path, companion_files[i].error());
    }
  }
  if (!table.Prepare()) return fail(kCannotWrite, table_path_, table.error());
  for (std::size_t i = 0; i < companions_.size(); ++i) {
    if (!companion_files[i].Publish()) {
      return fail(companions_[i].failure, companions_[i].path, companion_files[i].error());
    }
  }
  if (!table.Publish()) return fail(kCannotWrite, table_path_, table.error());

  round.added = full ? 0 : state.datacounter - state_.datacounter;
  taken_ = std::move(taken);
  state_ = state;
  MarkTable();
  return WriteResult::kWritten;
}

}  // namespace nolvar

#include "engine/follow.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/folder_listing.h"
#include "engine/numbers.h"
#include "engine/path_text.h"

namespace nolvar {

TableFollower::TableFollower(ConvertRequest request, const RunReport& report,
                             const ReadParallelism& parallel)
    : request_(std::move(request)),
      table_path_(TablePath(request_.DataFolder, request_.OutName)),
      parallel_(parallel),
      start_(ParseLeadingNumber(request_.StartText)),
      end_(ParseLeadingNumber(request_.EndText)),
      state_(report.state) {
  BuildFreqTable(request_.FreqTexts, freq_);
  taken_ = request_.FileNames;
  // The run read its files once; one still being written then shows a
  // change at the next round.
  for (std::size_t i = 0; i < taken_.size() && i < report.entries.size(); ++i) {
    const EntryFate fate = report.entries[i].fate;
    if (fate == EntryFate::kRow || fate == EntryFate::kNoValue) {
      const std::filesystem::path path = JoinName(request_.DataFolder, taken_[i]);
      recheck_.emplace_back(path, LookAt(path));
    }
  }
  std::error_code ec;
  table_size_ = std::filesystem::file_size(table_path_, ec);
}

TableFollower::Look TableFollower::LookAt(const std::filesystem::path& path) {
  std::error_code ec;
  Look look;
  look.first = std::filesystem::file_size(path, ec);
  if (ec) look.first = static_cast<std::uintmax_t>(-1);
  look.second = std::filesystem::last_write_time(path, ec);
  return look;
}

TableFollower::Round TableFollower::Next() {
  Round round;
  std::error_code ec;
  const std::vector<std::filesystem::path> names =
      ListDataFolder(request_.DataFolder, ListPattern::kXmlAndCsv, ec);
  if (ec) {
    round.failure = ec;
    round.rows = state_.datacounter;
    return round;
  }
  round.rebuild = WhyRebuild(names);
  const bool full = round.rebuild != Rebuild::kNone;
  // A round that cannot write leaves everything as it found it, so that the
  // next one takes the same files.
  auto waiting = waiting_;
  auto recheck = recheck_;
  const std::vector<std::filesystem::path> take = Take(names, full ? 0 : taken_.size(), full);

  RunState state = full ? RunState{} : state_;
  if (full || !take.empty()) round.failure = Write(take, full, state);
  if (round.failure) {
    waiting_ = std::move(waiting);
    recheck_ = std::move(recheck);
    round.rows = state_.datacounter;
    return round;
  }
  round.added = state.datacounter - (full ? 0 : state_.datacounter);
  if (full) taken_.clear();
  taken_.insert(taken_.end(), take.begin(), take.end());
  state_ = state;
  round.rows = state_.datacounter;
  round.ended = state_.stopped;
  return round;
}

TableFollower::Rebuild TableFollower::WhyRebuild(
    const std::vector<std::filesystem::path>& names) const {
  if (names.size() < taken_.size() || !std::equal(taken_.begin(), taken_.end(), names.begin())) {
    return Rebuild::kLateFile;
  }
  for (const auto& [path, look] : recheck_) {
    if (LookAt(path) != look) return Rebuild::kChangedFile;
  }
  std::error_code ec;
  if (std::filesystem::file_size(table_path_, ec) != table_size_ || ec) {
    return Rebuild::kChangedTable;
  }
  return Rebuild::kNone;
}

std::vector<std::filesystem::path> TableFollower::Take(
    const std::vector<std::filesystem::path>& names, std::size_t begin, bool full) {
  std::vector<std::filesystem::path> take;
  std::vector<std::pair<std::filesystem::path, Look>> read;
  // A new file waits for a round at which it looks as it did at the round
  // before, and every entry after it waits with it; the files after it are
  // looked at all the same, so that they need not wait a round each.
  bool holding = false;
  for (std::size_t i = begin; i < names.size(); ++i) {
    const NameStep step = StepOfName(names[i], start_, end_);
    if (step == NameStep::kRead) {
      const std::filesystem::path path = JoinName(request_.DataFolder, names[i]);
      const Look look = LookAt(path);
      if (!full) {
        auto seen = waiting_.find(names[i]);
        if (seen == waiting_.end() || seen->second != look) {
          waiting_[names[i]] = look;
          holding = true;
        } else if (!holding) {
          waiting_.erase(seen);
        }
      }
      if (!holding) read.emplace_back(path, look);
    }
    if (step == NameStep::kStop) {
      if (!holding) take.push_back(names[i]);
      break;
    }
    if (!holding) take.push_back(names[i]);
  }
  if (full) waiting_.clear();
  recheck_ = std::move(read);
  return take;
}

std::error_code TableFollower::Write(const std::vector<std::filesystem::path>& take, bool full,
                                     RunState& state) {
  TableFile table;
  if (!table.Open(table_path_)) return table.error();
  if (!full) {
    // The older table as this follower wrote it (WhyRebuild checked its size).
    std::ifstream older(table_path_, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(older)), std::istreambuf_iterator<char>());
    if (!older.good() && !older.eof()) return std::make_error_code(std::errc::io_error);
    table.Write(bytes);
  }
  if (!ConvertEntries(request_.DataFolder, take, start_, end_, freq_, parallel_, table, state,
                      nullptr, [](std::size_t) {}) ||
      !table.Commit()) {
    return table.error();
  }
  std::error_code ec;
  table_size_ = std::filesystem::file_size(table_path_, ec);
  return {};
}

}  // namespace nolvar

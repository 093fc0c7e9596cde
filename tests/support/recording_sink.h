// A ProgressSink that records every call as a line of text, and a
// temporary folder that removes itself.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/progress_sink.h"

namespace nolvar::testing {

// Records calls as "enabled 0", "progress 66.6667", "status 3/120 処理中",
// "message 完了しました！ | ファイル変換".
class RecordingSink : public ProgressSink {
 public:
  void SetConvertEnabled(bool enabled) override { Add("enabled " + std::to_string(enabled)); }
  void SetProgress(float percent) override {
    std::ostringstream s;
    s << "progress " << percent;
    Add(s.str());
  }
  void SetStatus(const std::string& text) override { Add("status " + text); }
  void ShowMessage(const std::string& text, const std::string& title) override {
    Add("message " + text + " | " + title);
  }

  std::vector<std::string> calls;

 private:
  void Add(std::string call) { calls.push_back(std::move(call)); }
};

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempFolder {
 public:
  TempFolder() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("nolvar-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

  // Writes `bytes` to `name` inside the folder and returns its path.
  std::filesystem::path Write(const std::string& name, const std::string& bytes) const {
    std::filesystem::path p = path_ / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

 private:
  std::filesystem::path path_;
};

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace nolvar::testing

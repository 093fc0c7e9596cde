// A ProgressSink that records every call as a line of text.
#pragma once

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

}  // namespace nolvar::testing

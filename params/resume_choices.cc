#include "params/resume_choices.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "engine/defaults.h"
#include "engine/format/numbers.h"
#include "params/app_folder.h"
#include "params/narrow_text.h"
#include "params/param_file.h"
#include "params/param_view.h"

namespace nolvar {
namespace {

// Takes the values the reader hands over; every drive and folder is
// accepted, so that the time window is read even after a folder was moved.
class ChoicesView : public ParamView {
 public:
  explicit ChoicesView(ResumeChoices& out) : out_(out) {}

  std::string GetDrive() override { return {}; }
  bool SetDrive(const std::string&) override { return true; }
  std::string GetFolder() override { return {}; }
  bool SetFolder(const std::string& folder) override {
    out_.folder = folder.empty() ? std::filesystem::path() : NarrowToPath(folder);
    return true;
  }
  std::string GetTimeText(int) override { return {}; }
  void SetTimeText(int k, const std::string& text) override {
    (k == 0 ? out_.start_text : out_.end_text) = text;
  }
  std::string GetFreqText(int) override { return {}; }
  void SetFreqText(int i, const std::string& text) override { boxes_[i] = text; }

  // Sets the range of the boxes' frequencies.
  void TakeRange() {
    std::int32_t low = INT32_MAX, high = INT32_MIN;
    for (const std::string& text : boxes_) {
      if (std::optional<std::int32_t> khz = ParseInt32(text)) {
        low = std::min(low, *khz);
        high = std::max(high, *khz);
      }
    }
    if (low <= high) out_.low_khz = low, out_.high_khz = high;
  }

 private:
  ResumeChoices& out_;
  FreqBoxes boxes_ = DefaultFreqTexts();
};

}  // namespace

ResumeChoices ReadResumeChoices(const std::filesystem::path& resume) {
  ResumeChoices choices{{}, kDefaultStartText, kDefaultEndText};
  ChoicesView view(choices);
  ReadParamFile(resume, view);
  view.TakeRange();
  return choices;
}

std::filesystem::path MainWindowResumeFile() {
  std::filesystem::path root = AppDataRoot();
  return ResumeFile(root.empty() ? std::filesystem::path("NolvarFileConvert")
                                 : root / "NolvarFileConvert");
}

}  // namespace nolvar

#include "cli/console_sink.h"

#include "cli/program_name.h"
#include "engine/platform/error_text.h"
#include "engine/platform/path_text.h"

namespace nolvar {
namespace {
constexpr int kBarWidth = 30;
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
}  // namespace

ConsoleSink::ConsoleSink(std::FILE* err, bool interactive)
    : err_(err), interactive_(interactive), started_(std::chrono::steady_clock::now()) {}

void ConsoleSink::SetConvertEnabled(bool enabled) {
  if (!enabled) started_ = std::chrono::steady_clock::now();
}

void ConsoleSink::SetProgress(float percent) {
  percent_ = percent;
  if (interactive_) DrawBar(false);
}

void ConsoleSink::SetStatus(const std::string& text) {
  // The bar shows the counts of SetEntry instead of the text; an empty
  // status ends the bar.
  if (interactive_ && text.empty()) ClearBar();
}

void ConsoleSink::SetEntry(std::size_t k, std::size_t n) {
  done_ = k;
  counts_ = std::to_string(k) + "/" + std::to_string(n);
}

void ConsoleSink::ShowMessage(const std::string& text, const std::string& /*title*/) {
  if (interactive_ && bar_shown_) {
    DrawBar(true);
    std::fputc('\n', err_);
    bar_shown_ = false;
  }
  std::string line = text;
  for (char& c : line) {
    if (c == '\n') c = ' ';
  }
  std::fprintf(err_, "%s: %s\n", ProgramName(), line.c_str());
  std::fflush(err_);
}

void ConsoleSink::ShowFailure(const std::string& what, const std::filesystem::path& path,
                              const std::error_code& reason, const std::string& title) {
  std::string text = what + " " + PathToUtf8(path);
  if (reason) text += ": " + ErrorText(reason);
  ShowMessage(text, title);
  if (HeldByAnotherProgram(reason)) ShowMessage(kCloseElsewhereAndRetry, title);
}

void ConsoleSink::DrawBar(bool force) {
  auto now = std::chrono::steady_clock::now();
  if (!force && bar_shown_ && now - last_draw_ < kRedrawEvery && percent_ < 100) return;
  last_draw_ = now;
  int filled = static_cast<int>(percent_ * kBarWidth / 100);
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(kBarWidth - filled), '.');
  double seconds = std::chrono::duration<double>(now - started_).count();
  double rate = seconds > 0 ? static_cast<double>(done_) / seconds : 0;
  std::fprintf(err_, "\r[%s] %s  %.0f files/s ", bar.c_str(), counts_.c_str(), rate);
  std::fflush(err_);
  bar_shown_ = true;
}

void ConsoleSink::ClearBar() {
  if (!bar_shown_) return;
  std::fprintf(err_, "\r%*s\r", kBarWidth + 40, "");
  std::fflush(err_);
  bar_shown_ = false;
}

}  // namespace nolvar

#include "cli/follow_rounds.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>

#include "cli/command_line.h"
#include "cli/console.h"
#include "cli/program_name.h"
#include "engine/follow.h"
#include "engine/platform/error_text.h"
#include "engine/platform/path_text.h"

namespace nolvar {
namespace {

constexpr char kEnded[] = "終了時刻を過ぎたファイルが届いたため、追跡を終えます";

// The local time of day, "hh:mm:ss".
std::string Now() {
  const std::time_t now = std::time(nullptr);
  char text[16] = "";
  if (const std::tm* local = std::localtime(&now))
    std::strftime(text, sizeof text, "%H:%M:%S", local);
  return text;
}

const char* RebuildText(TableFollower::Rebuild why) {
  switch (why) {
    case TableFollower::Rebuild::kLateFile:
      return "変換済みのファイルより前に並ぶファイルが届いた(または変換済みのファイルがなくなった)"
             "ため、表を作り直しました";
    case TableFollower::Rebuild::kChangedFile:
      return "変換済みのファイルが変わっていたため、表を作り直しました(書き込み中のファイルは"
             "変わらなくなってから取り込みます)";
    case TableFollower::Rebuild::kChangedTable:
      return "表が変わっていたため、作り直しました";
    case TableFollower::Rebuild::kNone:
      break;
  }
  return "";
}

}  // namespace

int FollowRounds(TableFollower& follower, const RunReport& report, double interval) {
  if (report.state.stopped) {
    Say(kEnded);
    return kExitDone;
  }
  follower.Start(report);
  const bool terminal = IsTerminal(stderr);
  for (;;) {
    std::this_thread::sleep_for(std::chrono::duration<double>(interval));
    const TableFollower::Round round = follower.Next();
    if (round.failure) {
      Say(round.failure_what + " " + PathToUtf8(round.failure_path) + ": " +
          ErrorText(round.failure) + " (次の回にもう一度試します)");
      continue;
    }
    if (round.rebuild != TableFollower::Rebuild::kNone) Say(RebuildText(round.rebuild));
    if (terminal) {
      Say(Now() + (round.rebuild != TableFollower::Rebuild::kNone
                       ? " 作り直し: " + std::to_string(round.rows) + " 行"
                       : " +" + std::to_string(round.added) + " 行 (計 " +
                             std::to_string(round.rows) + " 行)"));
    }
    if (round.ended) {
      Say(kEnded);
      return kExitDone;
    }
  }
}

}  // namespace nolvar

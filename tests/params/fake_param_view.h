// A ParamView over plain fields that records the order of its settings.
#pragma once

#include <array>
#include <set>
#include <string>
#include <vector>

#include "params/param_view.h"

namespace nolvar::testing {

class FakeParamView : public ParamView {
 public:
  FakeParamView() {
    for (int i = 0; i < 20; ++i) freq[i] = "f" + std::to_string(i);
  }

  std::string GetDrive() override { return drive; }
  bool SetDrive(const std::string& d) override {
    log.push_back("drive " + d);
    if (bad_drives.count(d)) return false;
    drive = d;
    return true;
  }
  std::string GetFolder() override { return folder; }
  bool SetFolder(const std::string& f) override {
    log.push_back("folder " + f);
    if (bad_folders.count(f)) return false;
    folder = f;
    return true;
  }
  std::string GetTimeText(int k) override { return time[k]; }
  void SetTimeText(int k, const std::string& t) override {
    log.push_back("time" + std::to_string(k) + " " + t);
    time[k] = t;
  }
  std::string GetFreqText(int i) override { return freq[i]; }
  void SetFreqText(int i, const std::string& t) override {
    log.push_back("freq" + std::to_string(i) + " " + t);
    freq[i] = t;
  }

  std::string drive = "/";
  std::string folder = "/data";
  std::array<std::string, 2> time{"20110101000000", "21001231235959"};
  std::array<std::string, 20> freq;
  std::set<std::string> bad_drives, bad_folders;
  std::vector<std::string> log;
};

}  // namespace nolvar::testing

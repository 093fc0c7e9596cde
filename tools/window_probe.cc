// window_probe: waits for a top-level window with an exact title, then
// closes it as the user does (WM_CLOSE) and waits until it is gone. Runs
// under Wine beside the program it watches, in the same prefix.
//
// Usage: window_probe.exe TITLE SECONDS
// Exit status: 0 the window opened and closed; 1 it never opened; 2 it did
// not close; 3 usage.
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

// Polls `done` every 100 ms for up to `seconds`; true once it holds.
template <typename Done>
bool WaitFor(Done done, int seconds) {
  for (int tick = 0; tick < seconds * 10; ++tick) {
    if (done()) return true;
    Sleep(100);
  }
  return done();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fputs("usage: window_probe TITLE SECONDS\n", stderr);
    return 3;
  }
  const wchar_t* title = argv[1];
  const int seconds = static_cast<int>(std::wcstol(argv[2], nullptr, 10));
  HWND window = nullptr;
  if (!WaitFor([&] { return (window = FindWindowW(nullptr, title)) != nullptr; }, seconds)) {
    std::fputs("window_probe: no window with that title opened\n", stderr);
    return 1;
  }
  std::puts("window_probe: the window opened");
  PostMessageW(window, WM_CLOSE, 0, 0);
  if (!WaitFor([&] { return !IsWindow(window); }, seconds)) {
    std::fputs("window_probe: the window did not close\n", stderr);
    return 2;
  }
  std::puts("window_probe: the window closed");
  return 0;
}

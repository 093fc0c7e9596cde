// hold_desktop: makes Wine start the prefix's desktop process, writes an
// empty file to say so, and stays idle until it is ended, keeping the
// desktop up for the programs started after it. scripts/windows-common.sh
// (hold_desktop) starts it with its output on /dev/null, which the desktop
// process inherits.
//
// Usage: hold_desktop.exe READY-FILE
// Exit status: 1 no desktop, or the file cannot be written; 2 usage;
// otherwise it runs until it is ended.
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fputs("usage: hold_desktop READY-FILE\n", stderr);
    return 2;
  }
  // Asking for the desktop window starts the desktop process and waits for it.
  if (GetDesktopWindow() == nullptr) return 1;
  HANDLE ready = CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ready == INVALID_HANDLE_VALUE) return 1;
  CloseHandle(ready);
  for (;;) Sleep(INFINITE);
}

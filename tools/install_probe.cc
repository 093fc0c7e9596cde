// install_probe: tells what Windows knows of an installed program, as the
// Start menu, Windows Installer and "Apps and features" read it. Runs under
// Wine in the prefix the installer was tried in
// (scripts/check-windows-installer.sh).
//
// Usage:
//   install_probe.exe shortcut FILE.lnk
//       the shortcut's target, arguments and working folder, one a line
//   install_probe.exe launch FILE.lnk
//       starts what the shortcut starts, as a click on it does, with this
//       program's output, and waits for its end; a command prompt's "/k"
//       (stay open) becomes "/c", so that it ends. Exit status: the
//       program's.
//   install_probe.exe products UPGRADE-CODE
//       one line per installed product of that upgrade code, fields split
//       by tabs: product code, version, product name, publisher, install
//       folder, icon file (Windows Installer's record of the product)
//   install_probe.exe programs
//       one line per entry of the list of installed programs (the Uninstall
//       keys of HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE), fields split by
//       tabs: its key, DisplayName, DisplayVersion, Publisher,
//       InstallLocation
// Output is UTF-8. Exit status (but launch): 0 done; 1 failed (the reason
// on standard error); 2 usage.
#include <windows.h>
// Then the shell's and the installer's interfaces.
#include <msi.h>
#include <shlobj.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

void Print(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

// Says why the probe failed; returns its exit status.
int Fail(const char* what, long code) {
  std::fprintf(stderr, "install_probe: %s (error %ld)\n", what, code);
  return 1;
}

bool Failed(const char* what, long code) {
  Fail(what, code);
  return false;
}

struct Shortcut {
  std::wstring target, arguments, folder;
};

// Reads a shortcut file as the shell does; false (the reason on standard
// error) when it cannot.
bool ReadShortcut(const wchar_t* path, Shortcut* shortcut) {
  HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(result)) return Failed("COM does not start", result);
  IShellLinkW* link = nullptr;
  result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                            reinterpret_cast<void**>(&link));
  if (FAILED(result)) return Failed("no shell link object", result);
  IPersistFile* file = nullptr;
  result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
  if (SUCCEEDED(result)) result = file->Load(path, STGM_READ);
  if (FAILED(result)) return Failed("the shortcut cannot be read", result);
  wchar_t target[MAX_PATH] = L"", arguments[4096] = L"", folder[MAX_PATH] = L"";
  link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH);
  link->GetArguments(arguments, 4096);
  link->GetWorkingDirectory(folder, MAX_PATH);
  *shortcut = {target, arguments, folder};
  file->Release();
  link->Release();
  CoUninitialize();
  return true;
}

int PrintShortcut(const wchar_t* path) {
  Shortcut shortcut;
  if (!ReadShortcut(path, &shortcut)) return 1;
  Print(shortcut.target + L"\n" + shortcut.arguments + L"\n" + shortcut.folder + L"\n");
  return 0;
}

int Launch(const wchar_t* path) {
  Shortcut shortcut;
  if (!ReadShortcut(path, &shortcut)) return 1;
  std::wstring arguments = shortcut.arguments;
  if (arguments.rfind(L"/k ", 0) == 0) arguments[1] = L'c';
  std::wstring line = L"\"" + shortcut.target + L"\" " + arguments;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(shortcut.target.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      shortcut.folder.empty() ? nullptr : shortcut.folder.c_str(), &startup,
                      &process))
    return Fail("the shortcut's program does not start", static_cast<long>(GetLastError()));
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}

// A property of an installed product, or "" when Windows Installer has none.
std::wstring ProductInfo(const wchar_t* product, const wchar_t* property) {
  DWORD size = 0;
  wchar_t empty[1] = L"";
  if (MsiGetProductInfoW(product, property, empty, &size) != ERROR_MORE_DATA) return L"";
  std::vector<wchar_t> value(++size);
  if (MsiGetProductInfoW(product, property, value.data(), &size) != ERROR_SUCCESS) return L"";
  return value.data();
}

int PrintProducts(const wchar_t* upgrade_code) {
  wchar_t product[39];
  for (DWORD index = 0;; ++index) {
    const UINT status = MsiEnumRelatedProductsW(upgrade_code, 0, index, product);
    if (status == ERROR_NO_MORE_ITEMS) return 0;
    if (status != ERROR_SUCCESS) return Fail("the installed products cannot be listed", status);
    std::wstring line = product;
    for (const wchar_t* property :
         {INSTALLPROPERTY_VERSIONSTRING, INSTALLPROPERTY_INSTALLEDPRODUCTNAME,
          INSTALLPROPERTY_PUBLISHER, INSTALLPROPERTY_INSTALLLOCATION, INSTALLPROPERTY_PRODUCTICON})
      line += L"\t" + ProductInfo(product, property);
    Print(line + L"\n");
  }
}

std::wstring RegistryText(HKEY key, const wchar_t* name) {
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return L"";
  std::vector<wchar_t> value(size / sizeof(wchar_t) + 1, L'\0');
  RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value.data()), &size);
  return value.data();
}

void PrintPrograms(HKEY hive, const wchar_t* hive_name) {
  HKEY list = nullptr;
  if (RegOpenKeyExW(hive, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0,
                    KEY_READ | KEY_WOW64_64KEY, &list) != ERROR_SUCCESS)
    return;
  wchar_t name[256];
  for (DWORD index = 0;; ++index) {
    DWORD length = 256;
    if (RegEnumKeyExW(list, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      break;
    HKEY entry = nullptr;
    if (RegOpenKeyExW(list, name, 0, KEY_READ, &entry) != ERROR_SUCCESS) continue;
    std::wstring line = std::wstring(hive_name) + L"\\" + name;
    for (const wchar_t* value :
         {L"DisplayName", L"DisplayVersion", L"Publisher", L"InstallLocation"})
      line += L"\t" + RegistryText(entry, value);
    Print(line + L"\n");
    RegCloseKey(entry);
  }
  RegCloseKey(list);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring command = argc > 1 ? argv[1] : L"";
  if (command == L"shortcut" && argc == 3) return PrintShortcut(argv[2]);
  if (command == L"launch" && argc == 3) return Launch(argv[2]);
  if (command == L"products" && argc == 3) return PrintProducts(argv[2]);
  if (command == L"programs" && argc == 2) {
    PrintPrograms(HKEY_CURRENT_USER, L"HKCU");
    PrintPrograms(HKEY_LOCAL_MACHINE, L"HKLM");
    return 0;
  }
  std::fputs(
      "usage: install_probe shortcut FILE.lnk | launch FILE.lnk | products UPGRADE-CODE | "
      "programs\n",
      stderr);
  return 2;
}

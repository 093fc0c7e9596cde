// Helpers of the Windows tests: UTF-8 paths, measurement files, and a
// runner for the batch converter that sits beside the test program.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace nolvar::testing {

// A path from UTF-8 source text, whatever the ANSI code page.
inline std::filesystem::path U8(std::u8string_view text) { return std::filesystem::path(text); }

// The UTF-8 bytes of a UTF-8 literal, as the converter prints them.
inline std::string Bytes(std::u8string_view text) { return std::string(text.begin(), text.end()); }

// A folder name and its bytes in one ANSI code page.
struct Sample {
  UINT code_page;
  std::u8string name;
  std::string bytes;
};

inline const Sample kSamples[] = {
    {932, u8"測定データ", "\x91\xAA\x92\xE8\x83\x66\x81\x5B\x83\x5E"},
    // Trail bytes 0x5C, the byte of the path separator.
    {932, u8"予定表", "\x97\x5C\x92\xE8\x95\x5C"},
    {932, u8"ソフト", "\x83\x5C\x83\x74\x83\x67"},
    {1252, u8"Données",
     "Donn\xE9"
     "es"},
};

// The samples of the ANSI code page in use.
inline std::vector<Sample> SamplesOfThisCodePage() {
  std::vector<Sample> samples;
  for (const Sample& s : kSamples) {
    if (s.code_page == GetACP()) samples.push_back(s);
  }
  return samples;
}

// The table the converter writes for measurement files of Meas() and the
// single box "5": header lines, then one row per file.
inline std::string Table(const std::vector<std::string>& rows) {
  std::string blanks;
  for (int i = 0; i < 19; ++i) blanks += ", ";
  std::string text = "Write Time,,,,,            ,Frequency(kHz)\r\nYear,Month,Day,Time,Min,Sec,5" +
                     std::string(19, ',') + "\r\n";
  for (const std::string& row : rows) text += row + blanks + "\r\n";
  return text;
}

// One argument quoted for a command line as CommandLineToArgvW and the C
// runtime split it.
inline std::wstring QuoteArgument(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes double only before a quote; the quote itself is escaped.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

// nolvar-convert.exe, copied beside the test program by the build.
inline std::filesystem::path ConverterPath() {
  std::wstring self(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
    if (n < self.size()) {
      self.resize(n);
      break;
    }
    self.resize(self.size() * 2);
  }
  return std::filesystem::path(self).parent_path() / L"nolvar-convert.exe";
}

// Runs the converter with `args` and standard output and error on `out`
// and `err` (inheritable handles). Returns its exit code, or -1 when it
// could not be started or did not end within a minute.
inline long RunConverterOn(const std::vector<std::wstring>& args, HANDLE out, HANDLE err) {
  std::wstring line = QuoteArgument(ConverterPath().native());
  for (const std::wstring& arg : args) line += L" " + QuoteArgument(arg);
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                          OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                &startup, &process);
  if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
  if (!started) return -1;
  DWORD code = static_cast<DWORD>(-1);
  if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
  } else {
    GetExitCodeProcess(process.hProcess, &code);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code == static_cast<DWORD>(-1) ? -1 : static_cast<long>(code);
}

struct ConverterRun {
  long code = -1;
  std::string out;  // the bytes written to standard output
  std::string err;  // the bytes written to standard error
};

// Runs the converter with its output redirected to files in `scratch`.
inline ConverterRun RunConverter(const std::vector<std::wstring>& args,
                                 const std::filesystem::path& scratch) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  auto open = [&](const wchar_t* name) {
    return CreateFileW((scratch / name).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  HANDLE out = open(L"stdout.txt");
  HANDLE err = open(L"stderr.txt");
  ConverterRun run;
  run.code = RunConverterOn(args, out, err);
  CloseHandle(out);
  CloseHandle(err);
  auto read = [&](const wchar_t* name) {
    std::string bytes;
    HANDLE file = CreateFileW((scratch / name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
    CloseHandle(file);
    DeleteFileW((scratch / name).c_str());
    return bytes;
  };
  run.out = read(L"stdout.txt");
  run.err = read(L"stderr.txt");
  return run;
}

}  // namespace nolvar::testing

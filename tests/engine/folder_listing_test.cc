#include "engine/platform/folder_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include "tests/support/temp_folder.h"

namespace nolvar {
namespace {

using testing::TempFolder;

// Names that differ only in case, links, FIFOs and sockets: POSIX only
// (the Windows listing is tested in tests/windows).
#ifndef _WIN32
std::vector<std::string> Names(const std::filesystem::path& folder, ListPattern pattern) {
  std::error_code ec;
  std::vector<std::string> names;
  for (const auto& p : ListDataFolder(folder, pattern, ec)) names.push_back(p.string());
  EXPECT_FALSE(ec);
  return names;
}

TEST(ListDataFolder, ListsMatchingRegularFilesInFoldedNameOrder) {
  TempFolder dir;
  for (const char* name : {"b.csv", "A.CSV", "a.csv", "_x.csv", "c.Xml", "d.txt", "e.csvx", "B.csv",
                           "\xe6\x97\xa5.csv", ".csv"}) {
    dir.Write(name, "x");
  }
  std::filesystem::create_directory(dir.path() / "dir.csv");
  std::filesystem::create_symlink(dir.path() / "a.csv", dir.path() / "link.csv");
  std::filesystem::create_symlink(dir.path() / "missing", dir.path() / "broken.csv");
  std::filesystem::create_symlink(dir.path() / "dir.csv", dir.path() / "dirlink.csv");
#ifndef _WIN32
  ASSERT_EQ(mkfifo((dir.path() / "fifo.csv").c_str(), 0600), 0);
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string sock = (dir.path() / "sock.csv").string();
  if (sock.size() < sizeof addr.sun_path) {
    sock.copy(addr.sun_path, sock.size());
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  }
  close(s);
#endif

  // Only A-Z fold, so "_x" (0x5F) sorts before "a" (0x61); equal folded names
  // go by their exact bytes.
  EXPECT_EQ(Names(dir.path(), ListPattern::kCsv),
            (std::vector<std::string>{".csv", "_x.csv", "A.CSV", "a.csv", "B.csv", "b.csv",
                                      "link.csv", "\xe6\x97\xa5.csv"}));
  EXPECT_EQ(Names(dir.path(), ListPattern::kXmlAndCsv),
            (std::vector<std::string>{".csv", "_x.csv", "A.CSV", "a.csv", "B.csv", "b.csv", "c.Xml",
                                      "link.csv", "\xe6\x97\xa5.csv"}));
}

// The order, stated directly: names compared with A-Z folded (bytes as
// unsigned, a prefix first), equal folded names by their exact bytes.
// Random names around the 16 bytes the sort looks at first: shared long
// prefixes, case twins, prefixes of each other, bytes above 0x7F.
TEST(ListDataFolder, OrderMatchesFoldedThenExactComparison) {
  TempFolder dir;
  std::mt19937 random(20261213);
  const std::string alphabet = "aAbBzZ_09.~\x80\xe6\xff";
  const std::string prefixes[] = {"", "20110708", "20110708100000", "station-a-20110708-1000"};
  std::set<std::string> names;
  while (names.size() < 1500) {
    std::string name = prefixes[random() % 4];
    for (std::size_t n = random() % 24; n > 0; --n) name += alphabet[random() % alphabet.size()];
    name += random() % 2 ? ".csv" : ".CSV";
    if (names.insert(name).second) dir.Write(name, "x");
  }
  auto folded = [](std::string text) {
    for (char& c : text) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
  };
  std::vector<std::string> want(names.begin(), names.end());
  std::sort(want.begin(), want.end(), [&](const std::string& a, const std::string& b) {
    return std::make_pair(folded(a), a) < std::make_pair(folded(b), b);
  });
  EXPECT_EQ(Names(dir.path(), ListPattern::kCsv), want);
}
#endif  // _WIN32

TEST(ListDataFolder, MissingFolderIsAnError) {
  TempFolder dir;
  std::error_code ec;
  EXPECT_TRUE(ListDataFolder(dir.path() / "missing", ListPattern::kCsv, ec).empty());
  EXPECT_TRUE(ec);
}

// Folders and links to folders; never files, broken links, "." or "..".
TEST(ListSubfolders, ListsFoldersAndLinksToThem) {
  TempFolder dir;
  using Path = std::filesystem::path;
  std::set<Path> want = {"b", "A", ".hidden", Path(u8"\u65e5\u672c")};
  for (const Path& name : want) std::filesystem::create_directory(dir.path() / name);
  dir.Write("file.csv", "x");
  dir.Write("A/inner.csv", "x");
#ifndef _WIN32
  std::filesystem::create_directory_symlink(dir.path() / "b", dir.path() / "to-b");
  std::filesystem::create_symlink(dir.path() / "missing", dir.path() / "broken");
  std::filesystem::create_symlink(dir.path() / "file.csv", dir.path() / "to-file");
  want.insert("to-b");
#endif
  std::error_code ec;
  std::vector<Path> got = ListSubfolders(dir.path(), ec);
  EXPECT_FALSE(ec);
  EXPECT_EQ(std::set<Path>(got.begin(), got.end()), want);
  EXPECT_EQ(got.size(), want.size());

  EXPECT_TRUE(ListSubfolders(dir.path() / "missing", ec).empty());
  EXPECT_TRUE(ec);
  EXPECT_TRUE(ListSubfolders(dir.path() / "file.csv", ec).empty());
  EXPECT_TRUE(ec);
}

}  // namespace
}  // namespace nolvar

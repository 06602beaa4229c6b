// The README's layout section names every folder at the top of the source
// tree, each once, and the folders it names inside them exist.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The folder of each entry of the layout section ("platform"), with the
// folders its text names inside it ("testing").
std::vector<std::pair<std::string, std::set<std::string>>> layout_entries(const std::string& readme) {
  std::vector<std::pair<std::string, std::set<std::string>>> entries;
  std::istringstream in(readme);
  std::string line;
  bool in_section = false;
  const std::regex entry(R"(^    (\.?[a-z_]+)/ +(.*)$)");
  const std::regex inner(R"((^|[ (])([a-z_]+)/)");
  std::smatch m;
  while (std::getline(in, line)) {
    if (line.rfind("## ", 0) == 0) {
      if (in_section) break;
      in_section = line == "## Layout";
      continue;
    }
    if (!in_section || line.rfind("    ", 0) != 0) continue;
    std::string text = line;
    if (std::regex_match(line, m, entry)) {
      entries.emplace_back(m[1].str(), std::set<std::string>{});
      text = m[2].str();
    }
    if (entries.empty()) continue;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), inner); it != std::sregex_iterator(); ++it)
      entries.back().second.insert((*it)[2].str());
  }
  return entries;
}

TEST(ReadmeLayout, NamesEveryTopFolderOnceAndOnlyFoldersThatExist) {
  const fs::path root(SURGE_SOURCE_DIR);
  std::ifstream file(root / "README.md");
  ASSERT_TRUE(file) << "README.md";
  std::stringstream text;
  text << file.rdbuf();
  const auto entries = layout_entries(text.str());
  ASSERT_GT(entries.size(), 10u) << "the layout section";

  std::map<std::string, int> named;
  for (const auto& [folder, inside] : entries) {
    ++named[folder];
    EXPECT_TRUE(fs::is_directory(root / folder)) << folder << "/ is named but not in the tree";
    for (const std::string& sub : inside)
      EXPECT_TRUE(fs::is_directory(root / folder / sub)) << folder << "/" << sub << "/ is named but not in the tree";
  }
  for (const auto& [folder, count] : named) EXPECT_EQ(count, 1) << folder << "/ is named " << count << " times";

  // The build folders and the work folder of run.sh are not the tree's.
  for (const auto& e : fs::directory_iterator(root)) {
    const std::string name = e.path().filename().string();
    if (!e.is_directory() || name == ".git" || name.rfind("build", 0) == 0 || name == "work") continue;
    EXPECT_TRUE(named.count(name)) << name << "/ is in the tree but not in the README's layout";
  }
}

}  // namespace

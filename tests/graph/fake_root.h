#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/support/temp_dir.h"

namespace radoz::test {

// A folder laid out as Linux's /proc and /sys, holding the given files.
class FakeRoot {
 public:
  explicit FakeRoot(const std::map<std::string, std::string>& files) {
    for (const auto& [name, text] : files) {
      const std::filesystem::path path = m_dir.Path() / name;
      std::filesystem::create_directories(path.parent_path());
      // Binary: Linux's files end their lines in "\n" alone, also when the test runs on Windows.
      std::ofstream(path, std::ios::binary) << text;
    }
  }
  [[nodiscard]] const std::filesystem::path& Path() const noexcept { return m_dir.Path(); }

 private:
  TempDir m_dir;
};

}  // namespace radoz::test

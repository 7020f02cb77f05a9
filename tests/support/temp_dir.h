#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace radoz::test {

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes. Tests and benchmarks never touch the real settings file. Throws
// std::runtime_error when no folder can be made.
class TempDir final {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  [[nodiscard]] const std::filesystem::path& Path() const noexcept { return m_path; }
  // The path of `name` inside the folder.
  [[nodiscard]] std::string File(std::string_view name) const;
  // The names in the folder, to show that nothing was left behind.
  [[nodiscard]] std::set<std::string> Names() const;

 private:
  std::filesystem::path m_path;
};

}  // namespace radoz::test

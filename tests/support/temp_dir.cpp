#include "tests/support/temp_dir.h"

#include <random>
#include <stdexcept>
#include <system_error>

namespace radoz::test {

namespace {
constexpr int kAttempts = 100;
}

TempDir::TempDir() {
  // A random name, made with create_directory, which fails when the name is taken: no race
  // with another test running at the same time, and no POSIX-only mkdtemp.
  std::random_device seed;
  std::mt19937_64 random(seed());
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::filesystem::path candidate = base / ("radoz-test-" + std::to_string(random()));
    std::error_code error;
    if (std::filesystem::create_directory(candidate, error)) {
      m_path = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder under " + base.string());
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

std::string TempDir::File(std::string_view name) const {
  return (m_path / name).string();
}

std::set<std::string> TempDir::Names() const {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(m_path)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

}  // namespace radoz::test

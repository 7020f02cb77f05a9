#include "tests/ui/logged_settings.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "settings/ini_file.h"

namespace radoz::test {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The real INI file with its life and every call logged.
class LoggedIniFile final : public TCustomIniFile {
 public:
  LoggedIniFile(const std::string& path, std::vector<std::string>& log,
                const std::string& failingKey, bool failEvery)
      : TCustomIniFile(path),
        m_file(path),
        m_log(log),
        m_failingKey(failingKey),
        m_failEvery(failEvery) {
    m_log.push_back("open");
  }
  ~LoggedIniFile() override { m_log.push_back("close"); }
  LoggedIniFile(const LoggedIniFile&) = delete;
  LoggedIniFile& operator=(const LoggedIniFile&) = delete;

  [[nodiscard]] std::string ReadString(const std::string& section, const std::string& ident,
                                       const std::string& defaultValue) const override {
    m_log.push_back("read " + ident);
    return m_file.ReadString(section, ident, defaultValue);
  }
  void WriteString(const std::string& section, const std::string& ident,
                   const std::string& value) override {
    m_log.push_back("write " + ident + "=" + value);
    if (m_failEvery || ident == m_failingKey) {
      throw EIniFileException("Unable to write to " + FileName());
    }
    m_file.WriteString(section, ident, value);
  }

 private:
  TIniFile m_file;
  std::vector<std::string>& m_log;
  std::string m_failingKey;
  bool m_failEvery;
};

}  // namespace

IniFactory LoggedSettings::Factory() {
  return [this] { return std::make_unique<LoggedIniFile>(Path(), log, m_failingKey, m_failEvery); };
}

void LoggedSettings::Write(const std::vector<std::string>& lines) const {
  std::ofstream file(Path(), std::ios::binary | std::ios::trunc);
  for (const std::string& line : lines) {
    file << line << kLineEnd;
  }
  if (!file.flush()) {
    throw std::runtime_error("cannot write " + Path());
  }
}

std::string LoggedSettings::Bytes() const {
  // A folder in the file's place holds no file.
  if (std::filesystem::is_directory(Path())) {
    return {};
  }
  std::ifstream file(Path(), std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> LoggedSettings::Lines() const {
  return scenario::SplitLines(Bytes());
}

void LoggedSettings::MakeUnwritable() const {
  std::filesystem::remove(Path());
  if (!std::filesystem::create_directory(Path())) {
    throw std::runtime_error("cannot make a folder at " + Path());
  }
}

void LoggedSettings::Take(const scenario::Step& step) {
  switch (step.kind) {
    case scenario::Kind::Unwritable:
      MakeUnwritable();
      break;
    case scenario::Kind::ReadOnly:
      FailEveryWrite();
      break;
    case scenario::Kind::FailWritesOf:
      FailWritesOf(step.text);
      break;
    case scenario::Kind::EditFile:
      Write(step.lines);
      break;
    default:
      break;
  }
}

std::vector<std::string> LoggedSettings::Calls() const {
  std::vector<std::string> calls;
  for (const std::string& entry : log) {
    if (entry != "open" && entry != "close") {
      calls.push_back(entry);
    }
  }
  return calls;
}

int LoggedSettings::WritesOf(const std::string& key) const {
  const std::string prefix = "write " + key + "=";
  int count = 0;
  for (const std::string& entry : log) {
    count += entry.starts_with(prefix) ? 1 : 0;
  }
  return count;
}

}  // namespace radoz::test

#include "tests/ui/fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>

namespace radoz::test {

namespace {

constexpr const char* kLineEnd = "\r\n";

// The real INI file with every call logged.
class LoggedIniFile final : public TCustomIniFile {
 public:
  LoggedIniFile(const std::string& path, std::vector<std::string>& log)
      : TCustomIniFile(path), m_file(path), m_log(log) {}
  [[nodiscard]] std::string ReadString(const std::string& section, const std::string& ident,
                                       const std::string& defaultValue) const override {
    m_log.push_back("read " + ident);
    return m_file.ReadString(section, ident, defaultValue);
  }
  void WriteString(const std::string& section, const std::string& ident,
                   const std::string& value) override {
    m_log.push_back("write " + ident + "=" + value);
    m_file.WriteString(section, ident, value);
  }

 private:
  TIniFile m_file;
  std::vector<std::string>& m_log;
};

}  // namespace

IniFactory TempSettings::Factory() {
  return [this] { return std::make_unique<LoggedIniFile>(PathUtf8(), log); };
}

void TempSettings::Write(const QStringList& lines) const {
  QFile file(Path());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  for (const QString& line : lines) {
    file.write(line.toUtf8() + kLineEnd);
  }
}

QByteArray TempSettings::Bytes() const {
  QFile file(Path());
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList TempSettings::Lines() const {
  QString text = QString::fromUtf8(Bytes());
  if (text.endsWith(kLineEnd)) {
    text.chop(2);
  }
  return text.isEmpty() ? QStringList() : text.split(kLineEnd);
}

void TempSettings::MakeUnwritable() const {
  ASSERT_TRUE(QDir().mkdir(Path()));
}

int TempSettings::WritesOf(const std::string& key) const {
  const std::string prefix = "write " + key + "=";
  int count = 0;
  for (const std::string& entry : log) {
    count += entry.starts_with(prefix) ? 1 : 0;
  }
  return count;
}

std::unique_ptr<TForm1> StartForm(RecordingErrorBox& box, TempSettings& settings) {
  return CreateForm(box, settings.Factory());
}

void ShowActive(TForm1& form) {
  form.show();
  form.activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
}

}  // namespace radoz::test

#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "settings/ini_file.h"
#include "tests/support/recording_error_box.h"
#include "tests/support/temp_dir.h"
#include "ui/form1.h"

namespace radoz::test {

// A settings folder of its own for one test: Setting.ini inside a temporary folder, read and
// written by the real INI file, every read and write logged in order.
class TempSettings final {
 public:
  [[nodiscard]] std::string PathUtf8() const { return m_dir.File("Setting.ini"); }
  [[nodiscard]] QString Path() const { return QString::fromStdString(PathUtf8()); }
  [[nodiscard]] IniFactory Factory();

  // Writes the file as given, each line ended by CR LF.
  void Write(const QStringList& lines) const;
  // The file's lines, split at CR LF; empty when there is no file.
  [[nodiscard]] QStringList Lines() const;
  [[nodiscard]] QByteArray Bytes() const;
  // A directory stands where the file should be, so every write to it fails.
  void MakeUnwritable() const;

  // "read Width", "write Width=500", ... in the order they happened.
  std::vector<std::string> log;
  [[nodiscard]] int WritesOf(const std::string& key) const;

 private:
  TempDir m_dir;
};

// The main window as the program creates it (FormCreate run), still hidden.
[[nodiscard]] std::unique_ptr<TForm1> StartForm(RecordingErrorBox& box, TempSettings& settings);

// Shows the window and waits until it is the active window.
void ShowActive(TForm1& form);

}  // namespace radoz::test

// Readable failure output for Qt strings.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

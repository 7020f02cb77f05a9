#pragma once

#include <string>
#include <vector>

#include "tests/scenarios/window_scenarios.h"
#include "tests/support/temp_dir.h"
#include "ui/form1.h"

namespace radoz::test {

// A settings folder of its own for one test: Setting.ini inside a temporary folder, read and
// written by the real INI file through settings-file objects that log their lives and calls
// in order: "open", "read Width", "write Width=500", "close". A fixture step that cannot be
// done throws std::runtime_error, which ends the test.
class LoggedSettings final {
 public:
  [[nodiscard]] std::string Path() const { return m_dir.File("Setting.ini"); }
  // Settings-file objects on Path() that log into `log`; the factory refers to this object.
  [[nodiscard]] IniFactory Factory();

  // Writes the file as given, each line ended by CR LF.
  void Write(const std::vector<std::string>& lines) const;
  // The file's lines, split at CR LF; empty when there is no file (or a folder stands there).
  [[nodiscard]] std::vector<std::string> Lines() const;
  [[nodiscard]] std::string Bytes() const;
  // A folder stands where the file should be (the file goes first), so every write to it
  // fails, also for root.
  void MakeUnwritable() const;
  // From now on a write of `key` fails as a write to an unwritable file does, and leaves the
  // file as it is.
  void FailWritesOf(std::string key) { m_failingKey = std::move(key); }
  // From now on every write fails so, as it does to a read-only file.
  void FailEveryWrite() { m_failEvery = true; }

  // A scenario's step on the settings file (a folder in its place, a read-only file, one key's
  // writes failing, an edit behind the program's back); any other step does nothing.
  void Take(const scenario::Step& step);

  // The log without "open" and "close".
  [[nodiscard]] std::vector<std::string> Calls() const;
  [[nodiscard]] int WritesOf(const std::string& key) const;

  std::vector<std::string> log;

 private:
  TempDir m_dir;
  std::string m_failingKey;
  bool m_failEvery = false;
};

}  // namespace radoz::test

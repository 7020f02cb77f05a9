#pragma once

#include <string>
#include <utility>

#include "base/failure.h"

namespace radoz {

// A write to the settings file that did not succeed.
class EIniFileException final : public Exception {
 public:
  using Exception::Exception;
  [[nodiscard]] const char* ClassName() const noexcept override { return "EIniFileException"; }
};

// An INI file's reader and writer. The object holds the file name only: every read and write
// opens the file, reads or changes it, and closes it before returning.
class TCustomIniFile {
 public:
  explicit TCustomIniFile(std::string fileName) : m_fileName(std::move(fileName)) {}
  virtual ~TCustomIniFile() = default;
  TCustomIniFile(const TCustomIniFile&) = delete;
  TCustomIniFile& operator=(const TCustomIniFile&) = delete;

  [[nodiscard]] const std::string& FileName() const noexcept { return m_fileName; }

  // The value of `ident` in `section`, or `defaultValue` when the file, section or key is
  // missing or the file cannot be read. Never fails and never changes the file.
  [[nodiscard]] virtual std::string ReadString(const std::string& section, const std::string& ident,
                                               const std::string& defaultValue) const = 0;
  // Stores `value` under `ident` in `section`; throws EIniFileException
  // "Unable to write to <file name>" when the file cannot be written, when a text holds a
  // CR, LF or NUL, which would change the file's lines, or when a name would not read back
  // as itself (empty, blanks at either end, "]" in a section name, "=" in a key name, a key
  // name that begins with ";" or "["), or when the file's encoding cannot hold a text exactly
  // (a UTF-16 file and a text that is no UTF-8). The change is in the file on return.
  virtual void WriteString(const std::string& section, const std::string& ident,
                           const std::string& value) = 0;

 private:
  std::string m_fileName;
};

// The INI file on disk (UTF-8 paths). A read streams through the file in a fixed buffer,
// keeping of a line only what its answer needs. A write replaces the file through a temporary
// file beside it, its turn among the writes to the file, copying the unchanged bytes through
// a fixed buffer and keeping the old file's owner, permissions and attributes;
// UpdateWholeFile in ini_store.h lists what it promises. An empty file name
// stands for a settings file whose place is unknown: reads give the default, and writes
// fail with "Unable to write to Setting.ini".
class TIniFile final : public TCustomIniFile {
 public:
  using TCustomIniFile::TCustomIniFile;
  [[nodiscard]] std::string ReadString(const std::string& section, const std::string& ident,
                                       const std::string& defaultValue) const override;
  void WriteString(const std::string& section, const std::string& ident,
                   const std::string& value) override;
};

}  // namespace radoz

// The settings-file object on real files in a temporary folder.
#include "settings/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <random>
#include <string>
#include <utility>

#include "fixture_bytes.h"
#include "settings/ini_text.h"
#include "settings/settings_path.h"

namespace {

using namespace std::string_literals;
using radoz::EIniFileException;
using radoz::TIniFile;
using radoz::fixture::ReadBytes;
using radoz::fixture::TempDir;
using radoz::fixture::Utf16File;
using radoz::fixture::WriteBytes;
namespace keys = radoz::settings_keys;
namespace fs = std::filesystem;

// Fixture for the settings-file tests. Each test runs on a new instance, so it starts with its own
// folder and no file at m_path; a test that needs one writes the exact bytes itself and later
// compares the whole file and the folder's listing.
class IniFileTest : public ::testing::Test {
 protected:
  TempDir m_dir;
  // Must stay below m_dir: members are initialised in declaration order, and this initialiser
  // calls m_dir.
  const std::string m_path = m_dir.File(radoz::kSettingsFileName);
};

TEST_F(IniFileTest, ReadsCreateNothingAndAWriteMakesTheFile) {
  {
    // The inner scope ends this object before the existence check, so a file created by its
    // release would be caught as well as one created by a read.
    const TIniFile ini(m_path);
    EXPECT_EQ(ini.ReadString(keys::kSection, keys::kPeriod, keys::kPeriodDefault), "2");
    EXPECT_EQ(ini.ReadString(keys::kSection, keys::kWidth, keys::kWidthDefault), "500");
  }
  EXPECT_FALSE(fs::exists(m_path)) << "a read created the file";

  TIniFile ini(m_path);
  ini.WriteString(keys::kSection, keys::kWidth, "500");
  ini.WriteString(keys::kSection, keys::kHeight, "400");
  // Checked while ini is still alive: each write has to be on disk when WriteString returns. The
  // first write brings the section header with it, the second adds its line below the first.
  EXPECT_EQ(ReadBytes(m_path), "[Param]\r\nWidth=500\r\nHeight=400\r\n");
  EXPECT_EQ(ini.ReadString(keys::kSection, keys::kHeight, keys::kHeightDefault), "400");
  EXPECT_EQ(m_dir.Names(), std::set<std::string>{"Setting.ini"}) << "a temporary file was left";
}

TEST_F(IniFileTest, HandEditedFileReadAsTheWindowReadsIt) {
  const std::string longValue(3000, '7');
  // Each line covers one reading rule. Period=9 stands in another section and must not be found;
  // "PERIOD =" is present but empty, so it gives "" and not the default "2". One pair of quotes is
  // dropped and what is inside kept, so ' 50 ' keeps its spaces. The commented ;Min=5 is passed
  // over for min="-3". Height has no line end and is longer than the limit.
  WriteBytes(m_path,
             "; made by hand\n[other]\nPeriod=9\n[param]\n  PERIOD =  \n"
             "resolution = ' 50 '\n;Min=5\nmin=\"-3\"\nWIDTH\t=\t640\t\nHeight=" +
                 longValue);
  const TIniFile ini(m_path);
  EXPECT_EQ(ini.ReadString(keys::kSection, keys::kPeriod, keys::kPeriodDefault), "");
  EXPECT_EQ(ini.ReadString(keys::kSection, keys::kResolution, keys::kResolutionDefault), " 50 ");
  EXPECT_EQ(ini.ReadString(keys::kSection, keys::kMin, keys::kMinDefault), "-3");
  // Max occurs nowhere in the file, so this is the default, unlike Period above, whose empty value
  // counts as found.
  EXPECT_EQ(ini.ReadString(keys::kSection, keys::kMax, keys::kMaxDefault), "2");
  EXPECT_EQ(ini.ReadString(keys::kSection, keys::kWidth, keys::kWidthDefault), "640");
  EXPECT_EQ(ini.ReadString(keys::kSection, keys::kHeight, keys::kHeightDefault),
            longValue.substr(0, radoz::ini::kMaxValueLength));
}

TEST_F(IniFileTest, ReadsAndReleaseLeaveTheFileAlone) {
  // Mixed line ends and a last line without one: a read that rewrote the file in a tidied form
  // would change these bytes. A rewrite with equal bytes could show only in the time stamp, which
  // is why that is compared too.
  const std::string content = "[Param]\nPeriod=3\r\n; x\n[B]";
  WriteBytes(m_path, content);
  const auto before = fs::last_write_time(m_path);
  {
    const TIniFile ini(m_path);
    EXPECT_EQ(ini.ReadString("Param", "Period", "2"), "3");
    EXPECT_EQ(ini.ReadString("Nowhere", "Period", "2"), "2");
  }
  EXPECT_EQ(ReadBytes(m_path), content);
  EXPECT_EQ(fs::last_write_time(m_path), before);
  EXPECT_EQ(m_dir.Names(), std::set<std::string>{"Setting.ini"});
}

TEST_F(IniFileTest, TypedTextsStoredAsTypedAndReadBack) {
  // A separate object makes each write, so the next one has only the file to build on. The values
  // look like numbers but are handled as text: "007" must not become 7, nor "-0" become 0.
  TIniFile(m_path).WriteString(keys::kSection, keys::kPeriod, "007");
  TIniFile(m_path).WriteString(keys::kSection, keys::kResolution, "+100");
  TIniFile(m_path).WriteString(keys::kSection, keys::kMin, "$1F");
  TIniFile(m_path).WriteString(keys::kSection, keys::kMax, "-0");
  EXPECT_EQ(ReadBytes(m_path), "[Param]\r\nPeriod=007\r\nResolution=+100\r\nMin=$1F\r\nMax=-0\r\n");
  const TIniFile ini(m_path);
  EXPECT_EQ(ini.ReadString(keys::kSection, keys::kPeriod, keys::kPeriodDefault), "007");
  EXPECT_EQ(ini.ReadString(keys::kSection, keys::kResolution, keys::kResolutionDefault), "+100");
  EXPECT_EQ(ini.ReadString(keys::kSection, keys::kMin, keys::kMinDefault), "$1F");
  EXPECT_EQ(ini.ReadString(keys::kSection, keys::kMax, keys::kMaxDefault), "-0");
}

TEST_F(IniFileTest, OtherLinesUnchangedByteForByte) {
  // The head holds a UTF-8 mark followed by bytes that are not valid UTF-8, and bare \n line ends.
  // Decoding and re-encoding the file, or unifying its line ends, would damage it.
  const std::string head = "\xEF\xBB\xBF; \xE8\xE9\r\n[Display]\nTheme=dark\n\n";
  // Starts with an empty line, which shows where new keys go: after the last key of [PARAM] and
  // before the blank line. Width=1 belongs to [Window] and must not be taken for the Width being
  // written.
  const std::string tail = "\r\n[Window]\r\nWidth=1\r\n  ; end";
  WriteBytes(m_path, head + "[PARAM]\r\nperiod = 2 \r\nMin=1\r\n" + tail);
  TIniFile ini(m_path);
  for (const auto& [key, value] : {std::pair{"Period", "5"},
                                   {"Resolution", "100"},
                                   {"Min", "1"},
                                   {"Max", "2"},
                                   {"Width", "600"},
                                   {"Height", "450"}}) {
    // "period = 2 " becomes "period=5": the file's spelling of the key stays, the spaces around
    // the value go. Min is already 1 and its line stays the same. The four missing keys are added
    // in the order they are written.
    ini.WriteString("Param", key, value);
  }
  EXPECT_EQ(ReadBytes(m_path), head +
                                   "[PARAM]\r\nperiod=5\r\nMin=1\r\nResolution=100\r\nMax=2\r\n"
                                   "Width=600\r\nHeight=450\r\n" +
                                   tail);
}

TEST_F(IniFileTest, Utf16FileReadAndWrittenAsUtf16) {
  WriteBytes(m_path,
             Utf16File(u"; Nastaven\u00ed\r\n[Param]\r\nPeriod=\u0161est\r\n[Jin\u00e9]\r\n"));
  TIniFile ini(m_path);
  // Callers pass and receive UTF-8 although the file is UTF-16; section and key still match
  // regardless of ASCII letter case.
  EXPECT_EQ(ini.ReadString("param", "PERIOD", "2"), "\u0161est");
  ini.WriteString("Param", "Period", "\u010dty\u0159i");
  ini.WriteString("Param", "Width", "500");
  // A section that does not exist yet goes to the end of the file, whereas Width above went inside
  // [Param], ahead of the next header. The value lies outside the 16-bit range, so it takes two
  // UTF-16 units in the file.
  ini.WriteString("Nov\u00e1", "Kl\u00ed\u010d", "\U0001F600");
  EXPECT_EQ(ReadBytes(m_path),
            Utf16File(u"; Nastaven\u00ed\r\n[Param]\r\nPeriod=\u010dty\u0159i\r\nWidth=500\r\n"
                      u"[Jin\u00e9]\r\n[Nov\u00e1]\r\nKl\u00ed\u010d=\U0001F600\r\n"));
  EXPECT_EQ(ini.ReadString("Nov\u00e1", "kl\u00ed\u010d", ""), "\U0001F600");
}

// Windows' file systems do not tell letter case apart.
#ifndef _WIN32
TEST_F(IniFileTest, NameOtherThanSettingIniIsAnotherFile) {
  const std::string other = m_dir.File("setting.ini");
  WriteBytes(other, "[Param]\r\nPeriod=9\r\n");
  TIniFile ini(m_path);
  EXPECT_EQ(ini.ReadString(keys::kSection, keys::kPeriod, keys::kPeriodDefault), "2");
  ini.WriteString(keys::kSection, keys::kPeriod, "4");
  EXPECT_EQ(ReadBytes(other), "[Param]\r\nPeriod=9\r\n");
  EXPECT_EQ(ReadBytes(m_path), "[Param]\r\nPeriod=4\r\n");
}
#endif

// Permission bits and symbolic links of the POSIX kind.
#ifndef _WIN32
TEST_F(IniFileTest, PermissionBitsKept) {
  WriteBytes(m_path, "[Param]\r\nWidth=1\r\n");
  // The write puts a new file in the old one's place by rename, so these bits survive only if they
  // are carried over to the new file.
  fs::permissions(m_path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  TIniFile(m_path).WriteString("Param", "Width", "2");
  EXPECT_EQ(fs::status(m_path).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // A new file gets what any new file gets.
  const std::string fresh = m_dir.File("fresh.ini");
  // The mask belongs to the whole process, so it is put back right after the write. With 027, the
  // usual 0666 of a new file becomes 0640, the bits expected below.
  const mode_t oldMask = ::umask(027);
  TIniFile(fresh).WriteString("Param", "Width", "2");
  ::umask(oldMask);
  EXPECT_EQ(fs::status(fresh).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(IniFileTest, SymbolicLinkStaysALink) {
  const std::string real = m_dir.File("real.ini");
  WriteBytes(real, "[Param]\r\nWidth=1\r\n");
  // The link's target is relative and resolves from the link's own folder. A rename onto m_path
  // itself would replace the link with a plain file and leave real.ini at Width=1.
  fs::create_symlink("real.ini", m_path);
  TIniFile(m_path).WriteString("Param", "Width", "2");
  EXPECT_TRUE(fs::is_symlink(m_path));
  EXPECT_EQ(ReadBytes(real), "[Param]\r\nWidth=2\r\n");
}
#endif

// Failures, in ways that hold for root too: permission bits would not stop it.

void ExpectWriteFailure(TIniFile& ini, const std::string& section, const std::string& key,
                        const std::string& value) {
  // Caught by hand because the message and class name are checked as well as the type. An
  // exception of another type leaves this helper and fails the test.
  try {
    ini.WriteString(section, key, value);
    ADD_FAILURE() << "the write succeeded";
  } catch (const EIniFileException& failure) {
    EXPECT_EQ(failure.Message(), "Unable to write to " + ini.FileName());
    EXPECT_STREQ(failure.ClassName(), "EIniFileException");
  }
}

TEST_F(IniFileTest, DirectoryWhereTheFileShouldBe) {
  fs::create_directory(m_path);
  TIniFile ini(m_path);
  ExpectWriteFailure(ini, "Param", "Width", "500");
  // Nothing can be read from a directory, so the result is the default passed in; unlike a write,
  // a read reports no failure.
  EXPECT_EQ(ini.ReadString("Param", "Width", "500"), "500");
  EXPECT_TRUE(fs::is_directory(m_path));
  EXPECT_TRUE(fs::is_empty(m_path));
  EXPECT_EQ(m_dir.Names(), std::set<std::string>{"Setting.ini"});
}

TEST_F(IniFileTest, MissingFolderIsNotCreated) {
  // The message carries the path exactly as the object was made with it.
  const std::string path = m_dir.Path().string() + "/./missing/../missing/Setting.ini";
  TIniFile ini(path);
  ExpectWriteFailure(ini, "Param", "Width", "500");
  EXPECT_EQ(ini.FileName(), path);
  EXPECT_EQ(ini.ReadString("Param", "Width", "500"), "500");
  EXPECT_TRUE(m_dir.Names().empty());
}

TEST_F(IniFileTest, TextThatWouldBreakTheFileIsRefused) {
  const std::string content = "[Param]\r\nPeriod=2\r\n";
  WriteBytes(m_path, content);
  TIniFile ini(m_path);
  // Written as they are, these texts would add lines: "3\r\nMin=9" would store Period=3 and then a
  // Min line nobody asked for.
  ExpectWriteFailure(ini, "Param]\r\n[Evil", "Period", "3");
  ExpectWriteFailure(ini, "Param", "Per\niod", "3");
  ExpectWriteFailure(ini, "Param", "Period", "3\r\nMin=9");
  ExpectWriteFailure(ini, "Param", "Period", "3\r");
  // An octal escape takes at most three digits, so this is '4', a zero byte and '5'. The s suffix
  // keeps all three; a plain literal would end at the zero byte and pass the valid value "4".
  ExpectWriteFailure(ini, "Param", "Period", "4\0005"s);
  // Names that would not read back as themselves.
  ExpectWriteFailure(ini, " Param", "Period", "3");
  ExpectWriteFailure(ini, "Param", "Period\t", "3");
  ExpectWriteFailure(ini, "Par]am", "Period", "3");
  ExpectWriteFailure(ini, "Param", "Per=iod", "3");
  ExpectWriteFailure(ini, "", "Period", "3");
  ExpectWriteFailure(ini, "Param", "", "3");
  ExpectWriteFailure(ini, "Param", ";Period", "3");
  // One comparison after all the refusals is enough, since a single write that got through would
  // have changed the content.
  EXPECT_EQ(ReadBytes(m_path), content);
}

TEST_F(IniFileTest, UnknownPlaceReadsDefaultsAndRefusesWrites) {
  // An empty name never falls back to a file in the working directory.
  const fs::path working = fs::current_path();
  // With the temporary folder as working directory, a file made by falling back to a relative name
  // would turn up in the final listing.
  fs::current_path(m_dir.Path());
  TIniFile ini("");
  EXPECT_EQ(ini.ReadString(keys::kSection, keys::kWidth, keys::kWidthDefault), "500");
  try {
    ini.WriteString(keys::kSection, keys::kWidth, "500");
    ADD_FAILURE() << "the write succeeded";
  } catch (const EIniFileException& failure) {
    EXPECT_EQ(failure.Message(), "Unable to write to Setting.ini");
  }
  // The working directory is shared by the whole process, so it is restored before later tests run
  // and before the temporary folder goes away.
  fs::current_path(working);
  EXPECT_TRUE(m_dir.Names().empty());
}

TEST_F(IniFileTest, AFailedWriteLeavesEarlierWritesInTheFile) {
  const std::string before = "[Param]\r\nPeriod=2\r\nResolution=100\r\nMin=1\r\nMax=2\r\n";
  WriteBytes(m_path, before);
  TIniFile ini(m_path);
  ini.WriteString("Param", "Period", "3");
  // Each WriteString stands alone and there is no rollback across calls: the refused value changes
  // nothing, and Period=3 from the call before stays.
  EXPECT_THROW(ini.WriteString("Param", "Resolution", "1\n00"), EIniFileException);
  EXPECT_EQ(ReadBytes(m_path), "[Param]\r\nPeriod=3\r\nResolution=100\r\nMin=1\r\nMax=2\r\n");
}

// Reads of arbitrary bytes: no failure, an answer that could come from the file, and the file
// as it was. Structural characters are drawn often so that headers, keys and quotes do occur.
TEST_F(IniFileTest, ReadsOfArbitraryBytes) {
  // A fixed seed makes a failing round repeatable with the same standard library; the
  // distributions may give other sequences in another one.
  constexpr unsigned kSeed = 20240611;
  constexpr int kRounds = 400;
  constexpr std::size_t kLongest = 400;
  // The s suffix is needed for the zero byte inside, which would otherwise end the string. \r\n
  // stands twice so that line ends are drawn twice as often.
  const std::string alphabet = "[]=; \t\"'\r\n\r\nPpKk\0\xFF\xFE\xC3\xA9\xD8\xDC"s;
  const std::array<const char*, 3> sections = {"P", "p", ""};
  const std::array<const char*, 3> names = {"K", "k", ""};
  std::mt19937 random(kSeed);
  std::uniform_int_distribution<std::size_t> length(0, kLongest);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> anyByte(0, 255);
  std::bernoulli_distribution utf16(0.3);
  std::bernoulli_distribution wild(0.1);

  for (int round = 0; round < kRounds; ++round) {
    std::string bytes = utf16(random) ? "\xFF\xFE" : "";
    for (std::size_t n = length(random); n > 0; --n) {
      // The 0.3 chance is used again for single characters, putting a zero byte in front so that
      // some pairs form UTF-16 text. The drawn length counts characters, so a file can have up to
      // 2 + 2 * 400 = 802 bytes.
      if (utf16(random))
        bytes.push_back('\0');
      bytes.push_back(wild(random) ? static_cast<char>(anyByte(random)) : alphabet[pick(random)]);
    }
    WriteBytes(m_path, bytes);
    const TIniFile ini(m_path);
    for (const char* section : sections) {
      for (const char* name : names) {
        const std::string value = ini.ReadString(section, name, "default");
        // What the file layer hands the rules is the file as it stands.
        ASSERT_EQ(value, radoz::ini::LookUp(bytes, section, name).value_or("default"))
            << "round " << round;
        // Whatever the rules make of it, a value is the default or a piece of the file's
        // text no longer than the limit; and reading again gives the same.
        if (value != "default") {
          // One UTF-16 unit needs at most three bytes in UTF-8; a surrogate pair needs four for
          // two units, so the bound covers it.
          ASSERT_LE(value.size(), 2047u * 3) << "round " << round;  // 2047 UTF-16 units in UTF-8
          // Values from a UTF-16 file are converted to UTF-8 and need not occur in its bytes, so
          // the search below is limited to other files.
          if (!bytes.starts_with("\xFF\xFE") && !bytes.starts_with("\xFE\xFF")) {
            // A UTF-8 file's value is cut by its UTF-16 length, not its bytes.
            if (!bytes.starts_with("\xEF\xBB\xBF")) {
              ASSERT_LE(value.size(), 2047u) << "round " << round;
            }
            ASSERT_NE(bytes.find(value), std::string::npos) << "round " << round;
          }
        }
        ASSERT_EQ(ini.ReadString(section, name, "default"), value) << "round " << round;
      }
    }
    // Compared after 3 * 3 * 2 = 18 reads. ASSERT ends the test at the first bad round, whose
    // number is in the message.
    ASSERT_EQ(ReadBytes(m_path), bytes) << "round " << round;
  }
  EXPECT_EQ(m_dir.Names(), std::set<std::string>{"Setting.ini"});
}

}  // namespace

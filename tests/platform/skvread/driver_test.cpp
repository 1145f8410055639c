// The driver library through its C interface, on a private state folder per test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "platform/skvread/skvread.h"
#include "platform/skvread/store.h"
#include "platform/text/utf.h"
#include "tests/platform/skvread/state_folder.h"

// Defined in a C source file, so it needs C linkage to be found by the linker. It returns the
// number of wrong answers.
extern "C" int SkvreadCHeaderCheck(void);

namespace skvread_test {
namespace {

uint32_t U32(const uint8_t* at) {
  // Reads four bytes with the lowest first, so 03 00 00 00 gives 3. The top byte is widened to
  // unsigned before the shift; as an int, a value of 0x80 or more would run into the sign bit.
  return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

// The running record as running.ini holds it.
std::optional<Record> RunningRecord(const std::string& home) {
  skvread::RunningState running;
  skvread::Problem problem;
  // Goes through the driver's own store instead of the C interface and so sees what is on disk. A
  // file that cannot be read marks the test as failed here; the empty result lets the caller stop.
  if (!skvread::LoadRunning(home, &running, &problem)) {
    ADD_FAILURE() << problem.Text();
    return std::nullopt;
  }
  return running.options;
}

class Driver : public StateFolder {};

TEST_F(Driver, RandomRecordsSurviveSaveAndLoadByteForByte) {
  // Seeds for the saved records end at 300 and those for the starting contents begin at 1001, so
  // the two never share a seed and an untouched record does not pass for a loaded one.
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    const Record saved = RandomRecord(seed);
    ASSERT_EQ(Save(saved), SKV_OK);
    Record loaded = RandomRecord(seed + 1000);
    ASSERT_EQ(Load(loaded), SKV_OK);
    ASSERT_EQ(loaded, saved);
  }
  // Extremes of every field.
  for (uint8_t fill : {0x00, 0xFF}) {
    Record saved;
    saved.fill(fill);
    // Saved under another name than the default one, so the loop covers named files too.
    ASSERT_EQ(Save(saved, u"extreme.ini"), SKV_OK);
    Record loaded = RandomRecord(7);
    ASSERT_EQ(Load(loaded, u"extreme.ini"), SKV_OK);
    EXPECT_EQ(loaded, saved);
  }
}

TEST_F(Driver, RandomRecordsReachTheRunningDriverByteForByte) {
  // Set before the records are applied and looked at after the last of them, as a value that no
  // apply may touch.
  ASSERT_EQ(SKVSetScanningKey(5), SKV_OK);
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    // The factor gives other seeds than the test above: 7919, 15838 and so on.
    const Record applied = RandomRecord(seed * 7919);
    ASSERT_EQ(Apply(applied), SKV_OK);
    // Read back from running.ini after each apply, because the applied record has to be stored
    // there byte for byte.
    const std::optional<Record> running = RunningRecord(home_);
    ASSERT_TRUE(running.has_value());
    ASSERT_EQ(*running, applied);
  }
  // Applying a record keeps the driver's own running values.
  uint32_t key = 0;
  ASSERT_EQ(SKVGetScanningKey(&key), SKV_OK);
  EXPECT_EQ(key, 5u);
}

TEST_F(Driver, FreshStateFolderLoadsTheDefaults) {
  Record defaults = RandomRecord(1);
  ASSERT_EQ(Load(defaults, u""), SKV_OK);
  // Loaded over a second, different record: equal results mean that the defaults write the whole
  // record and leave no byte of what it held.
  Record other = RandomRecord(2);
  ASSERT_EQ(Load(other, u""), SKV_OK);
  EXPECT_EQ(other, defaults) << "the defaults depend on what the record held";

  // Without a name the load asks for settings.ini, which does not exist yet. It fills in the
  // defaults and says so with a result of its own, not SKV_OK.
  Record startUp = RandomRecord(3);
  EXPECT_EQ(Load(startUp), SKV_LOADED_DEFAULTS);
  EXPECT_EQ(startUp, defaults);
  EXPECT_FALSE(std::filesystem::exists(Home("settings.ini"))) << "loading wrote the file";
  // The journal carries the result as a number, here that of SKV_LOADED_DEFAULTS.
  EXPECT_NE(LastJournalLine().find("-63738"), std::string::npos) << LastJournalLine();

  struct stat st;
  ASSERT_EQ(stat(home_.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: the driver makes its folder for
  // the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(Driver, DefaultsFileOfTheTerminalIsLoadedForTheEmptyName) {
  const Record custom = RandomRecord(11);
  // The defaults file is an ordinary saved record in the state folder; terminal.ini names it
  // without a path.
  ASSERT_EQ(Save(custom, u"my-defaults.ini"), SKV_OK);
  Write("terminal.ini", "[defaults]\nfile = my-defaults.ini\n");
  Record loaded{};
  ASSERT_EQ(Load(loaded, u""), SKV_OK);
  EXPECT_EQ(loaded, custom);
  Record startUp{};
  // With no settings.ini the load falls back on the same file as the empty name does, not on the
  // built-in defaults.
  EXPECT_EQ(Load(startUp), SKV_LOADED_DEFAULTS);
  EXPECT_EQ(startUp, custom);
}

// One file name tried in both directions. The two results differ where a name can be saved but not
// yet loaded, or loaded but not saved, as with the empty name.
struct NameCase {
  const char* label;
  const char16_t* name;
  const char* terminal;  // terminal.ini, or null
  int32_t loadResult;
  int32_t saveResult;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

class FileNames : public Driver, public ::testing::WithParamInterface<NameCase> {};

TEST_P(FileNames, RefusedOrMissingNamesTouchNothing) {
  const NameCase& c = GetParam();
  if (c.terminal != nullptr) {
    Write("terminal.ini", c.terminal);
  }
  Write("outside.ini", "not a record\n");
  const Record sentinel = RandomRecord(5);
  Record record = sentinel;
  EXPECT_EQ(Load(record, c.name), c.loadResult);
  // Any result other than SKV_OK must leave the caller's record as it was.
  if (c.loadResult != SKV_OK) {
    EXPECT_EQ(record, sentinel);
  }
  EXPECT_EQ(Save(RandomRecord(6), c.name), c.saveResult);
  // The root holds nothing but the state folder, so a name that climbs out of it would show as a
  // second entry here.
  for (const auto& entry : std::filesystem::directory_iterator(root_)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "home") << "written outside the state folder: " << name;
  }
  // A refused name must not fall back on the default file.
  EXPECT_FALSE(std::filesystem::exists(Home("settings.ini")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileNames,
    ::testing::Values(
        NameCase{"ParentFolder", u"../outside.ini", nullptr, SKV_ERROR_ARGUMENT,
                 SKV_ERROR_ARGUMENT},
        NameCase{"Separator", u"sub/x.ini", nullptr, SKV_ERROR_ARGUMENT, SKV_ERROR_ARGUMENT},
        NameCase{"Backslash", u"sub\\x.ini", nullptr, SKV_ERROR_ARGUMENT, SKV_ERROR_ARGUMENT},
        NameCase{"DotDot", u"..", nullptr, SKV_ERROR_ARGUMENT, SKV_ERROR_ARGUMENT},
        NameCase{"DriversOwnFile", u"running.ini", nullptr, SKV_ERROR_ARGUMENT, SKV_ERROR_ARGUMENT},
        NameCase{"DefaultsCannotBeSaved", u"", nullptr, SKV_OK, SKV_ERROR_ARGUMENT},
        NameCase{"DefaultsFileWithPath", u"", "[defaults]\nfile = ../outside.ini\n",
                 SKV_ERROR_ARGUMENT, SKV_ERROR_ARGUMENT},
        NameCase{"MissingDefaultsFile", u"", "[defaults]\nfile = none.ini\n", SKV_ERROR_FILE,
                 SKV_ERROR_ARGUMENT},
        NameCase{"MissingNamedFile", u"none.ini", nullptr, SKV_ERROR_FILE, SKV_OK}),
    [](const auto& info) { return std::string(info.param.label); });

// A settings file broken in one place, with the line and the reason the journal must give.
struct BrokenCase {
  // Becomes the name of the test, so it has to be unique and made of letters, digits or
  // underscores.
  const char* label;
  std::function<int(std::vector<std::string>&)> breakIt;  // returns the line that is wrong
  const char* reason;
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.label; }

// Returns the index, counted from 0, of the first line at or after `from` that begins with the
// prefix. Keys such as maxLength stand in every symbology section, so a search for one of them has
// to start at its section header. A missing line fails the test; the 0 returned then keeps the
// caller's index usable.
int LineOf(const std::vector<std::string>& lines, const std::string& prefix, int from = 0) {
  for (size_t i = from; i < lines.size(); ++i) {
    if (lines[i].rfind(prefix, 0) == 0) {
      return static_cast<int>(i);
    }
  }
  ADD_FAILURE() << "no line " << prefix;
  return 0;
}

int Replace(std::vector<std::string>& lines, const std::string& prefix, const std::string& by,
            int from = 0) {
  const int at = LineOf(lines, prefix, from);
  lines[at] = by;
  return at + 1;
}

// Every case edits the lines of a file the driver has just saved, so that one spot is the only
// thing wrong with it. The returned number has to be right after the edit, when inserted or erased
// lines have moved the others.
std::vector<BrokenCase> BrokenCases() {
  return {
      {"MalformedLine", [](auto& l) { return Replace(l, "buzzer", "buzzer 1"); }, "malformed line"},
      {"UnknownKey",
       [](auto& l) {
         // Inserted before index 3, the new line becomes the fourth.
         l.insert(l.begin() + 3, "colour = 3");
         return 4;
       },
       "unknown key \"colour\""},
      {"MissingKey",
       [](auto& l) {
         l.erase(l.begin() + LineOf(l, "readTimeout"));
         // A missing key has no line of its own, so the header of its section is named.
         return LineOf(l, "[options]") + 1;
       },
       "missing key \"readTimeout\""},
      {"MissingKeyOfAnEntry",
       [](auto& l) {
         const int section = LineOf(l, "[symbology.20]");
         // The search starts at the section header, since every entry has this key. The erased
         // line lies below the header, whose index therefore still holds.
         l.erase(l.begin() + LineOf(l, "checkCharMode", section));
         return section + 1;
       },
       "missing key \"checkCharMode\" in [symbology.20]"},
      {"ByteOutOfRange", [](auto& l) { return Replace(l, "readMode", "readMode = 256"); },
       "does not fit"},
      {"EntryByteOutOfRange",
       [](auto& l) {
         return Replace(l, "maxLength", "maxLength = 0x100", LineOf(l, "[symbology.31]"));
       },
       "does not fit"},
      {"WordOutOfRange",
       [](auto& l) { return Replace(l, "verifyCount", "verifyCount = 4294967296"); },
       "does not fit"},
      {"Negative", [](auto& l) { return Replace(l, "led", "led = -1"); }, "does not fit"},
      {"BadNumber",
       [](auto& l) { return Replace(l, "enabledSymbologies", "enabledSymbologies = banana"); },
       "bad number"},
      {"HexWithoutDigits", [](auto& l) { return Replace(l, "triggerKeys", "triggerKeys = 0x"); },
       "bad number"},
      {"DuplicateKey",
       [](auto& l) {
         const int at = LineOf(l, "vibrator");
         l.insert(l.begin() + at + 1, l[at]);
         // The copy stands at index at + 1, so its line number is at + 2. The second of the two is
         // blamed, not the first.
         return at + 2;
       },
       "appears twice"},
      {"DuplicateSection",
       [](auto& l) {
         l.push_back("[symbology.3]");
         // Added last, so its line number equals the new number of lines.
         return static_cast<int>(l.size());
       },
       "appears twice"},
      {"SectionNumberWithALeadingZero",
       [](auto& l) { return Replace(l, "[symbology.5]", "[symbology.05]"); },
       "unknown section [symbology.05]"},
      {"UnknownSection",
       [](auto& l) {
         l.push_back("[colours]");
         l.push_back("red = 1");
         return static_cast<int>(l.size()) - 1;
       },
       "unknown section [colours]"},
      {"MissingSection",
       [](auto& l) {
         const int at = LineOf(l, "[symbology.31]");
         l.erase(l.begin() + at, l.end());
         // The header and all below it are gone, so the driver can name only the last line that is
         // left.
         return static_cast<int>(l.size());
       },
       "missing section [symbology.31]"},
      {"KeyOutsideSection",
       [](auto& l) {
         l.insert(l.begin(), "buzzer = 1");
         return 1;
       },
       "outside any section"},
      {"NotUtf8",
       [](auto& l) {
         // The byte E9 opens a sequence of three bytes in UTF-8 but a line end follows. It stands
         // in a comment on purpose: the text has to be valid even where its content is ignored.
         l.insert(l.begin() + 1, "; caf\xE9");
         return 2;
       },
       "not UTF-8"},
  };
}

class BrokenSettings : public Driver, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenSettings, LoadFailsNamingFileLineAndReasonAndLeavesTheFile) {
  ASSERT_EQ(Save(RandomRecord(3)), SKV_OK);
  // Starts from a file the driver wrote, so all that the case does not touch is valid.
  std::vector<std::string> lines = Lines(Read("settings.ini"));
  const int line = GetParam().breakIt(lines);
  std::string text;
  for (const std::string& l : lines) {
    text += l + "\n";
  }
  Write("settings.ini", text);

  const Record sentinel = RandomRecord(4);
  Record record = sentinel;
  // Broken settings are an error, unlike missing ones: falling back on the defaults here would
  // hide that the user's file was not used.
  EXPECT_EQ(Load(record), SKV_ERROR_FILE);
  EXPECT_EQ(record, sentinel) << "a failed load changed the record";
  EXPECT_EQ(Read("settings.ini"), text) << "a failed load changed the file";
  // The failed load has to be the latest line, with the path, the line number and the reason
  // together, since the caller gets nothing but SKV_ERROR_FILE.
  const std::string journal = LastJournalLine();
  EXPECT_NE(journal.find("SKVLoadConfigFileEx"), std::string::npos) << journal;
  EXPECT_NE(journal.find(Home("settings.ini") + ":" + std::to_string(line) + ": "),
            std::string::npos)
      << journal;
  EXPECT_NE(journal.find(GetParam().reason), std::string::npos) << journal;
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenSettings, ::testing::ValuesIn(BrokenCases()),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(Driver, UnreadableSettingsFileFailsTheLoad) {
  std::filesystem::create_directories(Home("settings.ini"));  // even root cannot read a folder
  Record record = RandomRecord(1);
  const Record sentinel = record;
  EXPECT_EQ(Load(record), SKV_ERROR_FILE);
  EXPECT_EQ(record, sentinel);
  // The path is followed directly by the reason, without a line number, because no line could be
  // read.
  EXPECT_NE(LastJournalLine().find(Home("settings.ini") + ": cannot read"), std::string::npos)
      << LastJournalLine();
  // The driver must not clear the folder away to make room for a file.
  EXPECT_TRUE(std::filesystem::is_directory(Home("settings.ini")));
}

// A terminal.ini the driver must refuse, with the line and a part of the reason the journal has to
// give.
struct TerminalRefusal {
  const char* label;
  const char* text;
  int line;
  const char* reason;
};

void PrintTo(const TerminalRefusal& c, std::ostream* os) { *os << c.label; }

class BrokenTerminal : public Driver, public ::testing::WithParamInterface<TerminalRefusal> {};

TEST_P(BrokenTerminal, OperationsFailAndJournalWhy) {
  Write("terminal.ini", GetParam().text);
  Answer answer;
  // A pattern in both buffers, kept in a copy below, shows whether a refused question wrote
  // anything into them.
  answer.available.fill(0x5A);
  answer.lists.fill(0x5A);
  const Answer before = answer;
  EXPECT_EQ(Ask(answer), SKV_ERROR_FILE);
  EXPECT_EQ(answer.available, before.available);
  EXPECT_EQ(answer.lists, before.lists);
  const std::string journal = LastJournalLine();
  EXPECT_NE(journal.find("SKVGetAvailableOptions"), std::string::npos) << journal;
  EXPECT_NE(journal.find(Home("terminal.ini") + ":" + std::to_string(GetParam().line) + ": "),
            std::string::npos)
      << journal;
  EXPECT_NE(journal.find(GetParam().reason), std::string::npos) << journal;
  // The faults live in terminal.ini, so the other operations cannot run either.
  EXPECT_EQ(Save(RandomRecord(1)), SKV_ERROR_FILE);
  // The save stopped before it touched the settings, not after.
  EXPECT_FALSE(std::filesystem::exists(Home("settings.ini")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenTerminal,
    ::testing::Values(
        TerminalRefusal{"ByteListTooLong", "[values]\nreadMode = 0,1,2,3,4,5,6,7,8\n", 2,
                        "more than its 8 slots"},
        TerminalRefusal{"RangeListTooLong", "[values]\n\nverifyCount = 0,5,9\n", 3,
                        "more than its 2 slots"},
        TerminalRefusal{"SymbologyListTooLong",
                        "[symbology.9]\noutputFormats = "
                        "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24\n",
                        2, "more than its 24 slots"},
        TerminalRefusal{"BadNumberInList", "[values]\nled = 0,one\n", 2, "bad number \"one\""},
        TerminalRefusal{"ByteListValueTooBig", "[symbology.0]\ncheckCharModes = 0,256\n", 2,
                        "bad number \"256\""},
        TerminalRefusal{"BadKeys", "[keys]\navailable = 0x1FFFFFFFF\n", 2, "bad number"},
        TerminalRefusal{"BadLengths", "[symbology.4]\nlengths = 9\n", 2, "LOW,HIGH"},
        TerminalRefusal{"LengthsOfTheLastEntry", "[symbology.31]\nlengths = 1,2\n", 2, "[single]"},
        TerminalRefusal{"UnknownFaultOperation", "[faults]\nSKVReadBarcode = -1\n", 2,
                        "unknown operation \"SKVReadBarcode\""},
        TerminalRefusal{"BadFaultCount", "[faults]\nSKVOpen = -1 twice\n", 2, "xN or afterN"},
        TerminalRefusal{"ZeroFault", "[faults]\nSKVOpen = 0\n", 2, "must not be 0"},
        TerminalRefusal{"UnknownSection", "[colours]\n", 1, "unknown section"},
        TerminalRefusal{"UnknownKey", "[single]\ncode93 = 1\n", 2, "unknown key \"code93\""},
        TerminalRefusal{"VersionTooLong",
                        "[info]\ndriverVersion = "
                        "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
                        "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n",
                        2, "longer than 128 characters"},
        // Counted in UTF-16 units: 64 of these and a letter are 65 characters but 129 units.
        TerminalRefusal{"FirmwareVersionTooLong",
                        "[info]\nfirmwareVersion = "
                        "𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞x\n",
                        2, "longer than 128 characters"},
        TerminalRefusal{"BadCalibrationTime", "[calibration]\nmilliseconds = -5\n", 2,
                        "bad number"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(Driver, TerminalIniReplacesListsSlotBySlot) {
  // Covers a value followed by a comment, lists shorter than their slots, an empty list, and lists
  // holding the very value that marks an unused slot.
  Write("terminal.ini",
        "[keys]\navailable = 0x0003 ; two keys\n"
        "[symbology.9]\noutputFormats = 0,2\n"
        "[symbology.3]\nlengths = 8,255\n"
        "[single]\nitf = 0\n"
        "[values]\ndecodeLevel = -1,5\nlaserFocus =\nreadMethod = 255,1\n");
  Answer a;
  // A pattern that is neither a listed value nor the filler, so bytes the driver leaves alone can
  // be told from those it writes.
  a.lists.fill(0x11);
  ASSERT_EQ(Ask(a), SKV_OK);
  // The number ends at the semicolon; the comment behind it is not part of the value.
  EXPECT_EQ(U32(&a.available[232]), 0x0003u);
  // Entries are 6 bytes apart, so the lengths of entry 3 stand at 23 and 24, the low one first.
  EXPECT_EQ(a.available[5 + 6 * 3], 8);
  EXPECT_EQ(a.available[6 + 6 * 3], 255);
  // Set to 0 in [single], whereas the value checked next is not named in the file.
  EXPECT_EQ(a.available[190], 0);
  EXPECT_EQ(a.available[192], 1) << "a key left out keeps the built-in value";
  // Each symbology has 72 bytes of lists, so those of entry 9 start at byte 648, with the 24
  // output formats first. The two given values fill two slots and the other 22 have to be 0xFF,
  // not what the built-in list held there.
  const uint8_t* code128 = &a.lists[72 * 9];
  EXPECT_EQ(code128[0], 0);
  EXPECT_EQ(code128[1], 2);
  for (int k = 2; k < 24; ++k) {
    EXPECT_EQ(code128[k], 0xFF) << k;
  }
  // A -1 in the file is a value like any other: it takes the first slot and does not end the list,
  // so the 5 follows in the second.
  EXPECT_EQ(static_cast<int32_t>(U32(&a.lists[0xA40])), -1);
  EXPECT_EQ(U32(&a.lists[0xA44]), 5u);
  // The slots behind the given values are filled with -1. The list at 0xA00 was given empty, so
  // its slots are all -1, the first two of them included.
  for (int k = 2; k < 8; ++k) {
    EXPECT_EQ(static_cast<int32_t>(U32(&a.lists[0xA40 + 4 * k])), -1) << k;
    EXPECT_EQ(static_cast<int32_t>(U32(&a.lists[0xA00 + 4 * k])), -1) << k;
  }
  EXPECT_EQ(static_cast<int32_t>(U32(&a.lists[0xA00])), -1);
  // 255 equals the filler of a byte list, yet the 1 behind it still has to land in the second
  // slot.
  EXPECT_EQ(a.lists[0x930], 0xFF);
  EXPECT_EQ(a.lists[0x931], 1);
  // The list at 0xA40 has 8 words, 32 bytes, and so ends right before 0xA60. The pattern there
  // shows that the driver stopped at its end.
  EXPECT_EQ(a.lists[0xA60], 0x11) << "the caller's reserve was written";
}

// Kept in UTF-16 because the slots are measured in its units; the test turns the texts into UTF-8
// for the file.
struct TextsCase {
  const char* label;
  std::u16string driverVersion;
  std::u16string firmwareVersion;
};

void PrintTo(const TextsCase& c, std::ostream* os) { *os << c.label; }

class ScannerInfo : public Driver, public ::testing::WithParamInterface<TextsCase> {};

// Each text in its slot of 128 units, ended by a NUL when shorter; a full slot ends the text, and
// the unread rest of the answer is zero.
TEST_P(ScannerInfo, CarriesTheTerminalsTextsInTheirSlots) {
  const TextsCase& c = GetParam();
  Write("terminal.ini", "[info]\ndriverVersion = " + text::ToUtf8(c.driverVersion) +
                            "\nfirmwareVersion = " + text::ToUtf8(c.firmwareVersion) + "\n");
  // The size is given in bytes and a unit takes two of them.
  std::array<char16_t, SKV_SCANNER_INFO_SIZE / 2> info;
  // Filled with a visible character, so a unit the driver leaves unwritten does not look like the
  // expected zero.
  info.fill(u'#');
  ASSERT_EQ(SKVGetScannerInfo(reinterpret_cast<SKVScannerInfo*>(info.data())), SKV_OK);
  const std::u16string driverSlot(info.data(), 128);
  const std::u16string firmwareSlot(info.data() + 128, 128);
  // Padding with zeros up to 128 covers both shapes: a text of 127 units gets one NUL, and a text
  // of 128 gets none, as the slot itself ends it.
  EXPECT_EQ(driverSlot, c.driverVersion + std::u16string(128 - c.driverVersion.size(), u'\0'));
  EXPECT_EQ(firmwareSlot,
            c.firmwareVersion + std::u16string(128 - c.firmwareVersion.size(), u'\0'));
  EXPECT_EQ(std::u16string(info.data() + 256, 128), std::u16string(128, u'\0'));
}

// The sign before the x's takes two UTF-16 units, so with 126 letters it fills a slot exactly. The
// firmware text of that case has the pair at the very end, where losing one unit would leave half
// a character.
INSTANTIATE_TEST_SUITE_P(
    Texts, ScannerInfo,
    ::testing::Values(TextsCase{"ShortAndEmpty", u"ドライバ 2.0", u""},
                      TextsCase{"Of127", std::u16string(127, u'7'), std::u16string(127, u'ｱ')},
                      TextsCase{"Of128", std::u16string(128, u'8'), std::u16string(128, u'ア')},
                      TextsCase{"Of128WithSurrogates", u"𝄞" + std::u16string(126, u'x'),
                                std::u16string(126, u'y') + u"𝄞"}),
    [](const auto& info) { return std::string(info.param.label); });

// terminal.ini is read again whenever it changed, even to the same size, and when it goes.
TEST_F(Driver, TerminalFollowsItsFile) {
  // Asks the driver anew at each call. The buffer starts as zeros, so a text shorter than its slot
  // ends where the string constructor looks for a NUL.
  const auto driverVersion = [] {
    std::array<char16_t, SKV_SCANNER_INFO_SIZE / 2> info{};
    EXPECT_EQ(SKVGetScannerInfo(reinterpret_cast<SKVScannerInfo*>(info.data())), SKV_OK);
    return std::u16string(info.data());
  };
  // Remembered so that the last step can tell whether the built-in text is back once the file is
  // gone.
  const std::u16string builtIn = driverVersion();
  Write("terminal.ini", "[info]\ndriverVersion = A1\n");
  EXPECT_EQ(driverVersion(), u"A1");
  const auto before = std::filesystem::last_write_time(Home("terminal.ini"));
  Write("terminal.ini", "[info]\ndriverVersion = B2\n");
  // Both texts are equally long, so the size gives nothing away. The write time is moved on by a
  // whole second so that the step does not hang on how finely the file system keeps time.
  std::filesystem::last_write_time(Home("terminal.ini"), before + std::chrono::seconds(1));
  EXPECT_EQ(driverVersion(), u"B2");
  std::filesystem::remove(Home("terminal.ini"));
  EXPECT_EQ(driverVersion(), builtIn);
}

// A fault line, the call it applies to and the results of successive calls, one element for each
// call.
struct FaultCase {
  const char* label;
  const char* fault;
  std::function<int32_t()> call;
  std::vector<int32_t> results;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.label; }

// LoadAny and GetKey drop the value they read, because the fault cases look at the result code
// alone.
int32_t LoadAny() {
  Record r{};
  return Load(r);
}
int32_t GetKey() {
  // Left without a value: a forced failure need not write it, and nobody reads it.
  uint32_t key;
  return SKVGetScanningKey(&key);
}

class Faults : public Driver, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(Faults, ForcedResultsFollowTheCallCount) {
  Write("terminal.ini", std::string("[faults]\n") + GetParam().fault + "\n");
  std::vector<int32_t> results;
  // As many calls as there are expected results, all in one state folder, since the driver counts
  // them there.
  for (size_t i = 0; i < GetParam().results.size(); ++i) {
    results.push_back(GetParam().call());
  }
  EXPECT_EQ(results, GetParam().results);
}

// A count xN limits how many calls are forced and afterN lets that many through first. "-2 x1
// after2" gives 0, 0, -2, 0; "0x7 x2 after1" lets the first close fail by itself, forces 7 twice
// and then lets go. Without a count every call is forced.
INSTANTIATE_TEST_SUITE_P(
    Cases, Faults,
    ::testing::Values(
        FaultCase{"Always",
                  "SKVSaveConfigFileEx = -1",
                  [] { return Save(RandomRecord(1)); },
                  {-1, -1, -1}},
        FaultCase{"NextCallOnly",
                  "SKVSetAllOptions = -5 x1",
                  [] { return Apply(RandomRecord(1)); },
                  {-5, 0, 0}},
        FaultCase{"AfterTheFirst",
                  "SKVLoadConfigFileEx = -1 after1",
                  LoadAny,
                  {SKV_LOADED_DEFAULTS, -1, -1}},
        FaultCase{"OnlyTheThird", "SKVGetScanningKey = -2 x1 after2", GetKey, {0, 0, -2, 0}},
        FaultCase{"TwoInTheMiddle",
                  "SKVClose = 0x7 x2 after1",
                  [] { return SKVClose(); },
                  {SKV_ERROR_NOT_OPEN, 7, 7, SKV_ERROR_NOT_OPEN}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(Driver, ForcedFailureDoesNothing) {
  // Neither code counts as a success for the operation it is set on, so both calls must return it
  // without doing their work.
  Write("terminal.ini", "[faults]\nSKVSetAllOptions = -5\nSKVLoadConfigFileEx = -63728\n");
  EXPECT_EQ(Apply(RandomRecord(1)), -5);
  // An apply that had run would have made this file.
  EXPECT_FALSE(std::filesystem::exists(Home("running.ini")));
  const Record sentinel = RandomRecord(2);
  Record record = sentinel;
  // Loading the defaults needs no file and would otherwise have filled the record.
  EXPECT_EQ(Load(record, u""), -63728);
  EXPECT_EQ(record, sentinel);
  // The journal marks the result as forced, so a reader can tell it from a real failure.
  EXPECT_NE(LastJournalLine().find("forced"), std::string::npos) << LastJournalLine();
}

TEST_F(Driver, ForcedSuccessCodesStillDoTheWork) {
  const Record saved = RandomRecord(8);
  ASSERT_EQ(Save(saved), SKV_OK);
  // Here each code is one that its operation also returns after doing its work, so the work has to
  // be done and only the result is replaced. The same number can fall on either side: -63728 stops
  // a load but not the learning mode calls.
  Write("terminal.ini",
        "[faults]\nSKVLoadConfigFileEx = -63738\nSKVSetDecodeLearningMode = -63728\n"
        "SKVGetDecodeLearningMode = -63728\n");
  Record loaded{};
  EXPECT_EQ(Load(loaded), SKV_LOADED_DEFAULTS);
  // The result speaks of defaults, yet the record is the one that was saved.
  EXPECT_EQ(loaded, saved);
  EXPECT_EQ(SKVSetDecodeLearningMode(3), SKV_LEARNING_NOT_SUPPORTED);
  uint32_t mode = 0;
  EXPECT_EQ(SKVGetDecodeLearningMode(&mode), SKV_LEARNING_NOT_SUPPORTED);
  // The mode went in and came out again although both calls answered that learning is not
  // supported.
  EXPECT_EQ(mode, 3u);
}

TEST_F(Driver, FaultCountsBelongToTheStateFolder) {
  Write("terminal.ini", "[faults]\nSKVSetScanningKey = -9 x1\n");
  // The one forced call is used up here; the next succeeds.
  EXPECT_EQ(SKVSetScanningKey(1), -9);
  EXPECT_EQ(SKVSetScanningKey(1), 0);
  // Another folder with the same terminal starts counting anew.
  const std::string other = root_ + "/other";
  std::filesystem::create_directories(other);
  // The same bytes under another path: a count kept by the content of the terminal, or once for
  // the process, would already be spent.
  std::filesystem::copy_file(Home("terminal.ini"), other + "/terminal.ini");
  // The driver looks the variable up at each call, so the switch takes effect without a restart.
  setenv("SKVREAD_HOME", other.c_str(), 1);
  EXPECT_EQ(SKVSetScanningKey(1), -9);
}

TEST_F(Driver, FailedWriteLeavesThePreviousFileWhole) {
  const Record first = RandomRecord(21);
  ASSERT_EQ(Save(first), SKV_OK);
  const std::string before = Read("settings.ini");
  // A file size limit makes the write fail even for root; the child takes the limit.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Ignored, the signal no longer kills the child at the limit, and the write returns an error
    // instead.
    signal(SIGXFSZ, SIG_IGN);
    // A settings file is far longer than 64 bytes, so the new text cannot be written whole.
    const rlimit limit{64, 64};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(Save(RandomRecord(22)) == SKV_ERROR_FILE ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the failing write did not report SKV_ERROR_FILE";
  // The old text has to be untouched, so the failing write may not have gone into the file itself.
  EXPECT_EQ(Read("settings.ini"), before);
  for (const auto& entry : std::filesystem::directory_iterator(home_)) {
    // The child must have removed its unfinished temporary file before it returned the error.
    EXPECT_EQ(entry.path().filename().string().find("tmp"), std::string::npos)
        << "left behind: " << entry.path();
  }
  Record loaded{};
  // SKV_OK instead of SKV_LOADED_DEFAULTS shows that the file is still there as well as readable.
  EXPECT_EQ(Load(loaded), SKV_OK);
  EXPECT_EQ(loaded, first);
}

TEST_F(Driver, RunningValuesAreKeptApart) {
  const Record applied = RandomRecord(31);
  ASSERT_EQ(Apply(applied), SKV_OK);
  // Set after the apply: the key, the mode and the record share running.ini, and changing one of
  // them must keep the others.
  ASSERT_EQ(SKVSetScanningKey(0), SKV_OK);
  ASSERT_EQ(SKVSetDecodeLearningMode(1), SKV_OK);
  // Both start at 9, a value that was not set, so a getter that writes nothing is noticed.
  uint32_t key = 9;
  uint32_t mode = 9;
  EXPECT_EQ(SKVGetScanningKey(&key), SKV_OK);
  EXPECT_EQ(SKVGetDecodeLearningMode(&mode), SKV_OK);
  EXPECT_EQ(key, 0u);
  EXPECT_EQ(mode, 1u);
  // An unreadable file gives an empty optional, which is unequal to any record, so that fails here
  // too.
  EXPECT_EQ(RunningRecord(home_), applied);
  // Applying a record to the running driver does not save it as the settings.
  EXPECT_FALSE(std::filesystem::exists(Home("settings.ini")));
}

TEST_F(Driver, CalibrationNeedsTheOpenScannerAndIsStored) {
  // Cuts the calibration to a millisecond, so the test does not wait for it.
  Write("terminal.ini", "[calibration]\nmilliseconds = 1\n");
  EXPECT_EQ(SKVSaveCalibration(), SKV_ERROR_NOT_OPEN);
  // A refused calibration must not even create the file.
  EXPECT_FALSE(std::filesystem::exists(Home("running.ini")));
  ASSERT_EQ(SKVOpen(0, 0), SKV_OK);
  EXPECT_EQ(SKVSaveCalibration(), SKV_OK);
  EXPECT_EQ(SKVSaveCalibration(), SKV_OK);
  EXPECT_EQ(SKVClose(), SKV_OK);
  // The first close ended the open state, so a second one has nothing to close, and the
  // calibration below is refused again.
  EXPECT_EQ(SKVClose(), SKV_ERROR_NOT_OPEN);
  EXPECT_EQ(SKVSaveCalibration(), SKV_ERROR_NOT_OPEN);
  skvread::RunningState running;
  skvread::Problem problem;
  ASSERT_TRUE(skvread::LoadRunning(home_, &running, &problem)) << problem.Text();
  // Two of the four attempts were made while the scanner was open, and those alone are counted.
  EXPECT_EQ(running.calibrationCount, 2u);
  EXPECT_FALSE(running.calibratedAt.empty());
}

TEST_F(Driver, JournalLineNamesTimeProcessOperationArgumentsAndResult) {
  ASSERT_EQ(SKVSetScanningKey(7), SKV_OK);
  // Matched against the whole line, so nothing may stand before the time or behind the result.
  const std::regex line("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z pid " +
                        std::to_string(getpid()) + " SKVSetScanningKey key=7 -> 0");
  EXPECT_TRUE(std::regex_match(LastJournalLine(), line)) << LastJournalLine();
  Record r{};
  ASSERT_EQ(Load(r), SKV_LOADED_DEFAULTS);
  EXPECT_NE(LastJournalLine().find("SKVLoadConfigFileEx file=settings.ini -> -63738"),
            std::string::npos)
      << LastJournalLine();
  // A save and an apply name the record by its first word, in eight upper-case digits.
  const std::pair<uint32_t, const char*> words[] = {
      {0, "0x00000000"}, {0x0001ABCD, "0x0001ABCD"}, {0xFFFFFFFF, "0xFFFFFFFF"}};
  for (const auto& [word, text] : words) {
    Record record = RandomRecord(word);
    for (int i = 0; i < 4; ++i) {
      // The first word is stored with its lowest byte first: 0x0001ABCD becomes CD AB 01 00. The
      // journal has to show it as the number again, with leading zeros.
      record[i] = static_cast<uint8_t>(word >> (8 * i));
    }
    ASSERT_EQ(Save(record), SKV_OK);
    // Taken before the apply, which adds a line of its own and would hide this one.
    const std::string saved = LastJournalLine();
    ASSERT_EQ(Apply(record), SKV_OK);
    const std::string applied = LastJournalLine();
    EXPECT_TRUE(saved.ends_with(
        " SKVSaveConfigFileEx file=settings.ini enabledSymbologies=" + std::string(text) + " -> 0"))
        << saved;
    EXPECT_TRUE(
        applied.ends_with(" SKVSetAllOptions enabledSymbologies=" + std::string(text) + " -> 0"))
        << applied;
  }
}

// The journal's time is the clock's in UTC to the millisecond: it lies between two readings.
TEST(JournalTime, IsTheClockInUtc) {
  // Builds the same text as the journal does. Each field has a fixed width and the largest unit
  // stands first, so comparing two such texts as strings compares their times.
  const auto iso = [](std::chrono::system_clock::time_point when) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    const time_t seconds = static_cast<time_t>(ms / 1000);
    struct tm utc;
    gmtime_r(&seconds, &utc);
    char text[32];
    const size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    // strftime knows no milliseconds, so they are added behind its text, always with three digits:
    // 7 ms is written as .007Z.
    std::snprintf(text + n, sizeof text - n, ".%03dZ", static_cast<int>(ms % 1000));
    return std::string(text);
  };
  const std::string before = iso(std::chrono::system_clock::now());
  const std::string journal = skvread::TimeText();
  const std::string after = iso(std::chrono::system_clock::now());
  // Bounds on both sides hold even if the clock ticks between the readings, where a comparison
  // with one reading could be a millisecond off.
  EXPECT_LE(before, journal);
  EXPECT_LE(journal, after);
}

// A child forked after the parent's calls names itself, not the parent, in its lines and in its
// temporary file, and its save goes through.
TEST_F(Driver, ForkedChildNamesItsOwnProcess) {
  // The parent uses the driver before the fork, so whatever the library keeps from its first calls
  // is already there in the child.
  ASSERT_EQ(SKVSetScanningKey(7), SKV_OK);
  ASSERT_EQ(Save(RandomRecord(41)), SKV_OK);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    _exit(SKVSetScanningKey(8) == SKV_OK && Save(RandomRecord(42)) == SKV_OK ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The parent makes no driver call while the child runs, so the last line is that of the child's
  // save.
  EXPECT_NE(LastJournalLine().find(" pid " + std::to_string(child) + " SKVSaveConfigFileEx"),
            std::string::npos)
      << LastJournalLine();
  Record loaded{};
  EXPECT_EQ(Load(loaded), SKV_OK);
  EXPECT_EQ(loaded, RandomRecord(42));
  uint32_t key = 0;
  // The parent set 7 itself and has to read the child's 8 from the file.
  EXPECT_EQ(SKVGetScanningKey(&key), SKV_OK);
  EXPECT_EQ(key, 8u);
}

TEST_F(Driver, LogFileHoldsRecentJournalLinesAndTheState) {
  ASSERT_EQ(SKVSetScanningKey(42), SKV_OK);
  ASSERT_EQ(SKVOpen(0, 0), SKV_OK);
  // Written while the scanner is open, so that the log has that state to report; after the close
  // it would say something else.
  ASSERT_EQ(SKVSaveLogFile(), SKV_OK);
  ASSERT_EQ(SKVClose(), SKV_OK);
  std::string log;
  for (const auto& entry : std::filesystem::directory_iterator(home_)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("driver-log-", 0) == 0) {
      // The process id in the name keeps the logs of two processes apart when they write at the
      // same moment.
      EXPECT_NE(name.find("-" + std::to_string(getpid()) + ".txt"), std::string::npos) << name;
      log = ReadFile(entry.path().string());
    }
  }
  ASSERT_FALSE(log.empty()) << "no driver log written";
  EXPECT_NE(log.find("SKVSetScanningKey key=42 -> 0"), std::string::npos) << log;
  EXPECT_NE(log.find("scanning key: 42"), std::string::npos) << log;
  EXPECT_NE(log.find("scanner open in this process: yes"), std::string::npos) << log;
}

// The folder keeps the newest driver logs only, whatever stood there before.
TEST_F(Driver, DriverLogsBeyondTheNewestTwentyGo) {
  std::vector<std::string> old;
  for (int i = 0; i < 25; ++i) {
    char name[64];
    // The time in the name rises with i, so the order of the names is the order of age and old[0]
    // is the oldest.
    std::snprintf(name, sizeof name, "driver-log-20260101T0000%02dZ-1.txt", i);
    old.emplace_back(name);
    Write(name, "old log\n");
  }
  // Begins like a log without being one, so it must be neither removed nor counted among the
  // twenty.
  Write("driver-log-notes.md", "not a log\n");
  ASSERT_EQ(SKVSaveLogFile(), SKV_OK);
  std::vector<std::string> logs;
  for (const auto& entry : std::filesystem::directory_iterator(home_)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("driver-log-", 0) == 0) {
      logs.push_back(name);
    }
  }
  std::sort(logs.begin(), logs.end());
  // Twenty logs and the notes. Of the 25 old ones the indices 6 to 24 remain, which are 19, and
  // the new log makes 20.
  ASSERT_EQ(logs.size(), 21u);
  // The 19 newest old ones, the new one (its time is later), and the file that is not a log.
  EXPECT_EQ(std::vector<std::string>(logs.begin(), logs.begin() + 19),
            std::vector<std::string>(old.begin() + 6, old.end()));
  EXPECT_NE(logs[19].find("-" + std::to_string(getpid()) + ".txt"), std::string::npos);
  // A letter sorts after the digits of the times, which puts this name last.
  EXPECT_EQ(logs[20], "driver-log-notes.md");
}

// A save or apply of the bytes a file holds already leaves the file itself alone (the same
// file, not rewritten), with the same result and journal line as any other.
TEST_F(Driver, WritingTheBytesAFileHoldsLeavesItAlone) {
  struct Case {
    const char* file;
    std::function<int32_t(uint32_t)> write;
    const char* journal;
  };
  const Case cases[] = {
      {"settings.ini", [](uint32_t seed) { return Save(RandomRecord(seed)); },
       "SKVSaveConfigFileEx file=settings.ini enabledSymbologies="},
      {"running.ini", [](uint32_t seed) { return Apply(RandomRecord(seed)); },
       "SKVSetAllOptions enabledSymbologies="},
      {"running.ini", [](uint32_t key) { return SKVSetScanningKey(key); },
       "SKVSetScanningKey key="},
  };
  // What makes it the same file: its inode and its write time in nanoseconds. Replacing it by a
  // rename gives a new inode and rewriting it in place a new time, so either way of writing shows.
  const auto identity = [this](const char* file) {
    struct stat st {};
    EXPECT_EQ(stat(Home(file).c_str(), &st), 0);
    return std::pair(st.st_ino, st.st_mtim.tv_nsec + st.st_mtim.tv_sec * 1000000000LL);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " by " + c.journal);
    ASSERT_EQ(c.write(5), SKV_OK);
    const auto first = identity(c.file);
    const std::string text = Read(c.file);
    // The second write of the same bytes, which may not touch the file.
    ASSERT_EQ(c.write(5), SKV_OK);
    // The skipped write is still journalled; the journal records calls, not changes to files.
    EXPECT_NE(LastJournalLine().find(c.journal), std::string::npos) << LastJournalLine();
    EXPECT_EQ(identity(c.file), first);
    // Other bytes, as a counter-check: the file has to change now, or the comparison above would
    // prove nothing.
    ASSERT_EQ(c.write(6), SKV_OK);
    EXPECT_NE(identity(c.file), first);
    EXPECT_NE(Read(c.file), text);
    // Write-protected, it fails as before, the same bytes or not.
    std::filesystem::permissions(Home(c.file), std::filesystem::perms::owner_read);
    EXPECT_EQ(c.write(6), SKV_ERROR_FILE);
    // Gives write access back, since the next case may use the same file.
    std::filesystem::permissions(
        Home(c.file), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
}

// running.ini is read again whenever another process or a person changed it, even to the same
// size, and not otherwise.
TEST_F(Driver, RunningStateFollowsChangesMadeElsewhere) {
  ASSERT_EQ(SKVSetScanningKey(3), SKV_OK);
  uint32_t key = 0;
  // Read once after the set, so that this process knows the state before someone else changes it.
  ASSERT_EQ(SKVGetScanningKey(&key), SKV_OK);
  EXPECT_EQ(key, 3u);
  const pid_t child = fork();
  if (child == 0) {
    // The child writes the file behind the parent's back; the parent must not go on answering 3.
    _exit(SKVSetScanningKey(4) == SKV_OK ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(SKVGetScanningKey(&key), SKV_OK);
  EXPECT_EQ(key, 4u);
  // An edit in place that keeps the size, a moment later.
  std::string text = Read("running.ini");
  const size_t at = text.find("scanningKey = 4");
  ASSERT_NE(at, std::string::npos) << text;
  // "scanningKey = " is 14 characters long, so this is the digit behind it.
  text[at + 14] = '5';
  const auto before = std::filesystem::last_write_time(Home("running.ini"));
  {
    // Opened for reading and writing, the file is not truncated, so it keeps its inode and its
    // length. The block closes it before the write time is set below.
    std::fstream file(Home("running.ini"), std::ios::in | std::ios::out | std::ios::binary);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  // One second later than before, so the change shows in the write time however coarse its steps
  // are.
  std::filesystem::last_write_time(Home("running.ini"), before + std::chrono::seconds(1));
  ASSERT_EQ(SKVGetScanningKey(&key), SKV_OK);
  EXPECT_EQ(key, 5u);
  // Changing the mode rewrites the whole file. It has to start from the edited state, or it would
  // put the old key 4 back.
  ASSERT_EQ(SKVSetDecodeLearningMode(1), SKV_OK);
  EXPECT_NE(Read("running.ini").find("scanningKey = 5"), std::string::npos);
}

// A save of the record this process saved last writes it again once another process or a person
// changed the file, even in place to the same size, and leaves the file alone otherwise.
TEST_F(Driver, SettingsSaveFollowsChangesMadeElsewhere) {
  const Record mine = RandomRecord(51);
  ASSERT_EQ(Save(mine), SKV_OK);
  const std::string text = Read("settings.ini");
  const pid_t child = fork();
  if (child == 0) {
    _exit(Save(RandomRecord(52)) == SKV_OK ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(status, 0);
  // Makes sure that the child really left other bytes there; otherwise the next save would have
  // nothing to restore.
  ASSERT_NE(Read("settings.ini"), text);
  // To this process it is the record it saved last, so a check against its own memory alone would
  // wrongly skip the write.
  ASSERT_EQ(Save(mine), SKV_OK);
  EXPECT_EQ(Read("settings.ini"), text);
  // An edit in place that keeps the size, a moment later.
  std::string edited = text;
  const size_t at = edited.find("buzzer = ");
  ASSERT_NE(at, std::string::npos) << edited;
  // "buzzer = " has 9 characters, so this is the first digit of the value. Swapping it for 0 or 1
  // keeps the length of the file.
  edited[at + 9] = edited[at + 9] == '0' ? '1' : '0';
  const auto before = std::filesystem::last_write_time(Home("settings.ini"));
  {
    std::fstream file(Home("settings.ini"), std::ios::in | std::ios::out | std::ios::binary);
    file.write(edited.data(), static_cast<std::streamsize>(edited.size()));
  }
  std::filesystem::last_write_time(Home("settings.ini"), before + std::chrono::seconds(1));
  // Again a save of the remembered record, this time over a file that differs in a single byte and
  // has the same size.
  ASSERT_EQ(Save(mine), SKV_OK);
  EXPECT_EQ(Read("settings.ini"), text);
  Record loaded{};
  EXPECT_EQ(Load(loaded), SKV_OK);
  EXPECT_EQ(loaded, mine);
}

// A state file changed by someone else so that its size and write time stay as they were: in
// place, or replaced by another file, its write time put back at once. The driver must see the
// change at its next call all the same.
enum class Change { InPlace, Replaced };

// One way of changing a file unnoticed. The test runs `before`, applies `edit` to the text, puts
// the times back and runs `expect`; a null or a changed size is not allowed for.
struct UnmovedCase {
  const char* label;
  const char* file;
  Change change;
  std::function<void()> before;            // makes the driver know the file
  std::function<void(std::string&)> edit;  // keeps the size
  std::function<void()> expect;            // the call that must see the change
};

// Replaces the first `from` in `text` by `to`, of the same length.
std::function<void(std::string&)> Swap(std::string from, std::string to) {
  // The strings are captured by value, because the returned function is called long after the
  // arguments are gone.
  return [from, to](std::string& text) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, from.size(), to);
  };
}

void PrintTo(const UnmovedCase& c, std::ostream* os) { *os << c.label; }

class UnmovedStamps : public Driver, public ::testing::WithParamInterface<UnmovedCase> {};

uint32_t ScanningKey() {
  // Starts at 0, which none of the cases expects, so a failed read does not pass for the right
  // key.
  uint32_t key = 0;
  EXPECT_EQ(SKVGetScanningKey(&key), SKV_OK);
  return key;
}

std::u16string DriverVersion() {
  std::array<char16_t, SKV_SCANNER_INFO_SIZE / 2> info{};
  EXPECT_EQ(SKVGetScannerInfo(reinterpret_cast<SKVScannerInfo*>(info.data())), SKV_OK);
  return std::u16string(info.data());
}

TEST_P(UnmovedStamps, ChangeIsSeenAtTheNextCall) {
  const UnmovedCase& c = GetParam();
  c.before();
  const std::string path = Home(c.file);
  struct stat was {};
  // Taken after `before`, so these are the size and times the driver has met itself.
  ASSERT_EQ(lstat(path.c_str(), &was), 0);
  std::string text = Read(c.file);
  c.edit(text);
  // Guards the condition of the test: with another size the change would be easy to see.
  ASSERT_EQ(text.size(), static_cast<size_t>(was.st_size));
  if (c.change == Change::InPlace) {
    // Overwrites the bytes of the same file, so the inode stays as well as the size.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
  } else {
    test_support::WriteFile(path + ".new", text);
    // The mode a state file needs for its owner to read and write it, so the driver has no cause
    // to refuse the new file for its permissions.
    std::filesystem::permissions(
        path + ".new", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The rename puts another file, with another inode, under the old name in one step.
    std::filesystem::rename(path + ".new", path);
  }
  const timespec times[2] = {was.st_atim, was.st_mtim};
  // Puts the write time back to the nanosecond. The time of the last status change cannot be set
  // this way and moves on with this very call, so a driver that looks at it can still notice the
  // edit.
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  struct stat now {};
  ASSERT_EQ(lstat(path.c_str(), &now), 0);
  // Makes sure that size and write time really are as before; on a file system that rounds times
  // the test would otherwise check something else.
  ASSERT_EQ(now.st_size, was.st_size);
  ASSERT_EQ(now.st_mtim.tv_sec, was.st_mtim.tv_sec);
  ASSERT_EQ(now.st_mtim.tv_nsec, was.st_mtim.tv_nsec);
  c.expect();
}

// Shared by SaveMine and MineSavedAgain, so that the second save is of the very record this
// process saved last.
const Record kMine = RandomRecord(61);

void SaveMine() { ASSERT_EQ(Save(kMine), SKV_OK); }

void FlipBuzzer(std::string& text) {
  // The line end in front ties the match to a key at the start of a line. It adds one character,
  // so the value begins 10 after the match.
  const size_t at = text.find("\nbuzzer = ");
  ASSERT_NE(at, std::string::npos) << text;
  text[at + 10] = text[at + 10] == '0' ? '1' : '0';
}

void MineSavedAgain() {
  // Nothing has changed from this process's point of view, yet the flipped byte has to be
  // overwritten. The load then reads the file back to show that it was.
  ASSERT_EQ(Save(kMine), SKV_OK);
  Record loaded{};
  ASSERT_EQ(Load(loaded), SKV_OK);
  EXPECT_EQ(loaded, kMine);
}

void TerminalOfA1() {
  // A free function has no access to the fixture's paths, so it takes the folder from the variable
  // the driver itself uses.
  const std::string home = std::getenv("SKVREAD_HOME");
  std::filesystem::create_directories(home);
  test_support::WriteFile(home + "/terminal.ini", "[info]\ndriverVersion = A1\n");
  // The driver has to read the file once here, or there would be no earlier state for the change
  // to replace.
  ASSERT_EQ(DriverVersion(), u"A1");
}

// Each state file is changed in both ways. All edits keep the length, as from "scanningKey = 3" to
// "scanningKey = 5" or from A1 to B2.
INSTANTIATE_TEST_SUITE_P(
    Files, UnmovedStamps,
    ::testing::ValuesIn(std::vector<UnmovedCase>{
        {"RunningInPlace", "running.ini", Change::InPlace,
         [] {
           // Set and read back, so both ways in which the driver gets to know the file have been
           // used before the edit.
           ASSERT_EQ(SKVSetScanningKey(3), SKV_OK);
           ASSERT_EQ(ScanningKey(), 3u);
         },
         Swap("scanningKey = 3", "scanningKey = 5"), [] { EXPECT_EQ(ScanningKey(), 5u); }},
        {"RunningReplaced", "running.ini", Change::Replaced,
         [] {
           ASSERT_EQ(SKVSetScanningKey(3), SKV_OK);
           ASSERT_EQ(ScanningKey(), 3u);
         },
         Swap("scanningKey = 3", "scanningKey = 6"), [] { EXPECT_EQ(ScanningKey(), 6u); }},
        // A save of the record saved last must write it again.
        {"SettingsInPlace", "settings.ini", Change::InPlace, SaveMine, FlipBuzzer, MineSavedAgain},
        {"SettingsReplaced", "settings.ini", Change::Replaced, SaveMine, FlipBuzzer,
         MineSavedAgain},
        {"TerminalInPlace", "terminal.ini", Change::InPlace, TerminalOfA1, Swap("A1", "B2"),
         [] { EXPECT_EQ(DriverVersion(), u"B2"); }},
        {"TerminalReplaced", "terminal.ini", Change::Replaced, TerminalOfA1, Swap("A1", "C3"),
         [] { EXPECT_EQ(DriverVersion(), u"C3"); }},
    }),
    [](const auto& info) { return std::string(info.param.label); });

// The three variables the state folder can come from, and the folder expected under the test's
// root.
struct FolderCase {
  const char* label;
  const char* skvreadHome;  // relative to the test's root, or null for unset
  const char* stateHome;
  const char* home;
  const char* expected;
  bool relativeStateHome =
      false;  // XDG_STATE_HOME as it stands, from the root as the current folder
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.label; }

class StateFolders : public Driver, public ::testing::WithParamInterface<FolderCase> {
 protected:
  void Set(const char* name, const char* relative) {
    // Unset is not the same as empty: a null has to remove the variable so that the next one in
    // line decides.
    if (relative == nullptr) {
      unsetenv(name);
    } else {
      setenv(name, (root_ + "/" + relative).c_str(), 1);
    }
  }
  // What the cases set, the run's own values replace afterwards.
  test_support::ScopedEnv stateHomeEnv_{"XDG_STATE_HOME"};
  test_support::ScopedEnv userHomeEnv_{"HOME"};
};

TEST_P(StateFolders, FolderComesFromTheEnvironmentAtEveryCall) {
  const FolderCase& c = GetParam();
  Set("SKVREAD_HOME", c.skvreadHome);
  Set("XDG_STATE_HOME", c.stateHome);
  Set("HOME", c.home);
  // The current folder belongs to the whole process, so it is kept here and put back right after
  // the call.
  const std::filesystem::path before = std::filesystem::current_path();
  if (c.relativeStateHome) {
    // Replaces the absolute path set above by the bare "state". With the root as current folder, a
    // driver that accepted it would write to state/skvread there; the XDG standard wants relative
    // paths ignored.
    setenv("XDG_STATE_HOME", c.stateHome, 1);
    std::filesystem::current_path(root_);
  }
  const int32_t result = SKVSetScanningKey(3);
  // Comes before the assertion, which would leave the test at once and the other tests in the
  // wrong folder.
  std::filesystem::current_path(before);
  ASSERT_EQ(result, SKV_OK);
  const std::string folder = root_ + "/" + c.expected;
  EXPECT_TRUE(std::filesystem::exists(folder + "/running.ini")) << folder;
  struct stat st;
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  // The driver made the folder itself, together with any missing ones above it, and has to close
  // it to everyone but the owner.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// The order of precedence: SKVREAD_HOME is taken as it stands, XDG_STATE_HOME gets "skvread"
// appended, and HOME gets ".local/state/skvread". The first case sets all three, so the first has
// to win.
INSTANTIATE_TEST_SUITE_P(
    Cases, StateFolders,
    ::testing::Values(FolderCase{"DriverHome", "mine", "state", "user", "mine"},
                      FolderCase{"StateHome", nullptr, "state", "user", "state/skvread"},
                      FolderCase{"UserHome", nullptr, nullptr, "user", "user/.local/state/skvread"},
                      FolderCase{"RelativeStateHomeIgnored", nullptr, "state", "user",
                                 "user/.local/state/skvread", true}),
    [](const auto& info) { return std::string(info.param.label); });

// Runs the checks compiled as C on this test's state folder; 0 means that every operation gave the
// expected answer.
TEST_F(Driver, PlainCProgramSeesEveryOperation) { EXPECT_EQ(SkvreadCHeaderCheck(), 0); }

}  // namespace
}  // namespace skvread_test

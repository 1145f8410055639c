// Durable records in a private folder: written whole and private, read back with their writer,
// and anything else at their place taken for damage, never for a record.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/kernel/kernel.h"
#include "tests/platform/kernel/helper_process.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"

namespace {

using Found = kernel::RecordFolder::Found;
using kernel_test::Entries;
using kernel_test::TempFolder;

constexpr char kName[] = "scanning-key";

struct RecordFolderTest : ::testing::Test {
  // Spells out the path here too, so the tests can inspect or replace the file without asking
  // RecordFolder for it.
  std::string File() const { return dir.path() + "/" + kName + ".record"; }
  // Lets a test leave out the error text when only the outcome matters.
  Found Read(kernel::RecordFolder::Record* record, std::string* error = nullptr) const {
    std::string ignored;
    return records.Read(kName, record, error != nullptr ? error : &ignored);
  }

  // Must stay above records, which is initialised from its path; members are built in the order of
  // declaration.
  TempFolder dir;
  kernel::RecordFolder records{dir.path()};
};

TEST_F(RecordFolderTest, AWrittenRecordReadsBackWithThisProcessAsItsWriter) {
  std::string error;
  // The largest value that fits, 4294967295; the damage table below refuses one more.
  ASSERT_TRUE(records.Write(kName, 0xFFFFFFFF, &error)) << error;
  kernel::RecordFolder::Record record;
  ASSERT_EQ(Read(&record), Found::kRecord);
  EXPECT_EQ(record.value, 0xFFFFFFFFu);
  EXPECT_EQ(record.writer, getpid());
  // This process is about to act on it: a writer with its id cannot be another that runs.
  EXPECT_FALSE(record.writerRuns);
  EXPECT_EQ(records.Names(), std::vector<std::string>{kName});

  // Writing over an existing record must succeed and leave only the new value.
  ASSERT_TRUE(records.Write(kName, 7, &error)) << error;
  ASSERT_EQ(Read(&record), Found::kRecord);
  EXPECT_EQ(record.value, 7u);
  // Replaced in place: no temporary file stays behind.
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{std::string(kName) + ".record"});

  ASSERT_TRUE(records.Remove(kName, &error)) << error;
  EXPECT_EQ(Read(&record), Found::kNone);
  EXPECT_TRUE(Entries(dir.path()).empty());
  EXPECT_TRUE(records.Remove(kName, &error)) << "a record that is gone is removed already";
}

TEST_F(RecordFolderTest, TheFileIsTheUsersAloneWhateverTheUmask) {
  // Under 0277 a file created with 0600 would come out 0400, under 0777 with no bits at all. From
  // the second round on, the write also replaces the record of the round before.
  for (const mode_t mask : {0000, 0022, 0277, 0777}) {
    // The trace prints the mask in decimal: 0277 shows as 191.
    SCOPED_TRACE(mask);
    const mode_t old = umask(mask);
    std::string error;
    const bool written = records.Write(kName, 1, &error);
    // Put back before the ASSERT, which would otherwise leave the test with the mask still set.
    umask(old);
    ASSERT_TRUE(written) << error;
    struct stat st {};
    ASSERT_EQ(lstat(File().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
  }
}

// The writer of a record as another process sees it: one that has ended and one that still runs.
TEST_F(RecordFolderTest, TellsWhetherTheWriterStillRuns) {
  // The write has to happen in another process: for a record of its own, this process gets
  // writerRuns false even though it is running.
  test_support::WaitingChild writer([&] {
    std::string ignored;
    return records.Write(kName, 42, &ignored);
  });
  ASSERT_TRUE(writer.worked());
  kernel::RecordFolder::Record record;
  ASSERT_EQ(Read(&record), Found::kRecord);
  EXPECT_EQ(record.value, 42u);
  EXPECT_EQ(record.writer, writer.pid());
  EXPECT_TRUE(record.writerRuns);

  // The record outlives its writer: it still reads with the same writer id, and only writerRuns
  // changes.
  writer.End();
  ASSERT_EQ(Read(&record), Found::kRecord);
  EXPECT_EQ(record.writer, writer.pid());
  EXPECT_FALSE(record.writerRuns);
}

// Something to put at a record's place. The text in because must turn up in the error, so damage
// reported for another reason fails the row.
struct DamageCase {
  const char* label;
  std::function<void(const std::string& file)> make;
  const char* because;  // part of the reason
};

TEST_F(RecordFolderTest, AnythingButAWrittenRecordIsDamage) {
  // The content is captured by value, since the returned function runs long after this call has
  // ended.
  auto text = [](std::string content) {
    return [content](const std::string& file) { test_support::WriteFile(file, content); };
  };
  // The text rows vary "value = 7" and "writer = 5", each ended by a newline, and show that
  // blanks, order and the last newline all count. 4294967296 is 2 to the 32nd, one more than fits.
  // The NUL row gives its length, 10 + 11 characters and the NUL, because the string would
  // otherwise stop before it.
  const DamageCase cases[] = {
      {"empty", text(""), "is damaged"},
      {"no writer", text("value = 7\n"), "is damaged"},
      {"writer 0", text("value = 7\nwriter = 0\n"), "is damaged"},
      {"value beyond 32 bits", text("value = 4294967296\nwriter = 5\n"), "is damaged"},
      {"negative value", text("value = -1\nwriter = 5\n"), "is damaged"},
      {"leading zero", text("value = 07\nwriter = 5\n"), "is damaged"},
      {"hexadecimal", text("value = 0x7\nwriter = 5\n"), "is damaged"},
      {"no blanks", text("value=7\nwriter=5\n"), "is damaged"},
      {"lines swapped", text("writer = 5\nvalue = 7\n"), "is damaged"},
      {"cut short", text("value = 7\nwriter = 5"), "is damaged"},
      {"a line more", text("value = 7\nwriter = 5\nvalue = 8\n"), "is damaged"},
      {"carriage returns", text("value = 7\r\nwriter = 5\r\n"), "is damaged"},
      {"a NUL", text(std::string("value = 7\nwriter = 5\n\0", 22)), "is damaged"},
      {"too long", text("value = 7\nwriter = 5\n" + std::string(100, ';')), "larger than"},
      {"a symbolic link to a record",
       [](const std::string& file) {
         // The target holds a well-formed record, so the link alone is at fault. Its name ends in
         // ".real", which keeps it out of Names().
         test_support::WriteFile(file + ".real", "value = 7\nwriter = 5\n");
         ASSERT_EQ(symlink((file + ".real").c_str(), file.c_str()), 0);
       },
       "symbolic link"},
      {"a folder", [](const std::string& file) { ASSERT_EQ(mkdir(file.c_str(), 0700), 0); },
       "not a regular file"},
      // Read without waiting for a writer that never comes.
      {"a FIFO", [](const std::string& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); },
       "not a regular file"},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh folder for each row, so that what one row leaves behind cannot affect the next.
    TempFolder fresh;
    const kernel::RecordFolder folder(fresh.path());
    const std::string file = fresh.path() + "/" + kName + ".record";
    c.make(file);
    kernel::RecordFolder::Record record;
    std::string error;
    EXPECT_EQ(folder.Read(kName, &record, &error), Found::kDamaged);
    EXPECT_NE(error.find(file), std::string::npos) << error;
    EXPECT_NE(error.find(c.because), std::string::npos) << error;
    // Names() goes by the file name alone: a damaged record is still listed, even when a folder or
    // a FIFO stands there.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{kName});
  }
}

TEST_F(RecordFolderTest, AFolderOthersMayWriteHoldsNoRecord) {
  std::string error;
  // Written while the folder is still private, so that the later refusal is not for want of a
  // record.
  ASSERT_TRUE(records.Write(kName, 3, &error)) << error;
  ASSERT_EQ(chmod(dir.path().c_str(), 0773), 0);
  kernel::RecordFolder::Record record;
  EXPECT_EQ(Read(&record, &error), Found::kDamaged);
  EXPECT_NE(error.find("can be written by other users (mode 773)"), std::string::npos) << error;
  // Cleared so that the text found next comes from Write and is not left over from Read.
  error.clear();
  EXPECT_FALSE(records.Write(kName, 4, &error));
  EXPECT_NE(error.find("can be written by other users (mode 773)"), std::string::npos) << error;
  ASSERT_EQ(chmod(dir.path().c_str(), 0700), 0);
  // With the mode put back the old value 3 is there: the refused write of 4 changed nothing.
  ASSERT_EQ(Read(&record), Found::kRecord);
  EXPECT_EQ(record.value, 3u);
}

TEST_F(RecordFolderTest, AMissingFolderHoldsNoRecordAndTakesNone) {
  const kernel::RecordFolder missing(dir.path() + "/missing");
  std::string error;
  // Write does not create the folder, unlike ObjectFolder::Open; the last check makes sure of it.
  EXPECT_FALSE(missing.Write(kName, 3, &error));
  EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
  kernel::RecordFolder::Record record;
  // A missing folder counts as no record, not as damage, so a first run finds nothing wrong.
  EXPECT_EQ(missing.Read(kName, &record, &error), Found::kNone);
  EXPECT_TRUE(missing.Names().empty());
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/missing"));
}

TEST_F(RecordFolderTest, NamesThatCouldLeaveTheFolderAreRefused) {
  // Capitals, slashes and dots are refused, and so is the last name, 65 lower-case letters, for
  // its length.
  for (const std::string& name : {std::string(), std::string("Key"), std::string("a/b"),
                                  std::string(".."), std::string("a.b"), std::string(65, 'a')}) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(records.Write(name, 1, &error));
    EXPECT_NE(error.find("is not a record name"), std::string::npos) << error;
  }
  EXPECT_TRUE(Entries(dir.path()).empty());
  // Files that are not records by their names are not listed.
  test_support::WriteFile(dir.path() + "/Key.record", "value = 1\nwriter = 5\n");
  // Has ".record" inside the name but not at its end, and starts with a dot.
  test_support::WriteFile(dir.path() + "/.key.record.tmp-5-abcdef", "value = 1\n");
  test_support::WriteFile(dir.path() + "/key.ini", "value = 1\nwriter = 5\n");
  EXPECT_TRUE(records.Names().empty());
}

struct StateFolderCase {
  const char* label;
  const char* skvreadHome;  // relative to the test's root, or as it stands from "./"; null: unset
  const char* stateHome;
  const char* home;
  const char* expected;  // relative to the root; null: none
};

TEST(UserStateFolderTest, FollowsTheDriversRule) {
  // SKVREAD_HOME wins and is used as it stands, XDG_STATE_HOME gets "/skvread" added, and HOME
  // comes last with "/.local/state/skvread".
  const StateFolderCase cases[] = {
      {"driver's own", "mine", "state", "user", "mine"},
      {"trailing slashes dropped", "mine//", "state", "user", "mine"},
      {"state home", nullptr, "state", "user", "state/skvread"},
      {"relative state home ignored", nullptr, "./state", "user", "user/.local/state/skvread"},
      {"user's home", nullptr, nullptr, "user", "user/.local/state/skvread"},
      {"none", nullptr, nullptr, nullptr, nullptr},
  };
  TempFolder root;
  const test_support::ScopedEnv keep[] = {test_support::ScopedEnv("SKVREAD_HOME"),
                                          test_support::ScopedEnv("XDG_STATE_HOME"),
                                          test_support::ScopedEnv("HOME")};
  // Puts the root before a value unless it starts with "./": "state" becomes an absolute path
  // below root, "./state" stays relative. Null unsets the variable.
  auto set = [&](const char* name, const char* relative) {
    if (relative == nullptr) {
      unsetenv(name);
    } else {
      const std::string value(relative);
      setenv(name, (value.starts_with("./") ? value : root.path() + "/" + value).c_str(), 1);
    }
  };
  // Each row sets or unsets all three variables, so nothing carries over from the row before.
  for (const StateFolderCase& c : cases) {
    SCOPED_TRACE(c.label);
    set("SKVREAD_HOME", c.skvreadHome);
    set("XDG_STATE_HOME", c.stateHome);
    set("HOME", c.home);
    std::string error;
    const std::optional<std::string> folder = kernel::UserStateFolder(&error);
    // Made anew in each row, after the variables have changed. It can be built even when there is
    // no state folder; then Read finds nothing and Write fails.
    const kernel::RecordFolder records = kernel::RecordFolder::UserDefault();
    if (c.expected == nullptr) {
      EXPECT_FALSE(folder.has_value());
      EXPECT_NE(error.find("no state folder"), std::string::npos) << error;
      // Nothing to find, and a write says why.
      kernel::RecordFolder::Record record;
      EXPECT_EQ(records.Read(kName, &record, &error), Found::kNone);
      std::string why;
      EXPECT_FALSE(records.Write(kName, 1, &why));
      EXPECT_NE(why.find("no state folder"), std::string::npos) << why;
      // The checks below append expected to a string, which must not be done with null.
      continue;
    }
    EXPECT_EQ(folder, root.path() + "/" + c.expected);
    EXPECT_EQ(records.path(), root.path() + "/" + c.expected);
  }
}

}  // namespace

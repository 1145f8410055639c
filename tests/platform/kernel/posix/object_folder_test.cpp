/*
 * Checks which folders are opened, created or refused for kernel objects, and how the default
 * folder is chosen from the environment. The tests work below a TempFolder of their own, and most
 * go through a table whose rows prepare a state on disk or in the environment and name the
 * expected result or a part of the error text. The umask and the environment belong to the whole
 * process, so tests that change them put the old values back before the next test runs.
 */
#include "platform/kernel/posix/object_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/kernel/kernel.h"
#include "tests/platform/kernel/helper_process.h"

namespace {

using kernel_test::TempFolder;

// Uses lstat, so a symbolic link would report its own mode and not its target's. The mask keeps
// the set-id and sticky bits and drops the file type. If lstat fails, the expectation fails and
// the zeroed st gives 0.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// One way to make a folder unfit. The text in because is looked for in the error, so that a
// refusal for some other reason does not pass.
struct RefusedCase {
  const char* label;
  // Prepares the folder to open under a fresh private root; returns its path.
  std::function<std::string(const std::string& root)> prepare;
  const char* because;  // part of the message
};

TEST(ObjectFolderTest, RefusesFoldersOthersCouldReach) {
  const RefusedCase cases[] = {
      {"open to everyone",
       [](const std::string& root) {
         std::string path = root + "/objects";
         mkdir(path.c_str(), 0700);
         // mkdir takes the umask off its mode but chmod does not, so the bits under test are there
         // under any umask.
         chmod(path.c_str(), 0755);
         return path;
       },
       "open to other users"},
      {"group may enter",
       [](const std::string& root) {
         std::string path = root + "/objects";
         mkdir(path.c_str(), 0700);
         // 0710 lets the group pass through without listing or writing, and even that is too much.
         chmod(path.c_str(), 0710);
         return path;
       },
       "open to other users"},
      {"symbolic link to a private folder",
       [](const std::string& root) {
         std::string target = root + "/real";
         mkdir(target.c_str(), 0700);
         std::string path = root + "/objects";
         // The target is a private 0700 folder, so the link is the only reason to refuse.
         symlink(target.c_str(), path.c_str());
         return path;
       },
       "symbolic link"},
      {"symbolic link with a trailing slash",
       [](const std::string& root) {
         std::string target = root + "/real";
         mkdir(target.c_str(), 0700);
         std::string path = root + "/objects";
         symlink(target.c_str(), path.c_str());
         // With a slash at the end, lstat follows the link and sees the private target. The link
         // is noticed only if the slash is dropped before the check.
         return path + "/";
       },
       "symbolic link"},
      {"its owner may not write in it",
       [](const std::string& root) {
         std::string path = root + "/objects";
         mkdir(path.c_str(), 0700);
         // 0500 keeps others out but denies the owner writing. Root could write there anyway, so
         // the refusal has to come from the mode bits and not from a trial write.
         chmod(path.c_str(), 0500);
         return path;
       },
       "cannot be used by its owner (mode 500)"},
      {"a plain file",
       [](const std::string& root) {
         std::string path = root + "/objects";
         FILE* file = std::fopen(path.c_str(), "w");
         std::fclose(file);
         return path;
       },
       "not a folder"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder root;
    std::string path = c.prepare(root.path());
    std::string error;
    EXPECT_FALSE(kernel::ObjectFolder::Open(path, &error).has_value());
    EXPECT_NE(error.find(c.because), std::string::npos) << error;
    // The message must name the folder; this text is also the start of the path with the trailing
    // slash.
    EXPECT_NE(error.find(root.path() + "/objects"), std::string::npos) << error;
  }
}

TEST(ObjectFolderTest, RefusesAFolderOfAnotherUser) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs to hand a folder to another user";
  }
  TempFolder root;
  std::string path = root.path() + "/objects";
  ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
  // The mode is already 0700, so the foreign owner is the only reason left to refuse.
  ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  std::string error;
  EXPECT_FALSE(kernel::ObjectFolder::Open(path, &error).has_value());
  EXPECT_NE(error.find("another user"), std::string::npos) << error;
}

TEST(ObjectFolderTest, CreatesMissingFoldersPrivate) {
  TempFolder root;
  const std::string path = root.path() + "/made/here";
  std::string error;
  // Both "made" and "here" are missing and have to be created. The slash passed in must not show
  // up in path().
  std::optional<kernel::ObjectFolder> folder = kernel::ObjectFolder::Open(path + "/", &error);
  ASSERT_TRUE(folder.has_value()) << error;
  EXPECT_EQ(folder->path(), path);
  EXPECT_EQ(ModeOf(root.path() + "/made"), 0700u);
  EXPECT_EQ(ModeOf(path), 0700u);
  // Opening it again finds the same folder.
  EXPECT_TRUE(kernel::ObjectFolder::Open(path, &error).has_value()) << error;
}

// Under any umask the folders come out 0700 and the objects' files 0600, so that the next
// process opens them again.
TEST(ObjectFolderTest, FoldersAndObjectFilesGetTheirModesWhateverTheUmask) {
  // A plain mkdir with 0700 under umask 0277 gives 0500, and a file asked for with 0600 gives
  // 0400. Under 0777 both come out with no bits at all, so the modes have to be set apart from the
  // creation.
  for (const mode_t mask : {00, 0222, 0277, 0377, 0777}) {
    char label[16];
    std::snprintf(label, sizeof label, "umask %04o", static_cast<unsigned>(mask));
    SCOPED_TRACE(label);
    TempFolder root;
    const std::string path = root.path() + "/a/b";
    // Set only after the TempFolder exists, so that the mask does not touch the root itself.
    const mode_t previous = umask(mask);
    std::string error;
    std::optional<kernel::ObjectFolder> folder = kernel::ObjectFolder::Open(path, &error);
    std::unique_ptr<kernel::Mutex> mutex;
    std::unique_ptr<kernel::Event> event;
    std::unique_ptr<kernel::WindowRegistry> window;
    // A failed Open is not asserted here, because leaving the test now would skip the umask call
    // below.
    if (folder) {
      mutex = kernel::Mutex::Create(*folder, u"M", true);
      event = kernel::Event::Create(*folder, u"E");
      window = kernel::WindowRegistry::Register(*folder, u"W");
    }
    // Comes before the first ASSERT, which returns from the test on failure and would leave the
    // mask to later tests.
    umask(previous);
    ASSERT_TRUE(folder.has_value()) << error;
    EXPECT_NE(mutex, nullptr);
    EXPECT_NE(event, nullptr);
    EXPECT_NE(window, nullptr);
    EXPECT_EQ(ModeOf(root.path() + "/a"), 0700u);
    EXPECT_EQ(ModeOf(path), 0700u);
    for (const std::string& name : kernel_test::Entries(path)) {
      EXPECT_EQ(ModeOf(path + "/" + name) & 0777, 0600u) << name;
    }
    EXPECT_TRUE(kernel::ObjectFolder::Open(path, &error).has_value()) << error;
    EXPECT_TRUE(kernel::WindowRegistry::Exists(*folder, u"W"));
  }
}

// Sets a variable for its own lifetime, or unsets it when value is null, then restores the old
// value or its absence. The name is kept as a pointer and must outlive the object; the callers
// here pass literals.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied because setenv may invalidate what getenv returned.
    if (const char* old = std::getenv(name)) {
      old_ = old;
    }
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(ObjectFolderTest, DefaultFolderIsMadeInTheRuntimeFolder) {
  TempFolder runtime;
  ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.path().c_str());
  std::string error;
  // The "skv" folder does not exist yet, so OpenDefault has to create it as well as choose it.
  std::optional<kernel::ObjectFolder> folder = kernel::ObjectFolder::OpenDefault(&error);
  ASSERT_TRUE(folder.has_value()) << error;
  EXPECT_EQ(folder->path(), runtime.path() + "/skv");
  EXPECT_EQ(ModeOf(runtime.path() + "/skv"), 0700u);
}

// Which folder serves when none is named: the variable when it is absolute, else the user's
// runtime folder when it is theirs alone to write, else the temporary folder.
TEST(ObjectFolderTest, DefaultFolderWithoutAnAbsoluteRuntimeVariable) {
  enum class User { Folder, AnotherUsers, Link, File, None };
  struct Case {
    const char* label;
    const char* runtimeDir;  // "@" for an absolute folder of the test's
    User user;               // what stands at the user's runtime folder
    mode_t mode;             // of a folder there
    bool userFolderServes;   // else the temporary folder
  };
  const Case cases[] = {
      {"absolute variable first", "@", User::Folder, 0700, false},
      {"unset, own folder", nullptr, User::Folder, 0700, true},
      {"empty, own folder", "", User::Folder, 0700, true},
      {"relative is ignored", "run/user", User::Folder, 0700, true},
      {"own folder others may read", nullptr, User::Folder, 0755, true},
      {"group may write", nullptr, User::Folder, 0770, false},
      {"anyone may write", nullptr, User::Folder, 0777, false},
      {"another user's", nullptr, User::AnotherUsers, 0700, false},
      {"a symbolic link to an own folder", nullptr, User::Link, 0700, false},
      {"a plain file", nullptr, User::File, 0600, false},
      {"missing", nullptr, User::None, 0, false},
  };
  const std::string uid = std::to_string(geteuid());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder root;
    std::string user = root.path() + "/user";
    if (c.user == User::Folder || c.user == User::AnotherUsers) {
      ASSERT_EQ(mkdir(user.c_str(), 0700), 0);
      // Without this a umask of 022 would turn 0777 into 0755, and the folder meant to be refused
      // would be accepted.
      ASSERT_EQ(chmod(user.c_str(), c.mode), 0);
    } else if (c.user == User::Link) {
      ASSERT_EQ(mkdir((root.path() + "/real").c_str(), c.mode), 0);
      // A relative target is resolved from the link's own folder, so this leads to root's "real",
      // a folder that would serve if named directly.
      ASSERT_EQ(symlink("real", user.c_str()), 0);
    } else if (c.user == User::File) {
      std::fclose(std::fopen(user.c_str(), "w"));
    }
    if (c.user == User::AnotherUsers && chown(user.c_str(), 65534, 65534) != 0) {
      // Lack of rights is the only excuse for a failed chown; for root it is a broken setup.
      ASSERT_NE(geteuid(), 0u);
      user = "/";  // without the right to give a folder away: root's, to this user
    }
    const std::string runtime = root.path() + "/runtime";
    const bool absolute = c.runtimeDir != nullptr && std::string(c.runtimeDir) == "@";
    // The user's folder and the temporary folder are passed in, so the real ones play no part.
    // Neither "runtime" nor "tmp" is made by the test, and both are still expected as the choice.
    const std::string chosen = kernel::detail::DefaultObjectFolder(
        absolute ? runtime.c_str() : c.runtimeDir, user, root.path() + "/tmp");
    // Only the temporary folder, which users share, gets the user id in the name: "skv-1000" for
    // id 1000.
    const std::string expected = absolute             ? runtime + "/skv"
                                 : c.userFolderServes ? user + "/skv"
                                                      : root.path() + "/tmp/skv-" + uid;
    EXPECT_EQ(chosen, expected);
  }
}

// The temporary folder the last choice is made in: the first variable that is set, a folder or
// not, decides; what is no folder leaves /tmp.
TEST(ObjectFolderTest, TemporaryFolderFromTheEnvironment) {
  struct Case {
    const char* label;
    const char* tmpdir;  // "@" for a folder of the test's, "@file" for a file there
    const char* tmp;
    const char* expected;  // "@" for that folder
  };
  const Case cases[] = {
      {"none set", nullptr, nullptr, "/tmp"},
      {"TMPDIR", "@", nullptr, "@"},
      {"TMP when TMPDIR is unset", nullptr, "@", "@"},
      {"TMPDIR before TMP", "@", "/", "@"},
      {"TMPDIR empty", "", "@", "/tmp"},
      {"TMPDIR a file", "@file", "@", "/tmp"},
      {"TMPDIR missing", "/no/such/folder", "@", "/tmp"},
  };
  TempFolder root;
  const std::string file = root.path() + "/file";
  std::fclose(std::fopen(file.c_str(), "w"));
  // Null becomes an empty string here, so the ScopedEnv lines below test for null themselves to
  // keep unset apart from empty.
  auto value = [&](const char* v) -> std::string {
    return v == nullptr                ? ""
           : std::string(v) == "@"     ? root.path()
           : std::string(v) == "@file" ? file
                                       : v;
  };
  // The standard library's search for a temporary folder also looks at TEMP and TEMPDIR. Values
  // from the surrounding environment would otherwise decide the row where none is set.
  ScopedEnv temp("TEMP", nullptr);
  ScopedEnv tempdir("TEMPDIR", nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string tmpdirValue = value(c.tmpdir);
    const std::string tmpValue = value(c.tmp);
    ScopedEnv tmpdir("TMPDIR", c.tmpdir == nullptr ? nullptr : tmpdirValue.c_str());
    ScopedEnv tmp("TMP", c.tmp == nullptr ? nullptr : tmpValue.c_str());
    EXPECT_EQ(kernel::detail::TemporaryFolder(), value(c.expected));
  }
}

TEST(ObjectFolderTest, DefaultFolderLeftOpenByAnotherRunIsRefused) {
  TempFolder runtime;
  ASSERT_EQ(mkdir((runtime.path() + "/skv").c_str(), 0777), 0);
  ASSERT_EQ(chmod((runtime.path() + "/skv").c_str(), 0777), 0);
  ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.path().c_str());
  std::string error;
  // A folder already there with mode 0777 is refused, neither tightened to 0700 nor passed over
  // for another one.
  EXPECT_FALSE(kernel::ObjectFolder::OpenDefault(&error).has_value());
  EXPECT_NE(error.find("open to other users"), std::string::npos) << error;
}

TEST(MutexTest, NamesStayInsideTheFolder) {
  TempFolder temp;
  // One level below temp, so that a name climbing out by "../" leaves an entry beside "objects"
  // where the last check sees it.
  const std::string inner = temp.path() + "/objects";
  std::string error;
  std::optional<kernel::ObjectFolder> folder = kernel::ObjectFolder::Open(inner, &error);
  ASSERT_TRUE(folder.has_value()) << error;
  const std::u16string names[] = {u"../escape", u"..", u"/tmp/escape", u"a/../../b", u"\\..\\x"};
  for (const std::u16string& name : names) {
    // Such names are not refused: the mutex has to be created, but inside the folder.
    auto mutex = kernel::Mutex::Create(*folder, name, true);
    EXPECT_NE(mutex, nullptr);
  }
  EXPECT_EQ(kernel_test::Entries(temp.path()), std::vector<std::string>{"objects"});
}

}  // namespace

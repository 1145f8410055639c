/*
 * Proves that a library is loaded only from a folder and file that nobody else could have changed.
 * Each case copies a real library into a fresh private folder, loads it once to show that the
 * setup works, spoils one thing and expects the next load to fail with a message.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "gtest/gtest.h"
#include "platform/kernel/kernel.h"
#include "tests/platform/kernel/helper_process.h"

namespace {

// A folder or file that someone but root or this user could have changed is never loaded from.
TEST(LibraryTest, RefusesWhatOthersCouldHaveWritten) {
  namespace fs = std::filesystem;
  const std::string eeprom = kernel::PlatformLibraryFolder() + "/eeprom.dll";
  struct Case {
    const char* what;
    std::function<void(const std::string& folder)> spoil;
    bool needsRoot = false;
  };
  // Makes a spoiler that sets exactly these permission bits on the path it is given.
  const auto mode = [](fs::perms perms) {
    return [perms](const std::string& path) { fs::permissions(path, perms); };
  };
  const Case cases[] = {
      {"folder writable by the group", mode(fs::perms(0775))},
      {"folder writable by others", mode(fs::perms(0757))},
      {"file writable by the group",
       [&](const std::string& folder) { mode(fs::perms(0664))(folder + "/eeprom.dll"); }},
      {"file writable by others",
       [&](const std::string& folder) { mode(fs::perms(0646))(folder + "/eeprom.dll"); }},
      {"file a symbolic link",
       [&](const std::string& folder) {
         // The link leads to the very library that the copy was made from, so being a link is all
         // that is wrong with it.
         fs::remove(folder + "/eeprom.dll");
         fs::create_symlink(eeprom, folder + "/eeprom.dll");
       }},
      {"folder missing", [](const std::string& folder) { fs::remove_all(folder); }},
      {"folder a symbolic link",
       [](const std::string& folder) {
         // The folder behind the link is the good one under a new name; only the link differs.
         fs::rename(folder, folder + ".real");
         fs::create_directory_symlink(folder + ".real", folder);
       }},
      {"folder owned by another user",
       [](const std::string& folder) { ASSERT_EQ(chown(folder.c_str(), 4242, -1), 0); }, true},
  };
  for (const Case& c : cases) {
    if (c.needsRoot && geteuid() != 0) {
      continue;  // only root can give a folder away
    }
    kernel_test::TempFolder temp;
    const std::string folder = temp.path() + "/platform";
    fs::create_directory(folder);
    // create_directory obeys the umask: under 0002 the folder would come out 0775 and the first
    // load would already fail.
    fs::permissions(folder, fs::perms(0755));
    fs::copy_file(eeprom, folder + "/eeprom.dll");
    fs::permissions(folder + "/eeprom.dll", fs::perms(0644));
    ASSERT_NE(kernel::Library::Load(folder, u"eeprom.dll"), nullptr) << c.what;

    c.spoil(folder);
    std::string problem;
    EXPECT_EQ(kernel::Library::Load(folder, u"eeprom.dll", &problem), nullptr) << c.what;
    EXPECT_NE(problem, "") << c.what;
  }
}

}  // namespace

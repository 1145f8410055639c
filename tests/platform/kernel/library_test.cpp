/*
 * Checks which libraries kernel::Library::Load accepts and which functions Find gives out. Two
 * tests load a real library, call a function through a cast pointer and look up names that must
 * come back null. The last one passes folders and names that Load must answer with null.
 */
#include <cstdint>
#include <filesystem>
#include <string>

#include "gtest/gtest.h"
#include "platform/kernel/kernel.h"
#include "tests/platform/kernel/helper_process.h"

namespace {

using E2pReadFunction = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t);

TEST(LibraryTest, LoadsTheEepromLibraryFromThePlatformFolder) {
  const std::string folder = kernel::PlatformLibraryFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(std::filesystem::path(folder).is_absolute()) << folder;
  auto library = kernel::Library::Load(folder, u"eeprom.dll");
  ASSERT_NE(library, nullptr);
  auto read = reinterpret_cast<E2pReadFunction>(library->Find("E2pRead"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read(106, 0, 0, 8), 0);

  // The lookup is exact: "e2pread" differs from the name found above only in case.
  const char* missing[] = {"E2pWrite", "e2pread", ""};
  for (const char* name : missing) {
    EXPECT_EQ(library->Find(name), nullptr) << name;
  }
}

TEST(LibraryTest, FindsOnlyTheLibrarysOwnFunctions) {
  const std::string dependent = KERNEL_TEST_DEPENDENT;
  auto library = kernel::Library::Load(KERNEL_TEST_LIBRARIES,
                                       std::u16string(dependent.begin(), dependent.end()));
  ASSERT_NE(library, nullptr);
  auto own = reinterpret_cast<std::int32_t (*)()>(library->Find("OwnFunction"));
  ASSERT_NE(own, nullptr);
  // The 1 comes from a positive getpid, so the dependency works although Find does not show it.
  EXPECT_EQ(own(), 1);
  // It calls getpid from the C library it was linked with; that is not its function.
  for (const char* name : {"getpid", "malloc"}) {
    EXPECT_EQ(library->Find(name), nullptr) << name;
  }
}

TEST(LibraryTest, LoadsOnlyAPlainFileNameFromAnAbsoluteFolder) {
  const std::string folder = kernel::PlatformLibraryFolder();
  kernel_test::TempFolder empty;
  struct Case {
    std::string folder;
    std::u16string name;
  };
  // Eight rows vary the name, the last three the folder. Length 12 keeps the embedded NUL: ten
  // units of "eeprom.dll", the NUL and "x"; reading only up to the NUL would give a loadable name.
  const Case cases[] = {
      {folder, u"../x"},
      {folder, u"a/b"},
      {folder, u"."},
      {folder, u".."},
      {folder, u""},
      {folder, u"missing.dll"},
      {folder, u"eeprom.dll/"},
      {folder, std::u16string(u"eeprom.dll\0x", 12)},
      {empty.path(), u"eeprom.dll"},
      {"platform-lib", u"eeprom.dll"},
      {"", u"eeprom.dll"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kernel::Library::Load(c.folder, c.name), nullptr)
        << c.folder << " + " << std::string(c.name.begin(), c.name.end());
  }
}

}  // namespace

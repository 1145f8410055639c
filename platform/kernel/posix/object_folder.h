#pragma once
// Where the named objects live when nothing names the folder.

#include <string>

namespace kernel::detail {

// The system's temporary folder as the C++ library finds it: the first of TMPDIR, TMP, TEMP and
// TEMPDIR that is set, else /tmp; /tmp too when that one is no folder.
std::string TemporaryFolder();

// `runtimeDir` ($XDG_RUNTIME_DIR)/skv when it is an absolute path; else `userRuntime`/skv when
// that folder (/run/user/UID) is a real folder of this user that nobody else may write, so that
// a shell without the variable meets the desktop's objects; else skv-UID in `temp`.
std::string DefaultObjectFolder(const char* runtimeDir, const std::string& userRuntime,
                                const std::string& temp);

}  // namespace kernel::detail

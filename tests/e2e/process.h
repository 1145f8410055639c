#pragma once
// Starting the tool's binaries as real processes, with their standard streams as pipes.

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace e2e {

struct Child {
  pid_t pid = -1;
  int in = -1;   // write end of the child's standard input; -1 once closed
  int out = -1;  // read end of its standard output
  int err = -1;  // read end of its standard error
};

// Starts `argv` with the current environment plus `env` (a value overrides). With `sharedOut`
// >= 0 the child's standard output goes there instead of a new pipe (out stays -1).
Child Spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            int sharedOut = -1);

void Write(Child& child, const std::string& text);
void CloseInput(Child& child);

// One line from `fd` without its line feed; false at the end of the stream.
bool ReadLine(int fd, std::string& line);
// Everything up to the end of the stream.
std::string ReadAll(int fd);
// True when `fd` has data (or its end) to read right now.
bool HasData(int fd);

// Waits for the child and closes its pipes; the exit status, or -1 when it did not exit.
int Wait(Child& child);

// A 0700 folder of its own, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);
std::vector<std::string> Lines(const std::string& text);

}  // namespace e2e

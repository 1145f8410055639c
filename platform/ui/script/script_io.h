#pragma once
// Where the script front-end reads its lines and writes what it prints. Each write reaches the
// reader at once, whole.

#include <string_view>

namespace script {

class ScriptIo {
 public:
  virtual ~ScriptIo() = default;
  virtual int ReadByte() = 0;  // EOF at the end of input
  virtual void Write(std::string_view text) = 0;
  virtual void WriteError(std::string_view text) = 0;
};

}  // namespace script

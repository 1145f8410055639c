// The script front-end over C++ streams.
#include <istream>
#include <memory>
#include <ostream>
#include <string_view>

#include "platform/ui/script/script_front_end.h"
#include "platform/ui/script/script_io.h"

namespace script {

namespace {

class StreamIo final : public ScriptIo {
 public:
  StreamIo(std::istream& in, std::ostream& out, std::ostream& err)
      : in_(in), out_(out), err_(err) {}

  int ReadByte() override {
    // Going straight to the buffer returns each byte as it is, with no whitespace skipped; a
    // stream without a buffer counts as ended.
    std::streambuf* buffer = in_.rdbuf();
    const int c = buffer == nullptr ? EOF : buffer->sbumpc();
    if (c == EOF) {
      // sbumpc leaves the stream's state alone, so the end has to be recorded on the stream here.
      in_.setstate(std::ios::eofbit);
    }
    return c;
  }
  void Write(std::string_view text) override { Put(out_, text); }
  void WriteError(std::string_view text) override { Put(err_, text); }

 private:
  static void Put(std::ostream& stream, std::string_view text) {
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    stream.flush();
  }

  // References, not copies: the three streams must outlive the front-end that holds this object.
  std::istream& in_;
  std::ostream& out_;
  std::ostream& err_;
};

}  // namespace

ScriptFrontEnd::ScriptFrontEnd(std::istream& in, std::ostream& out, std::ostream& err)
    : io_(std::make_unique<StreamIo>(in, out, err)) {}

}  // namespace script

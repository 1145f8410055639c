#pragma once
// The bare file I/O a settings save and load cannot do without: the record's bytes as they lie in
// memory, written the way the driver writes its files (temporary file in the same folder, fsync,
// rename, fsync of the folder) and read back whole.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace bench {

// False when any step fails; the temporary file is removed then.
bool WriteRawAtomically(const std::string& path, std::span<const uint8_t> bytes);

// True only when the file holds exactly bytes.size() bytes.
bool ReadRaw(const std::string& path, std::span<uint8_t> bytes);

}  // namespace bench

#pragma once
// The least work that writes and reads the settings record in the driver's ini schema: one pass,
// no allocation beyond the output text, no checks beyond the numbers themselves. It is the yard
// stick for the driver's own formatter and strict parser.

#include <string>
#include <string_view>

#include "platform/skvread/layout.h"

namespace bench {

// Replaces out with the record's text, key for key and digit for digit as the driver writes it.
void FormatBareRecord(const skvread::RecordBytes& record, std::string& out);

// False on a line it cannot take apart or a number that does not fit; keys it does not know
// and keys left out are not noticed.
bool ParseBareRecord(std::string_view text, skvread::RecordBytes& record);

}  // namespace bench

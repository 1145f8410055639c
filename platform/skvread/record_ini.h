#pragma once
// The settings record in its ini schema: [options] with every field of the record, then
// [symbology.0] .. [symbology.31] with the six bytes of each entry. Every byte of the record has
// a key, so a record survives a save and a load byte for byte.

#include <string>
#include <vector>

#include "platform/skvread/ini.h"
#include "platform/skvread/layout.h"

namespace skvread {

std::string FormatRecord(const RecordBytes& record);

// Reads the record from the given sections, which must be exactly [options] and the 32
// symbology sections, each with all of its keys and nothing else.
bool ParseRecord(const IniFile& ini, const std::vector<const IniSection*>& sections,
                 RecordBytes* record, Problem* problem);

// The same on a whole file that holds nothing but the record.
bool ParseRecordText(std::string_view text, const std::string& file, RecordBytes* record,
                     Problem* problem);

// The entry number of a "symbology.N" section (N = 0..31), -1 for any other name.
int SymbologySectionEntry(std::string_view name);

// Whether a section name belongs to the record's schema.
bool IsRecordSection(std::string_view name);

}  // namespace skvread

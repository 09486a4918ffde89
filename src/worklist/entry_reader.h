#pragma once

#include <cstddef>
#include <string>

#include "worklist/worklist_entry.h"

class DcmDataset;

namespace worklist {

// Bounds on what the worklist's answer may hold: more entries, or a longer value, and the answer is
// refused as a whole rather than shown in part.
struct AnswerLimits {
    std::size_t max_entries = 1000;
    std::size_t max_value_bytes = 1024;  // the longest DICOM value asked for holds 64 characters
};

// Reads one response identifier into `entry`: the values decoded to UTF-8 by the data set's Specific
// Character Set (DCMTK's converter). False with `error` telling why when a value is longer than the limit,
// the character set is unknown or a value does not decode in it. Changes the data set (converted in place).
bool ReadEntry(DcmDataset& identifier, const AnswerLimits& limits, Entry& entry, std::string& error);

}  // namespace worklist

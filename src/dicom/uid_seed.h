#pragma once

#include <array>
#include <optional>
#include <string>

// The installation's secret behind its study and series UIDs. Those UIDs are derived from the patient's ID
// and the examination's date and start, so every capture of an examination lands in the same study and
// series, across restarts, without a table of UIDs to keep; the seed makes them this installation's own and
// does not let the ID be read back from a UID. It is made once, at random, and kept in the data folder.
namespace dicom {

// 128 bits, most significant byte first: a seed or a UUID.
using Bits128 = std::array<unsigned char, 16>;
using UidSeed = Bits128;

// "<data folder>dicom_uid_seed" (the data folder ends with '/'): 32 hexadecimal digits and a newline.
std::string UidSeedPath(const std::string& dataFolder);

struct UidSeedResult {
    std::optional<UidSeed> seed;
    std::string error;  // why there is no seed, naming the file; empty when there is one
};

// The seed kept in the data folder. When none is kept yet, a random one is made and written (under a
// temporary name, synced, renamed). A file that is there but unreadable or not a seed is reported and left
// as it is: a new seed would give the examinations of the same day new studies.
UidSeedResult LoadOrCreateUidSeed(const std::string& dataFolder);

// 128 random bits from the system's generator; false when it has none to give.
bool RandomBytes(Bits128& bytes);

}  // namespace dicom

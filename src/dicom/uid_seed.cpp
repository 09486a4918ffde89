/*
 * Keeps the seed as a small text file and makes it on first use. LoadOrCreateUidSeed reads the
 * file and either parses it, reports why it cannot be used, or, only when it is missing, draws
 * random bytes and writes them. SeedText and ParseSeed are exact inverses, so a seed written once
 * reads back the same after a restart.
 */
#include "dicom/uid_seed.h"

#include <openssl/rand.h>

#include "storage/file_io.h"

namespace dicom {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Upper-case digits give -1 as well: SeedText writes lower case only, and ParseSeed accepts
// nothing else.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string SeedText(const UidSeed& seed) {
    std::string text;
    for (unsigned char byte : seed) {
        text += kHexDigits[byte >> 4];
        text += kHexDigits[byte & 0x0F];
    }
    return text + "\n";
}

std::optional<UidSeed> ParseSeed(const std::string& text) {
    // 16 bytes make 32 digits, plus the newline. The exact size also keeps the indexes in the loop
    // below within the text.
    if (text.size() != 33 || text.back() != '\n') return std::nullopt;
    UidSeed seed{};
    for (std::size_t i = 0; i < seed.size(); ++i) {
        const int high = HexValue(text[2 * i]);
        const int low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // The high digit comes first: "a7" gives 10 * 16 + 7 = 167.
        seed[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return seed;
}

}  // namespace

std::string UidSeedPath(const std::string& dataFolder) {
    return dataFolder + "dicom_uid_seed";
}

bool RandomBytes(Bits128& bytes) {
    // RAND_bytes returns 1 on success only; its failure values include -1, which would count as
    // true if tested as a bool.
    return RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) == 1;
}

UidSeedResult LoadOrCreateUidSeed(const std::string& dataFolder) {
    const std::string path = UidSeedPath(dataFolder);
    std::string text;
    switch (storage::ReadExistingFile(path, text)) {
        case storage::ReadStatus::kRead:
            if (std::optional<UidSeed> seed = ParseSeed(text)) return {seed, {}};
            return {std::nullopt,
                    "The DICOM UID seed file " + path +
                        " is damaged (it must hold 32 hexadecimal digits and a newline). It was left as "
                        "it is: restore it from a backup, or remove it to start new studies for "
                        "examinations already sent."};
        case storage::ReadStatus::kUnreadable:
            return {std::nullopt, "The DICOM UID seed file " + path + " cannot be read."};
        case storage::ReadStatus::kMissing:
            break;
    }
    UidSeed seed{};
    if (!RandomBytes(seed)) return {std::nullopt, "No random DICOM UID seed could be made for " + path + "."};
    // The seed is handed out only after it is stored: UIDs derived from one that was not kept
    // could not be derived again after a restart.
    if (!storage::WriteFileAtomically(path, SeedText(seed)))
        return {std::nullopt, "The DICOM UID seed file " + path + " could not be written."};
    return {seed, {}};
}

}  // namespace dicom

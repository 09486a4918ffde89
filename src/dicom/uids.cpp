#include "dicom/uids.h"

#include <openssl/evp.h>

#include <algorithm>
#include <vector>

#include "dicom/dicom_dates.h"
#include "dicom/uid_root.h"

namespace dicom {
namespace {

// Version and variant bits of a UUID: `version` in the high nibble of byte 6, the variant 10 in byte 8.
void MarkUuid(Bits128& uuid, unsigned version) {
    uuid[6] = static_cast<unsigned char>((uuid[6] & 0x0F) | (version << 4));
    uuid[8] = static_cast<unsigned char>((uuid[8] & 0x3F) | 0x80);
}

}  // namespace

std::string DecimalOf128Bits(const Bits128& bits) {
    // Repeated division of the big-endian number by 10, one remainder digit at a time.
    std::vector<unsigned> number(bits.begin(), bits.end());
    std::string digits;
    for (;;) {
        unsigned remainder = 0;
        bool zero = true;
        for (unsigned& byte : number) {
            const unsigned value = remainder * 256 + byte;
            byte = value / 10;
            remainder = value % 10;
            zero = zero && byte == 0;
        }
        digits += static_cast<char>('0' + remainder);
        if (zero) break;
    }
    std::reverse(digits.begin(), digits.end());
    return digits;
}

std::string UidFromUuid(std::string_view root, const Bits128& uuid) {
    return std::string(root) + "." + DecimalOf128Bits(uuid);
}

std::optional<UidMaker> UidMaker::Make(std::string_view root, const UidSeed& seed, std::string& error) {
    error = UidRootProblem(root);
    if (!error.empty()) return std::nullopt;
    return UidMaker(std::string(root), seed);
}

std::string UidMaker::Derived(std::string_view kind, std::string_view patientId,
                              std::string_view when) const {
    // The seed, then the kind of UID, the patient and the date or moment, each name ended by a zero byte so
    // no two different lists of names run together into the same bytes.
    std::string message(reinterpret_cast<const char*>(seed_.data()), seed_.size());
    for (std::string_view part : {kind, patientId, when}) {
        message += part;
        message += '\0';
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_Digest(message.data(), message.size(), digest, &digestLength, EVP_sha256(), nullptr) != 1 ||
        digestLength < 16)
        return {};
    Bits128 uuid{};
    std::copy(digest, digest + 16, uuid.begin());
    MarkUuid(uuid, 8);
    return UidFromUuid(root_, uuid);
}

std::string UidMaker::StudyUid(std::string_view patientId,
                               const storage::CaptureTime& examinationStart) const {
    return Derived("study", patientId, DicomDate(examinationStart));
}

std::string UidMaker::SeriesUid(std::string_view patientId,
                                const storage::CaptureTime& examinationStart) const {
    return Derived("series", patientId, DicomDateTime(examinationStart));
}

std::string UidMaker::FreshInstanceUid() const {
    Bits128 uuid{};
    if (!RandomBytes(uuid)) return {};
    MarkUuid(uuid, 4);
    return UidFromUuid(root_, uuid);
}

}  // namespace dicom

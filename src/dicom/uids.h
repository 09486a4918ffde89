#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "dicom/uid_seed.h"
#include "storage/capture_clock.h"

// The UIDs of the program's objects. A study is a patient's examination day and a series an examination (one
// start), so their UIDs are derived from those alone (a name-based UUID: SHA-256 of the installation's
// seed and the names, with the version 8 and variant bits set) and come out the same for every capture of
// the day or the examination, whenever the program made them. Each object gets a fresh random UUID.
namespace dicom {

// "<root>.<the 128 bits of the UUID as a decimal number>".
std::string UidFromUuid(std::string_view root, const Bits128& uuid);

// The 128 bits, most significant byte first, as a decimal number without leading zeros.
std::string DecimalOf128Bits(const Bits128& bits);

class UidMaker {
public:
    // nullopt, with the reason in `error`, when the root cannot be one (see UidRootProblem).
    static std::optional<UidMaker> Make(std::string_view root, const UidSeed& seed, std::string& error);

    // One study per patient and examination day: the date of `examinationStart` counts, not its time.
    std::string StudyUid(std::string_view patientId, const storage::CaptureTime& examinationStart) const;
    // One series per examination: the patient and the moment it started.
    std::string SeriesUid(std::string_view patientId, const storage::CaptureTime& examinationStart) const;
    // A UID never given before; empty when the system has no random bytes to give.
    std::string FreshInstanceUid() const;

    const std::string& root() const { return root_; }

private:
    UidMaker(std::string root, const UidSeed& seed) : root_(std::move(root)), seed_(seed) {}
    std::string Derived(std::string_view kind, std::string_view patientId, std::string_view when) const;

    std::string root_;
    UidSeed seed_;
};

}  // namespace dicom

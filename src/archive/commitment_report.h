#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/commitment_request.h"

class DcmDataset;

namespace archive {

// The archive's answer to a commitment request: which objects it keeps, and which not and why.
struct CommitmentReport {
    struct Failure {
        ObjectReference object;
        std::uint16_t reason =
            0;  // the failure reason code (0x0110 processing failure, 0x0112 no such object…)
    };
    std::string transaction_uid;
    std::vector<ObjectReference> committed;
    std::vector<Failure> failed;
};

// The report in an N-EVENT-REPORT's event information; false when it names no transaction.
bool ReadCommitmentReport(DcmDataset& information, CommitmentReport& report);

// The meaning of a commitment failure reason, for the screen and the log.
std::string CommitmentFailureText(std::uint16_t reason);

}  // namespace archive

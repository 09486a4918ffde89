/*
 * Turns the event information of a storage commitment report into a CommitmentReport, and a
 * failure reason code into text. The transaction UID is required and is checked before either list
 * of objects is read. Both lists are optional, and their items go through the same helper that
 * extracts the pair of UIDs.
 */
#include "archive/commitment_report.h"

#include <cstdio>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcsequen.h>

namespace archive {
namespace {

// A UID the item lacks comes back as an empty string; the item is still reported, so a caller
// matching objects must expect empty UIDs.
ObjectReference ReferenceIn(DcmItem& item) {
    OFString sopClass;
    OFString sopInstance;
    item.findAndGetOFString(DCM_ReferencedSOPClassUID, sopClass);
    item.findAndGetOFString(DCM_ReferencedSOPInstanceUID, sopInstance);
    return {sopClass.c_str(), sopInstance.c_str()};
}

}  // namespace

// Entries are appended to the report's lists and nothing is cleared first, so pass a fresh report.
// On false the report is untouched.
bool ReadCommitmentReport(DcmDataset& information, CommitmentReport& report) {
    OFString transaction;
    if (information.findAndGetOFString(DCM_TransactionUID, transaction).bad() || transaction.empty())
        return false;
    report.transaction_uid = transaction.c_str();
    // The sequence pointer refers into the dataset, which keeps ownership: don't delete it.
    DcmSequenceOfItems* committed = nullptr;
    if (information.findAndGetSequence(DCM_ReferencedSOPSequence, committed).good() && committed != nullptr) {
        for (unsigned long i = 0; i < committed->card(); ++i)
            report.committed.push_back(ReferenceIn(*committed->getItem(i)));
    }
    DcmSequenceOfItems* failed = nullptr;
    if (information.findAndGetSequence(DCM_FailedSOPSequence, failed).good() && failed != nullptr) {
        for (unsigned long i = 0; i < failed->card(); ++i) {
            DcmItem& item = *failed->getItem(i);
            // Stays 0 when the item gives no reason, which CommitmentFailureText then words as
            // "0x0000 unknown reason".
            Uint16 reason = 0;
            item.findAndGetUint16(DCM_FailureReason, reason);
            report.failed.push_back({ReferenceIn(item), reason});
        }
    }
    return true;
}

// The code is always part of the text, so a reason missing from the switch can still be looked up.
// For example, 0x0112 ends the text with "0x0112 no such object instance".
std::string CommitmentFailureText(std::uint16_t reason) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(reason));
    const char* meaning = "unknown reason";
    switch (reason) {
        case 0x0110:
            meaning = "processing failure";
            break;
        case 0x0112:
            meaning = "no such object instance";
            break;
        case 0x0213:
            meaning = "resource limitation";
            break;
        case 0x0122:
            meaning = "referenced SOP class not supported";
            break;
        case 0x0119:
            meaning = "class-instance conflict";
            break;
        case 0x0131:
            meaning = "duplicate transaction UID";
            break;
    }
    return std::string("the archive did not commit to keeping it: ") + code + " " + meaning;
}

}  // namespace archive

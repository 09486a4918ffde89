/*
 * Loads a DICOM file, obtains an association and context from the session, sends the dataset as
 * one C-STORE and turns the outcome into a PeerResult. The file is read before the session is
 * asked, so an unreadable one costs no network traffic. Once a context is granted, the session is
 * told through Done whether the exchange broke, before the answer is judged; a refusal by status
 * leaves the association open for the next file.
 */
#include "archive/store.h"

#include <cstdio>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/dimse.h>
#include <dcmtk/dcmnet/diutil.h>

#include "archive/association.h"
#include "archive/network_stop.h"
#include "archive/network_timeouts.h"
#include "archive/session.h"

namespace archive {
namespace {

std::vector<std::string> TransferSyntaxesFor(E_TransferSyntax own) {
    const std::string ownUid = DcmXfer(own).getXferID();
    const std::vector<std::string> uncompressed = {UID_LittleEndianExplicitTransferSyntax,
                                                   UID_LittleEndianImplicitTransferSyntax,
                                                   UID_BigEndianExplicitTransferSyntax};
    // The file's own syntax stays first because the session names a refused context by the first
    // entry. Explicit little endian yields itself, then implicit little endian and explicit big
    // endian; an encapsulated file yields one entry.
    std::vector<std::string> syntaxes = {ownUid};
    if (DcmXfer(own).isEncapsulated()) return syntaxes;
    for (const std::string& uid : uncompressed) {
        if (uid != ownUid) syntaxes.push_back(uid);
    }
    return syntaxes;
}

std::string StatusAccount(Uint16 status, DcmDataset* detail) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(status));
    std::string account = std::string("the archive answered ") + code + " " + DU_cstoreStatusString(status);
    OFString comment;
    if (detail != nullptr && detail->findAndGetOFString(DCM_ErrorComment, comment).good() && !comment.empty())
        account += ": " + std::string(comment.c_str());
    return account;
}

}  // namespace

PeerResult Store(Session& session, const std::string& file, ObjectReference* sent) {
    DcmFileFormat format;
    OFCondition cond = format.loadFile(file.c_str());
    if (cond.bad()) return {Outcome::kNoFile, 0, "cannot read the DICOM file " + file + ": " + cond.text()};
    DcmDataset* dataset = format.getDataset();
    OFString sopClass;
    OFString sopInstance;
    if (dataset->findAndGetOFString(DCM_SOPClassUID, sopClass).bad() || sopClass.empty() ||
        dataset->findAndGetOFString(DCM_SOPInstanceUID, sopInstance).bad() || sopInstance.empty())
        return {Outcome::kNoFile, 0, "the DICOM file " + file + " names no SOP class or instance"};
    const E_TransferSyntax own = dataset->getOriginalXfer();
    // Filled before the network is touched, so the caller has the reference even when sending
    // fails; an unreadable file leaves it unchanged.
    if (sent != nullptr) *sent = {sopClass.c_str(), sopInstance.c_str()};

    PeerResult result;
    const std::optional<Session::Use> use = session.For({sopClass.c_str(), TransferSyntaxesFor(own)}, result);
    if (!use) {
        if (result.outcome == Outcome::kNotAccepted &&
            result.reason.find(sopClass.c_str()) == std::string::npos)
            result.reason += " (" + std::string(sopClass.c_str()) + " in " + DcmXfer(own).getXferName() + ")";
        return result;
    }

    T_DIMSE_C_StoreRQ request{};
    // The counter belongs to the association, so successive requests on it get different ids.
    request.MessageID = use->association->get()->nextMsgID++;
    OFStandard::strlcpy(request.AffectedSOPClassUID, sopClass.c_str(), sizeof request.AffectedSOPClassUID);
    OFStandard::strlcpy(request.AffectedSOPInstanceUID, sopInstance.c_str(),
                        sizeof request.AffectedSOPInstanceUID);
    request.DataSetType = DIMSE_DATASET_PRESENT;
    request.Priority = DIMSE_PRIORITY_MEDIUM;
    T_DIMSE_C_StoreRSP response{};
    DcmDataset* detail = nullptr;
    // The timeout takes effect only in non-blocking mode.
    cond = DIMSE_storeUser(use->association->get(), use->context, &request, nullptr, dataset, nullptr,
                           nullptr, DIMSE_NONBLOCKING, kDimseTimeoutSeconds, &response, &detail);
    const bool broken = cond.bad();
    // After a broken exchange this destroys the association, so use->association must not be
    // touched below.
    session.Done(broken);
    if (broken) {
        delete detail;
        return DimseFailure("the store", cond.text(), session.stopped());
    }
    const Uint16 status = response.DimseStatus;
    // Built before detail is freed, since the error comment is read from it.
    const std::string account = StatusAccount(status, detail);
    delete detail;
    // Success, or a warning (0x0001, 0xBxxx): the archive kept the object, perhaps coerced.
    if (status == STATUS_Success || status == 0x0001 || (status & 0xF000) == 0xB000) return {};
    // 0xB007 masks to 0xB000 and counts as stored above; 0xA700 masks to 0xA000 and is returned
    // here.
    return {Outcome::kStatus, status, account};
}

PeerResult Store(const ArchiveSettings& settings, const std::string& file, NetworkStop* stop,
                 ObjectReference* sent) {
    // No standing contexts, so only this file's is proposed; the destructor releases the
    // association on return.
    Session session(settings, stop);
    return Store(session, file, sent);
}

}  // namespace archive

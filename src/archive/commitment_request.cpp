/*
 * Sends one storage commitment request and waits for the archive's immediate reply, which only
 * says whether the request was taken. The dataset is built first, then the session supplies an
 * association and presentation context, and the N-ACTION message is sent and its response read.
 * Once the session has supplied an association, each way out calls session.Done once: true when
 * the exchange broke down, false when the association can serve another request. The overload
 * taking settings wraps the same exchange in a session of its own.
 */
#include "archive/commitment_request.h"

#include <cstdio>
#include <memory>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/dimse.h>
#include <dcmtk/dcmnet/diutil.h>

#include "archive/association.h"
#include "archive/network_stop.h"
#include "archive/network_timeouts.h"
#include "archive/session.h"

namespace archive {
namespace {

// The action type of a commitment request.
constexpr Uint16 kRequestStorageCommitment = 1;

}  // namespace

PeerResult RequestCommitment(Session& session, const std::string& transactionUid,
                             const std::vector<ObjectReference>& objects) {
    // Built before the session is asked for an association, so a failure here costs no network
    // traffic and needs no session.Done.
    DcmDataset request;
    request.putAndInsertString(DCM_TransactionUID, transactionUid.c_str());
    for (const ObjectReference& object : objects) {
        DcmItem* item = nullptr;
        // Item number -2 makes DCMTK append a new item on each pass; a fixed number would find the
        // same item again and overwrite its UIDs. The item belongs to the request dataset.
        if (request.findOrCreateSequenceItem(DCM_ReferencedSOPSequence, item, -2).bad() || item == nullptr)
            return {Outcome::kNoFile, 0, "cannot make the commitment request"};
        item->putAndInsertString(DCM_ReferencedSOPClassUID, object.sop_class_uid.c_str());
        item->putAndInsertString(DCM_ReferencedSOPInstanceUID, object.sop_instance_uid.c_str());
    }

    PeerResult result;
    // Either uncompressed little endian syntax will do, as the request carries only UIDs. When no
    // association or context can be had, the session has put the reason in result.
    const std::optional<Session::Use> use =
        session.For({UID_StorageCommitmentPushModelSOPClass,
                     {UID_LittleEndianExplicitTransferSyntax, UID_LittleEndianImplicitTransferSyntax}},
                    result);
    if (!use) return result;
    T_ASC_Association* const association = use->association->get();
    const T_ASC_PresentationContextID context = use->context;

    // Zeroed first, so the fields not set below don't go out with leftover values.
    T_DIMSE_Message message{};
    message.CommandField = DIMSE_N_ACTION_RQ;
    T_DIMSE_N_ActionRQ& action = message.msg.NActionRQ;
    // Taking the number from the association's own counter keeps message IDs distinct across the
    // requests of a session that reuses the association.
    action.MessageID = association->nextMsgID++;
    // The message holds UIDs in fixed character arrays; strlcpy bounds the copy and ends it with a
    // NUL.
    OFStandard::strlcpy(action.RequestedSOPClassUID, UID_StorageCommitmentPushModelSOPClass,
                        sizeof action.RequestedSOPClassUID);
    OFStandard::strlcpy(action.RequestedSOPInstanceUID, UID_StorageCommitmentPushModelSOPInstance,
                        sizeof action.RequestedSOPInstanceUID);
    action.ActionTypeID = kRequestStorageCommitment;
    // Announces that a dataset follows the command; it must agree with the dataset passed to the
    // send call below.
    action.DataSetType = DIMSE_DATASET_PRESENT;
    OFCondition cond =
        DIMSE_sendMessageUsingMemoryData(association, context, &message, nullptr, &request, nullptr, nullptr);
    if (cond.bad()) {
        session.Done(true);
        return DimseFailure("the commitment request", cond.text(), session.stopped());
    }
    T_DIMSE_Message response{};
    T_ASC_PresentationContextID responseContext = 0;
    DcmDataset* detail = nullptr;
    // Non-blocking mode with a timeout bounds the wait, so a silent archive ends in a failure and
    // not in a hang.
    cond = DIMSE_receiveCommand(association, DIMSE_NONBLOCKING, kDimseTimeoutSeconds, &responseContext,
                                &response, &detail);
    // Takes over the status detail DCMTK may have allocated before any check, so each return below
    // frees it.
    std::unique_ptr<DcmDataset> detailOwner(detail);
    if (cond.bad()) {
        session.Done(true);
        return DimseFailure("the commitment request", cond.text(), session.stopped());
    }
    // Must come before msg.NActionRSP is read: msg is a union, and only this command field tells
    // that the N-ACTION response is the member in use.
    if (response.CommandField != DIMSE_N_ACTION_RSP) {
        session.Done(true);
        return {Outcome::kBrokenOff, 0, "the archive answered the commitment request with another message"};
    }
    // Saved now, but judged only after any reply dataset has been read, so a refusal leaves no
    // unread data on the association.
    const Uint16 status = response.msg.NActionRSP.DimseStatus;
    if (response.msg.NActionRSP.DataSetType != DIMSE_DATASET_NULL) {
        // An action reply the request does not need; read it so the association stays in step.
        DcmDataset* reply = nullptr;
        cond = DIMSE_receiveDataSetInMemory(association, DIMSE_NONBLOCKING, kDimseTimeoutSeconds,
                                            &responseContext, &reply, nullptr, nullptr);
        delete reply;
        // Out of step, the association serves no further request.
        if (cond.bad()) {
            session.Done(true);
            return DimseFailure("the commitment request", cond.text(), session.stopped());
        }
    }
    // A failure status is still a complete answer, so the association is handed back as usable
    // before the status is looked at.
    session.Done(false);
    if (status != STATUS_Success) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(status));
        return {Outcome::kStatus, status,
                std::string("the archive answered the commitment request ") + code + " " +
                    DU_nactionStatusString(status)};
    }
    return {};
}

// The session lives only for this call, so a caller with several requests does better to share one
// through the other overload.
PeerResult RequestCommitment(const ArchiveSettings& settings, const std::string& transactionUid,
                             const std::vector<ObjectReference>& objects, NetworkStop* stop) {
    Session session(settings, stop);
    return RequestCommitment(session, transactionUid, objects);
}

}  // namespace archive

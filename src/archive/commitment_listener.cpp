/*
 * Listens on the program's own port for associations the archive opens, and hands each readable
 * commitment report to the handler. One thread runs it all: Run accepts associations one after
 * another, Serve checks the titles, negotiates and answers messages until the peer releases or
 * something fails, and Run then closes the connection. Stop sets a flag, breaks off the network
 * and joins the thread before the network is dropped, because the thread uses it to the end.
 */
#include "archive/commitment_listener.h"

#include <memory>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/cond.h>
#include <dcmtk/dcmnet/dimse.h>

#include "archive/network_timeouts.h"

namespace archive {
namespace {

// The event types of a commitment report: every object committed, or some not.
constexpr Uint16 kAllCommitted = 1;
constexpr Uint16 kSomeFailed = 2;

// The response repeats the request's message ID, UIDs and event type, by which the archive matches
// it to its report. Gives false when it could not be sent.
bool Answer(T_ASC_Association* association, T_ASC_PresentationContextID context,
            const T_DIMSE_N_EventReportRQ& request, Uint16 status) {
    T_DIMSE_Message message{};
    message.CommandField = DIMSE_N_EVENT_REPORT_RSP;
    T_DIMSE_N_EventReportRSP& response = message.msg.NEventReportRSP;
    response.MessageIDBeingRespondedTo = request.MessageID;
    OFStandard::strlcpy(response.AffectedSOPClassUID, request.AffectedSOPClassUID,
                        sizeof response.AffectedSOPClassUID);
    OFStandard::strlcpy(response.AffectedSOPInstanceUID, request.AffectedSOPInstanceUID,
                        sizeof response.AffectedSOPInstanceUID);
    response.EventTypeID = request.EventTypeID;
    response.DimseStatus = status;
    response.DataSetType = DIMSE_DATASET_NULL;
    // These fields are optional in the response, and DCMTK writes them only when their flags are
    // set.
    response.opts = O_NEVENTREPORT_AFFECTEDSOPCLASSUID | O_NEVENTREPORT_AFFECTEDSOPINSTANCEUID |
                    O_NEVENTREPORT_EVENTTYPEID;
    return DIMSE_sendMessageUsingMemoryData(association, context, &message, nullptr, nullptr, nullptr,
                                            nullptr)
        .good();
}

}  // namespace

CommitmentListener::CommitmentListener(ArchiveSettings settings, Handler handler)
    : m_settings(std::move(settings)), m_handler(std::move(handler)) {}

CommitmentListener::~CommitmentListener() {
    Stop();
}

bool CommitmentListener::Start(std::string& error) {
    const OFCondition cond =
        ASC_initializeNetwork(NET_ACCEPTOR, m_settings.own_port, kAssociationTimeoutSeconds, &m_network);
    if (cond.bad()) {
        error = "cannot listen for the archive's commitment reports on port " +
                std::to_string(m_settings.own_port) + ": " + cond.text();
        // Left null so that Stop, which the destructor calls as well, does not drop a network that
        // was never opened.
        m_network = nullptr;
        return false;
    }
    ASC_setTransportLayer(m_network, m_networkStop.NewLayer(), 1);
    // The thread starts last, since Run uses m_network and its transport layer from the first
    // moment.
    m_thread = std::thread([this] { Run(); });
    return true;
}

// The order matters: the flag ends the loops, the network stop cuts short a wait in progress, and
// only after the join may the network go. Without a successful Start there is neither a thread to
// join nor a network to drop.
void CommitmentListener::Stop() {
    m_stopping = true;
    m_networkStop.Stop();
    if (m_thread.joinable()) m_thread.join();
    if (m_network != nullptr) ASC_dropNetwork(&m_network);
}

void CommitmentListener::Run() {
    while (!m_stopping) {
        // Short waits, so that a stop is seen within a second.
        if (!ASC_associationWaiting(m_network, 1)) continue;
        T_ASC_Association* association = nullptr;
        const OFCondition cond =
            ASC_receiveAssociation(m_network, &association, ASC_DEFAULTMAXPDU, nullptr, nullptr, OFFalse,
                                   DUL_NOBLOCK, kAssociationTimeoutSeconds);
        // A failed receive can still leave an association behind, so the cleanup below stands
        // outside this condition.
        if (cond.good()) Serve(association);
        if (association != nullptr) {
            ASC_dropSCPAssociation(association);
            ASC_destroyAssociation(&association);
        }
    }
}

// Returns with the association rejected, released, aborted or simply left; closing and freeing it
// is up to Run in each case.
void CommitmentListener::Serve(T_ASC_Association* association) {
    char calling[64] = {};
    char called[64] = {};
    ASC_getAPTitles(association->params, calling, sizeof calling, called, sizeof called, nullptr, 0);
    // Both titles have to match exactly. When both are wrong, the reason given is the called
    // title.
    if (m_settings.archive_ae_title != calling || m_settings.own_ae_title != called) {
        T_ASC_RejectParameters rejection{ASC_RESULT_REJECTEDPERMANENT, ASC_SOURCE_SERVICEUSER,
                                         m_settings.own_ae_title != called
                                             ? ASC_REASON_SU_CALLEDAETITLENOTRECOGNIZED
                                             : ASC_REASON_SU_CALLINGAETITLENOTRECOGNIZED};
        ASC_rejectAssociation(association, &rejection);
        return;
    }
    const char* abstractSyntaxes[] = {UID_StorageCommitmentPushModelSOPClass, UID_VerificationSOPClass};
    // The order is the order of preference: explicit little endian is taken when the archive
    // offers it. The counts 2 and 3 in the call below have to follow the lengths of these arrays.
    const char* transferSyntaxes[] = {UID_LittleEndianExplicitTransferSyntax,
                                      UID_BigEndianExplicitTransferSyntax,
                                      UID_LittleEndianImplicitTransferSyntax};
    // The archive reports as the commitment's provider on an association it opens: it may propose that role.
    ASC_acceptContextsWithPreferredTransferSyntaxes(association->params, abstractSyntaxes, 2,
                                                    transferSyntaxes, 3, ASC_SC_ROLE_SCUSCP);
    if (ASC_acknowledgeAssociation(association).bad()) return;

    while (!m_stopping) {
        T_DIMSE_Message message{};
        T_ASC_PresentationContextID context = 0;
        OFCondition cond = DIMSE_receiveCommand(association, DIMSE_NONBLOCKING, kDimseTimeoutSeconds,
                                                &context, &message, nullptr);
        // A release is the normal end, and the peer waits for this acknowledgement.
        if (cond == DUL_PEERREQUESTEDRELEASE) {
            ASC_acknowledgeRelease(association);
            return;
        }
        // Covers silence beyond the timeout as well as an abort or a lost connection, so an idle
        // archive cannot hold the only thread for good.
        if (cond.bad()) {
            ASC_abortAssociation(association);
            return;
        }
        if (message.CommandField == DIMSE_C_ECHO_RQ) {
            // The result is not looked at, because a broken connection shows at the next receive.
            DIMSE_sendEchoResponse(association, context, &message.msg.CEchoRQ, STATUS_Success, nullptr);
            continue;
        }
        if (message.CommandField != DIMSE_N_EVENT_REPORT_RQ) {
            ASC_abortAssociation(association);
            return;
        }
        const T_DIMSE_N_EventReportRQ request = message.msg.NEventReportRQ;
        DcmDataset* received = nullptr;
        // An announced data set has to be read before the answer goes out, or its bytes would be
        // taken for the next command.
        if (request.DataSetType != DIMSE_DATASET_NULL) {
            cond = DIMSE_receiveDataSetInMemory(association, DIMSE_NONBLOCKING, kDimseTimeoutSeconds,
                                                &context, &received, nullptr, nullptr);
            if (cond.bad()) {
                // The unique_ptr takes ownership only further down, so whatever arrived before the
                // failure is freed here.
                delete received;
                ASC_abortAssociation(association);
                return;
            }
        }
        const std::unique_ptr<DcmDataset> information(received);
        CommitmentReport report;
        // The order guards the dereference: ReadCommitmentReport is reached only with a known
        // event type and a data set present.
        const bool readable = (request.EventTypeID == kAllCommitted || request.EventTypeID == kSomeFailed) &&
                              information && ReadCommitmentReport(*information, report);
        // The handler runs on this thread and before the answer, so the archive hears of success
        // only once the handler has returned. A slow handler delays the answer, and one that
        // called Stop would have the thread join itself.
        if (readable) m_handler(report);
        // 0x0110: processing failure, for a report that cannot be read (the archive may send it again).
        if (!Answer(association, context, request, readable ? STATUS_Success : 0x0110)) {
            ASC_abortAssociation(association);
            return;
        }
    }
}

}  // namespace archive

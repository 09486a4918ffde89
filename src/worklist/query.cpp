/*
 * Asks a DICOM worklist for the procedures scheduled on one day and returns them sorted.
 * QueryWorklist opens an association and sends the keys from MatchingKeys through DIMSE_findUser,
 * which calls OnResponse for the pending responses. The callback shares a Collector with the code
 * after the call: once its refusal text is set, later responses are ignored and none of the
 * entries are handed out. The entries reach the result only after the exchange, the refusal and
 * the final status have been checked, in that order.
 */
#include "worklist/query.h"

#include <algorithm>
#include <ctime>
#include <tuple>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/dimse.h>
#include <dcmtk/dcmnet/diutil.h>

#include "archive/association.h"
#include "archive/network_stop.h"
#include "archive/network_timeouts.h"

namespace worklist {
namespace {

using archive::Outcome;
using archive::PeerResult;

// The request: the matching keys (station, date, modality) in the scheduled procedure step, every other
// attribute asked for empty so that the worklist returns it.
DcmDataset MatchingKeys(const WorklistSettings& settings, const std::string& date) {
    DcmDataset keys;
    // Asked in UTF-8: a worklist that converts its answers to the query's character set (Orthanc does)
    // then keeps every script; one that does not names its own, which is decoded as it comes.
    keys.putAndInsertString(DCM_SpecificCharacterSet, "ISO_IR 192");
    keys.putAndInsertString(DCM_PatientName, "");
    keys.putAndInsertString(DCM_PatientID, "");
    keys.putAndInsertString(DCM_PatientBirthDate, "");
    keys.putAndInsertString(DCM_PatientSex, "");
    keys.putAndInsertString(DCM_AccessionNumber, "");
    keys.putAndInsertString(DCM_RequestedProcedureDescription, "");
    keys.putAndInsertString(DCM_RequestedProcedureID, "");
    keys.putAndInsertString(DCM_StudyInstanceUID, "");
    DcmItem* step = nullptr;
    if (keys.findOrCreateSequenceItem(DCM_ScheduledProcedureStepSequence, step, 0).good() &&
        step != nullptr) {
        // An empty key matches everything in DICOM, so `any_station` and `any_modality` widen the
        // query by sending no value. The date is sent as given.
        step->putAndInsertString(DCM_ScheduledStationAETitle,
                                 settings.any_station ? "" : settings.own_ae_title.c_str());
        step->putAndInsertString(DCM_ScheduledProcedureStepStartDate, date.c_str());
        step->putAndInsertString(DCM_ScheduledProcedureStepStartTime, "");
        step->putAndInsertString(DCM_Modality, settings.any_modality ? "" : "ES");
        step->putAndInsertString(DCM_ScheduledProcedureStepDescription, "");
        step->putAndInsertString(DCM_ScheduledProcedureStepID, "");
    }
    return keys;
}

// Collects the pending responses; past the first refused one, the rest of the answer is cancelled and
// ignored.
struct Collector {
    // Borrowed, like the association: QueryWorklist holds both until DIMSE_findUser has returned.
    const AnswerLimits* limits = nullptr;
    T_ASC_Association* association = nullptr;
    T_ASC_PresentationContextID context = 0;
    std::vector<Entry> entries;
    // Empty as long as the answer is acceptable; the first reason stored here stops the
    // collecting.
    std::string refusal;
};

void OnResponse(void* data, T_DIMSE_C_FindRQ* request, int /*responseCount*/, T_DIMSE_C_FindRSP* /*rsp*/,
                DcmDataset* identifier) {
    auto& collector = *static_cast<Collector*>(data);
    // Responses already on their way can still arrive after the cancel. Returning here drops them,
    // keeps the first reason and sends the cancel request only once.
    if (!collector.refusal.empty()) return;
    // Checked before the entry is read: with a limit of 1000, exactly 1000 entries pass and the
    // next one refuses the answer.
    if (collector.entries.size() >= collector.limits->max_entries) {
        collector.refusal =
            "the worklist answered more than " + std::to_string(collector.limits->max_entries) + " entries";
    } else if (identifier == nullptr) {
        collector.refusal = "the worklist sent an entry without data";
    } else {
        Entry entry;
        // ReadEntry writes its error straight into the refusal, so an unreadable entry leads to
        // the cancel below without further handling.
        if (ReadEntry(*identifier, *collector.limits, entry, collector.refusal))
            collector.entries.push_back(std::move(entry));
    }
    if (!collector.refusal.empty())
        DIMSE_sendCancelRequest(collector.association, collector.context, request->MessageID);
}

std::string Peer(const WorklistSettings& settings) {
    return settings.worklist_ae_title + " at " + settings.host + ":" + std::to_string(settings.port);
}

}  // namespace

QueryResult QueryWorklist(const WorklistSettings& settings, const std::string& date,
                          archive::NetworkStop* stop, const AnswerLimits& limits) {
    QueryResult query;
    archive::ArchiveSettings peer;
    peer.archive_ae_title = settings.worklist_ae_title;
    peer.host = settings.host;
    peer.port = settings.port;
    peer.own_ae_title = settings.own_ae_title;
    const auto association = archive::Association::Open(
        peer,
        {{UID_FINDModalityWorklistInformationModel,
          {UID_LittleEndianExplicitTransferSyntax, UID_LittleEndianImplicitTransferSyntax}}},
        stop, query.result);
    if (!association) {
        // The association's account speaks of the archive; here it is the worklist.
        std::string& reason = query.result.reason;
        // 11 is the length of "the archive". The search resumes at the replaced place, and since
        // "the worklist" does not contain the text sought, the loop comes to an end.
        for (std::size_t at = reason.find("the archive"); at != std::string::npos;
             at = reason.find("the archive", at))
            reason.replace(at, 11, "the worklist");
        return query;
    }

    Collector collector;
    collector.limits = &limits;
    collector.association = association->get();
    // Kept in the collector because a cancel request has to go out on the same presentation
    // context as the query.
    collector.context = association->AcceptedContext(UID_FINDModalityWorklistInformationModel);
    T_DIMSE_C_FindRQ request{};
    // Taken from the association's counter; OnResponse reads it back from the request to name the
    // query it cancels.
    request.MessageID = association->get()->nextMsgID++;
    OFStandard::strlcpy(request.AffectedSOPClassUID, UID_FINDModalityWorklistInformationModel,
                        sizeof request.AffectedSOPClassUID);
    request.DataSetType = DIMSE_DATASET_PRESENT;
    request.Priority = DIMSE_PRIORITY_MEDIUM;
    DcmDataset keys = MatchingKeys(settings, date);
    int responses = 0;
    T_DIMSE_C_FindRSP response{};
    DcmDataset* detail = nullptr;
    // The timeout counts only in non-blocking mode; with DIMSE_BLOCKING a silent worklist would
    // hold the call up without limit.
    const OFCondition cond =
        DIMSE_findUser(association->get(), collector.context, &request, &keys, responses, OnResponse,
                       &collector, DIMSE_NONBLOCKING, archive::kDimseTimeoutSeconds, &response, &detail);
    // Status details, if the worklist sent any, are allocated by DIMSE_findUser and belong to the
    // caller; deleting null does nothing.
    delete detail;
    // Comes before any look at `response`, which need not hold a final status when the exchange
    // itself failed.
    if (cond.bad()) {
        association->MarkBroken();
        query.result =
            archive::DimseFailure("the worklist query", cond.text(), stop != nullptr && stop->stopped());
        // The refusal goes in front, so the first cause is not lost when the exchange breaks after
        // the cancel.
        if (!collector.refusal.empty()) query.result.reason = collector.refusal + "; " + query.result.reason;
        return query;
    }
    // Comes before the status check: a worklist may have finished with success before the cancel
    // reached it, and the incomplete list must not pass as a full one.
    if (!collector.refusal.empty()) {
        query.result = {Outcome::kStatus, response.DimseStatus,
                        collector.refusal + ": the answer is refused"};
        return query;
    }
    if (response.DimseStatus != STATUS_Success) {
        query.result = {
            Outcome::kStatus, response.DimseStatus,
            "the worklist " + Peer(settings) + " answered " + DU_cfindStatusString(response.DimseStatus)};
        return query;
    }
    query.entries = std::move(collector.entries);
    // Dates as YYYYMMDD and times as HHMMSS sort correctly as text, and an entry without a date
    // comes first. The stable sort keeps the worklist's own order for entries equal in all three
    // values.
    std::stable_sort(query.entries.begin(), query.entries.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.scheduled_date, a.scheduled_time, a.patient_id) <
               std::tie(b.scheduled_date, b.scheduled_time, b.patient_id);
    });
    return query;
}

// The day by the machine's local time zone, for instance "20240131"; around midnight it can differ
// from the UTC day.
std::string TodayDicomDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

}  // namespace worklist

#pragma once

#include <string>
#include <vector>

#include "archive/peer_result.h"
#include "worklist/entry_reader.h"
#include "worklist/worklist_entry.h"
#include "worklist/worklist_settings.h"

namespace archive {
class NetworkStop;
}

namespace worklist {

// What the worklist answered: the entries, sorted by scheduled date and time, then patient ID; or why there
// are none. `result.reason` is the plain account shown in the list ("worklist not reachable: ...").
struct QueryResult {
    archive::PeerResult result;
    std::vector<Entry> entries;
    bool ok() const { return result.ok(); }
};

// Asks the worklist (Modality Worklist C-FIND, 1.2.840.10008.5.1.4.31) for the steps scheduled on `date`
// (YYYYMMDD) at this program's station (settings.own_ae_title) with modality ES, each widened to any by the
// settings. Bounded by the archive's network timeouts (archive/network_timeouts.h); `stop` breaks it off.
// An answer beyond `limits`, or one that cannot be decoded, is refused as a whole with the reason.
QueryResult QueryWorklist(const WorklistSettings& settings, const std::string& date,
                          archive::NetworkStop* stop = nullptr, const AnswerLimits& limits = {});

// Today's local date as YYYYMMDD.
std::string TodayDicomDate();

}  // namespace worklist

/*
 * Opens an association that offers only the verification class, sends one C-ECHO and turns the
 * outcome into a PeerResult. Failure to associate, a broken exchange and a failure status from the
 * archive are reported separately.
 */
#include "archive/echo.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/dimse.h>
#include <dcmtk/dcmnet/diutil.h>

#include "archive/association.h"
#include "archive/network_stop.h"
#include "archive/network_timeouts.h"

namespace archive {

PeerResult Echo(const ArchiveSettings& settings, NetworkStop* stop) {
    PeerResult result;
    const auto association = Association::Open(
        settings,
        {{UID_VerificationSOPClass,
          {UID_LittleEndianExplicitTransferSyntax, UID_LittleEndianImplicitTransferSyntax}}},
        stop, result);
    // Open has already put the reason in result.
    if (!association) return result;
    DIC_US status = 0;
    DcmDataset* detail = nullptr;
    const OFCondition cond = DIMSE_echoUser(association->get(), association->get()->nextMsgID++,
                                            DIMSE_NONBLOCKING, kDimseTimeoutSeconds, &status, &detail);
    // Freed before the checks, so both the failure and the success path are covered; deleting null
    // is harmless.
    delete detail;
    if (cond.bad()) {
        // Marked before the return destroys the association. The stop is optional, hence the null
        // check below.
        association->MarkBroken();
        return DimseFailure("the echo", cond.text(), stop != nullptr && stop->stopped());
    }
    if (status != STATUS_Success)
        return {Outcome::kStatus, status, std::string("echo answered ") + DU_cechoStatusString(status)};
    return {};
}

}  // namespace archive

/*
 * Opens a DICOM association as the requesting side, answers which of the proposed contexts the
 * archive accepted, and turns failures into a PeerResult. Open owns the DCMTK structures by hand
 * until the Association object exists; from then on its destructor releases or aborts the
 * association and frees them. Context ids are not stored but follow from the position in the list
 * of proposals, so Open and AcceptedContext have to number them alike. A requested stop is looked
 * at before any other cause, because it shows up as an ordinary network error.
 */
#include "archive/association.h"

#include <algorithm>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/cond.h>
#include <dcmtk/dcmnet/dul.h>

#include "archive/network_stop.h"
#include "archive/network_timeouts.h"

namespace archive {
namespace {

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// DCMTK reports a failed connection or lookup as a condition whose text carries the system's account of it.
PeerResult ConnectFailure(const std::string& text, const ArchiveSettings& settings) {
    // The kind is picked by searching the text, and the first match wins, so a text that names
    // both a lookup and a timeout counts as a timeout. Leaving out the first letter lets "imeout"
    // match "Timeout" and "timeout" alike.
    const std::string where = settings.host + ":" + std::to_string(settings.port);
    if (Contains(text, "refused")) return {Outcome::kRefused, 0, "connection refused by " + where};
    if (Contains(text, "imeout") || Contains(text, "timed out"))
        return {Outcome::kTimeout, 0, "no connection to " + where + " in time (" + text + ")"};
    if (Contains(text, "nreachable") || Contains(text, "No route") || Contains(text, "unknown host") ||
        Contains(text, "Name or service") || Contains(text, "host lookup") || Contains(text, "resolve"))
        return {Outcome::kNoRoute, 0, "no route to " + where + " (" + text + ")"};
    return {Outcome::kBrokenOff, 0, "the association with " + where + " failed: " + text};
}

}  // namespace

std::unique_ptr<Association> Association::Open(const ArchiveSettings& settings,
                                               const std::vector<ProposedContext>& contexts,
                                               NetworkStop* stop, PeerResult& failure) {
    // This is a global setting of DCMTK, so it holds for other connections the process requests
    // too.
    dcmConnectionTimeout.set(kConnectTimeoutSeconds);
    T_ASC_Network* network = nullptr;
    OFCondition cond = ASC_initializeNetwork(NET_REQUESTOR, 0, kAssociationTimeoutSeconds, &network);
    if (cond.bad()) {
        failure = {Outcome::kBrokenOff, 0, std::string("cannot start the network: ") + cond.text()};
        return nullptr;
    }
    // The 1 hands the layer over to the network, which frees it when it is dropped.
    if (stop != nullptr) ASC_setTransportLayer(network, stop->NewLayer(), 1);

    T_ASC_Parameters* params = nullptr;
    ASC_createAssociationParameters(&params, ASC_DEFAULTMAXPDU);
    ASC_setAPTitles(params, settings.own_ae_title.c_str(), settings.archive_ae_title.c_str(), nullptr);
    const std::string peer = settings.host + ":" + std::to_string(settings.port);
    ASC_setPresentationAddresses(params, "localhost", peer.c_str());
    // DICOM requires odd context ids, and they have to fit one byte: the 128th context gets 255,
    // so the list must not be longer than that.
    unsigned char id = 1;
    for (const ProposedContext& context : contexts) {
        // These pointers borrow the strings in `contexts` and serve only for the call below.
        std::vector<const char*> syntaxes;
        for (const std::string& syntax : context.transfer_syntaxes) syntaxes.push_back(syntax.c_str());
        ASC_addPresentationContext(params, id, context.abstract_syntax.c_str(), syntaxes.data(),
                                   static_cast<int>(syntaxes.size()));
        id = static_cast<unsigned char>(id + 2);
    }

    T_ASC_Association* association = nullptr;
    cond = ASC_requestAssociation(network, params, &association, nullptr, nullptr, DUL_NOBLOCK,
                                  kAssociationTimeoutSeconds);
    if (cond.bad()) {
        const bool stopped = stop != nullptr && stop->stopped();
        if (stopped) {
            failure = {Outcome::kStopped, 0, "stopped while connecting to " + peer};
        } else if (cond == DUL_ASSOCIATIONREJECTED) {
            // The reason is read out of `params`, so this has to happen before the cleanup below
            // frees them.
            T_ASC_RejectParameters rejection{};
            ASC_getRejectParameters(params, &rejection);
            OFString account;
            ASC_printRejectParameters(account, &rejection);
            failure = {Outcome::kRejected, 0,
                       "the archive " + settings.archive_ae_title + " at " + peer +
                           " rejected the association: " + account.c_str()};
        } else if (cond == DUL_READTIMEOUT) {
            failure = {Outcome::kTimeout, 0, "no answer from the archive at " + peer + " in time"};
        } else {
            failure = ConnectFailure(cond.text(), settings);
        }
        // Once an association exists it owns `params`, and destroying it frees them as well;
        // freeing both would free `params` twice. The network goes last in either case.
        if (association != nullptr) {
            ASC_destroyAssociation(&association);
        } else {
            ASC_destroyAssociationParameters(&params);
        }
        ASC_dropNetwork(&network);
        return nullptr;
    }
    // From here on the object owns the network and the association, so the return below needs no
    // cleanup of its own.
    std::unique_ptr<Association> opened(new Association(network, association, contexts));
    // An archive can accept the association and still turn down each context. Nothing could be
    // sent on it, so this counts as a failure, and the destructor releases the association.
    if (ASC_countAcceptedPresentationContexts(params) == 0) {
        failure = {Outcome::kNotAccepted, 0,
                   "the archive at " + peer + " accepts none of the kinds of object offered"};
        return nullptr;
    }
    return opened;
}

Association::Association(T_ASC_Network* network, T_ASC_Association* association,
                         std::vector<ProposedContext> proposed)
    : m_network(network), m_association(association), m_proposed(std::move(proposed)) {}

Association::~Association() {
    // A broken association skips the release, which would wait for an answer from a peer out of
    // step. A release that fails ends in an abort too.
    if (m_broken || ASC_releaseAssociation(m_association).bad()) ASC_abortAssociation(m_association);
    ASC_destroyAssociation(&m_association);
    ASC_dropNetwork(&m_network);
}

unsigned char Association::AcceptedContext(const std::string& abstractSyntax) const {
    return ASC_findAcceptedPresentationContextID(m_association, abstractSyntax.c_str());
}

unsigned char Association::AcceptedContext(const ProposedContext& needed) const {
    // The contexts were proposed with the ids 1, 3, 5… in order.
    for (std::size_t n = 0; n < m_proposed.size(); ++n) {
        // The same abstract syntax may have been proposed several times with different transfer
        // syntaxes, so the search goes on past a context that was refused or accepted in an
        // unsuitable one.
        if (m_proposed[n].abstract_syntax != needed.abstract_syntax) continue;
        // Follows the numbering in Open: the third proposal, n = 2, has id 5.
        const auto id = static_cast<T_ASC_PresentationContextID>(1 + 2 * n);
        T_ASC_PresentationContext context{};
        if (ASC_findAcceptedPresentationContext(m_association->params, id, &context).bad() ||
            context.resultReason != ASC_P_ACCEPTANCE)
            continue;
        const std::string accepted = context.acceptedTransferSyntax;
        if (std::find(needed.transfer_syntaxes.begin(), needed.transfer_syntaxes.end(), accepted) !=
            needed.transfer_syntaxes.end())
            return id;
    }
    return 0;
}

// The syntaxes may be spread over several contexts: with one proposed for X and another for Y, a
// need for both X and Y is met. An empty list of syntaxes gives true.
bool Association::Proposed(const ProposedContext& needed) const {
    for (const std::string& syntax : needed.transfer_syntaxes) {
        const bool offered = std::any_of(m_proposed.begin(), m_proposed.end(), [&](const ProposedContext& c) {
            return c.abstract_syntax == needed.abstract_syntax &&
                   std::find(c.transfer_syntaxes.begin(), c.transfer_syntaxes.end(), syntax) !=
                       c.transfer_syntaxes.end();
        });
        if (!offered) return false;
    }
    return true;
}

bool Association::EndedByPeer() const {
    // The wait of 0 makes this a glance that returns at once. A closed connection counts as
    // waiting data too, since it makes the socket readable.
    return ASC_dataWaiting(m_association, 0);
}

PeerResult DimseFailure(const char* step, const std::string& condition, bool stopped) {
    // The stop comes first because breaking the connection off also leaves an error text, which
    // would otherwise be taken for a timeout or a fault.
    if (stopped) return {Outcome::kStopped, 0, std::string("stopped during ") + step};
    if (Contains(condition, "imeout") || Contains(condition, "No data available"))
        return {Outcome::kTimeout, 0, std::string("no answer to ") + step + " in time"};
    return {Outcome::kBrokenOff, 0, std::string(step) + " broke off: " + condition};
}

}  // namespace archive

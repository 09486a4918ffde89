#include "archive/session.h"

#include <algorithm>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include "archive/network_stop.h"

namespace archive {
namespace {

// The longest an open association is left idle before it is used again: archives end idle associations
// after their own time (often half a minute), and one ended just as a request goes out would cost the item a
// failed attempt.
constexpr std::chrono::seconds kLongestIdle{5};
// At most this many contexts are proposed on one association (128 are possible).
constexpr std::size_t kMostContexts = 64;

constexpr char kVlEndoscopicImage[] = "1.2.840.10008.5.1.4.1.1.77.1.1";
constexpr char kVideoEndoscopicImage[] = "1.2.840.10008.5.1.4.1.1.77.1.1.1";
constexpr char kJpegBaseline[] = "1.2.840.10008.1.2.4.50";
constexpr char kH264HighProfileLevel41[] = "1.2.840.10008.1.2.4.102";

PeerResult NotAccepted(const ProposedContext& needed) {
    // Named by the first transfer syntax, the object's own.
    const std::string syntax = needed.transfer_syntaxes.empty()
                                   ? ""
                                   : DcmXfer(needed.transfer_syntaxes.front().c_str()).getXferName();
    return {Outcome::kNotAccepted, 0,
            "the archive does not accept " + needed.abstract_syntax + " in " + syntax};
}

}  // namespace

std::vector<ProposedContext> StandingContexts(bool storageCommitment) {
    std::vector<ProposedContext> contexts = {{kVlEndoscopicImage, {kJpegBaseline}},
                                             {kVideoEndoscopicImage, {kH264HighProfileLevel41}}};
    if (storageCommitment)
        contexts.push_back(
            {UID_StorageCommitmentPushModelSOPClass,
             {UID_LittleEndianExplicitTransferSyntax, UID_LittleEndianImplicitTransferSyntax}});
    return contexts;
}

Session::Session(ArchiveSettings settings, NetworkStop* stop, std::vector<ProposedContext> standing)
    : m_settings(std::move(settings)), m_stop(stop), m_contexts(std::move(standing)) {}

Session::~Session() {
    Release();
}

std::optional<Session::Use> Session::For(const ProposedContext& needed, PeerResult& failure) {
    if (m_association && (m_association->EndedByPeer() || Clock::now() - m_idleSince > kLongestIdle)) {
        // Ended by the archive, or perhaps about to be: an abort costs no waiting for an answer.
        m_association->MarkBroken();
        m_association.reset();
    }
    if (m_association) {
        if (const unsigned char context = m_association->AcceptedContext(needed); context != 0)
            return Use{m_association.get(), context};
        // Proposed there and not accepted: a new association would be answered the same.
        if (m_association->Proposed(needed)) {
            failure = NotAccepted(needed);
            return std::nullopt;
        }
        Release();
    }
    const bool known = std::any_of(m_contexts.begin(), m_contexts.end(), [&](const ProposedContext& c) {
        return c.abstract_syntax == needed.abstract_syntax && c.transfer_syntaxes == needed.transfer_syntaxes;
    });
    std::vector<ProposedContext> proposed = m_contexts;
    if (!known) {
        if (proposed.size() >= kMostContexts) proposed.resize(kMostContexts - 1);
        proposed.push_back(needed);
        if (m_contexts.size() < kMostContexts - 1) m_contexts.push_back(needed);
    }
    m_association = Association::Open(m_settings, proposed, m_stop, failure);
    if (!m_association) return std::nullopt;
    m_idleSince = Clock::now();
    const unsigned char context = m_association->AcceptedContext(needed);
    if (context == 0) {
        failure = NotAccepted(needed);
        return std::nullopt;
    }
    return Use{m_association.get(), context};
}

void Session::Done(bool broken) {
    if (!m_association) return;
    if (broken) {
        m_association->MarkBroken();
        m_association.reset();
        return;
    }
    m_idleSince = Clock::now();
}

bool Session::stopped() const {
    return m_stop != nullptr && m_stop->stopped();
}

void Session::Release() {
    // A failed release ends in an abort (archive/association.h).
    m_association.reset();
}

}  // namespace archive

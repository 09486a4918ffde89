#pragma once

#include <mutex>
#include <set>

class DcmTransportLayer;

namespace archive {

// Breaks off the connections of one user of the network (the sender, the commitment listener) so that
// stopping it never waits for a network timeout: Stop() shuts down every socket opened through layer(), which
// wakes whatever DCMTK call waits on it, and every socket opened after it at once. Connecting itself is
// bounded by the connect timeout (archive/network_timeouts.h) only.
class NetworkStop {
public:
    NetworkStop() = default;
    NetworkStop(const NetworkStop&) = delete;
    NetworkStop& operator=(const NetworkStop&) = delete;

    void Stop();
    bool stopped() const;

    // A transport layer for ASC_setTransportLayer whose connections this object can break off; the caller
    // owns it.
    DcmTransportLayer* NewLayer();

    // Used by the layer's connections.
    void Register(int socket);
    void Unregister(int socket);

private:
    mutable std::mutex m_mutex;
    bool m_stopped = false;
    std::set<int> m_sockets;
};

}  // namespace archive

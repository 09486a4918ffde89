#include "archive/network_stop.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/dcmlayer.h>
#include <dcmtk/dcmnet/dcmtrans.h>

namespace archive {
namespace {

// A plain TCP connection that its NetworkStop knows of for as long as it holds its socket.
class StoppableConnection : public DcmTCPConnection {
public:
    StoppableConnection(NetworkStop& stop, DcmNativeSocketType socket)
        : DcmTCPConnection(socket), m_stop(stop), m_socket(socket) {
        m_stop.Register(socket);
    }
    ~StoppableConnection() override { Forget(); }
    void close() override {
        Forget();
        DcmTCPConnection::close();
    }
    void closeTransportConnection() override {
        Forget();
        DcmTCPConnection::closeTransportConnection();
    }

private:
    void Forget() {
        if (m_registered) m_stop.Unregister(m_socket);
        m_registered = false;
    }

    NetworkStop& m_stop;
    const int m_socket;
    bool m_registered = true;
};

class StoppableLayer : public DcmTransportLayer {
public:
    explicit StoppableLayer(NetworkStop& stop) : m_stop(stop) {}
    DcmTransportConnection* createConnection(DcmNativeSocketType socket, OFBool useSecureLayer) override {
        if (useSecureLayer) return nullptr;
        return new StoppableConnection(m_stop, socket);
    }

private:
    NetworkStop& m_stop;
};

}  // namespace

void NetworkStop::Stop() {
    const std::lock_guard lock(m_mutex);
    m_stopped = true;
    for (const int socket : m_sockets) ::shutdown(socket, SHUT_RDWR);
}

bool NetworkStop::stopped() const {
    const std::lock_guard lock(m_mutex);
    return m_stopped;
}

DcmTransportLayer* NetworkStop::NewLayer() {
    return new StoppableLayer(*this);
}

void NetworkStop::Register(int socket) {
    // Each DICOM exchange is a short request waiting for its answer: with Nagle's delay on, every one of them
    // would wait for the peer's delayed acknowledgement (some 40 ms an object).
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const std::lock_guard lock(m_mutex);
    // A connection made as the stop came is broken off at once.
    if (m_stopped) ::shutdown(socket, SHUT_RDWR);
    m_sockets.insert(socket);
}

void NetworkStop::Unregister(int socket) {
    const std::lock_guard lock(m_mutex);
    m_sockets.erase(socket);
}

}  // namespace archive

#pragma once

namespace archive {

// How long the network may keep the sender waiting, in seconds. A dead or silent archive costs at most these
// before the attempt counts as failed; stopping breaks off every wait but connecting
// (archive/network_stop.h), so the connect timeout is what bounds a stop.
inline constexpr int kConnectTimeoutSeconds = 2;
// Negotiating and releasing an association.
inline constexpr int kAssociationTimeoutSeconds = 10;
// Each DIMSE step: a response to a request, each part of a message being received.
inline constexpr int kDimseTimeoutSeconds = 30;

}  // namespace archive

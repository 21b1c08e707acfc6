#pragma once

#include <memory>

#include "services/api/HttpTransport.h"

// The transport over libcurl: a worker thread drives the transfers through a
// curl multi handle; results are posted to the main queue. When no transfer is
// under way, a new one is sent from the starting thread at once, and the
// worker waits for its reply. For a millisecond after a request goes out or a
// reply comes in, the worker watches for the next event instead of sleeping:
// waking a sleeping thread costs more than a local reply takes. A transfer
// times out when no byte of answer has come for its time-out, and when it has
// run past its whole-transfer deadline, however it trickles. Peer and host
// are verified for https. Destroying the transport stops its worker;
// transfers still under way are dropped without running their handlers.
class CurlTransport : public HttpTransport {
public:
    CurlTransport();
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    std::shared_ptr<HttpOperation> start(HttpRequest request, Handler handler) override;
    // Closes the kept-alive connections at once when no transfer is under way;
    // otherwise once the last one has ended.
    void releaseConnections() override;

    struct Worker;

private:
    std::shared_ptr<Worker> worker_;
};

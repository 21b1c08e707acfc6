#include "devserver/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace devserver {

namespace {

int milliseconds(time_t sec, time_t usec) { return static_cast<int>(sec * 1000 + usec / 1000); }

// Waits for `events` on the socket for up to `ms`; false on time-out, error, or
// when the stop signal (if given) fires first.
bool waitFor(int sock, short events, int stopSignal, int ms) {
    pollfd fds[2] = {{sock, events, 0}, {stopSignal, POLLIN, 0}};
    const nfds_t count = stopSignal >= 0 ? 2 : 1;
    for (;;) {
        int n = ::poll(fds, count, ms);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        if (count == 2 && (fds[1].revents & POLLIN)) return false;
        return (fds[0].revents & (events | POLLHUP | POLLERR)) != 0;
    }
}

void addressOf(int sock, bool peer, std::string& ip, int& port) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    int rc = peer ? getpeername(sock, reinterpret_cast<sockaddr*>(&addr), &len)
                  : getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &len);
    if (rc != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        auto* in = reinterpret_cast<sockaddr_in*>(&addr);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        port = ntohs(in->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&addr);
        inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
        port = ntohs(in6->sin6_port);
    }
    ip = text;
}

// One accepted connection, buffered: the request reader takes a byte at a
// time. Reads give up at once when the server stops; a reply already under way
// is still written out.
class ConnectionStream : public httplib::Stream {
public:
    ConnectionStream(int sock, int stopSignal, int readMs, int writeMs)
        : sock_(sock), stopSignal_(stopSignal), readMs_(readMs), writeMs_(writeMs) {}

    bool hasBuffered() const { return start_ < end_; }
    // Whether a byte comes within `ms` (or is here already) before the stop signal.
    bool awaitInput(int ms) const {
        if (hasBuffered() || waitFor(sock_, POLLIN, stopSignal_, ms)) return true;
        cutByStop_ = cutByStop_ || waitFor(stopSignal_, POLLIN, -1, 0);
        return false;
    }

    bool is_readable() const override { return awaitInput(readMs_); }
    // A request the stop cut short gets no reply (the reader would otherwise
    // answer its missing part with 400): the connection just closes.
    bool is_writable() const override { return !cutByStop_ && waitFor(sock_, POLLOUT, -1, writeMs_); }

    ssize_t read(char* ptr, size_t size) override {
        if (!hasBuffered()) {
            if (!is_readable()) return -1;
            ssize_t n = receive(buffer_, sizeof buffer_);
            if (n <= 0) return n;
            start_ = 0;
            end_ = static_cast<size_t>(n);
        }
        size_t n = std::min(size, end_ - start_);
        std::memcpy(ptr, buffer_ + start_, n);
        start_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) return -1;
        for (;;) {
            ssize_t n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            return n;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { addressOf(sock_, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { addressOf(sock_, false, ip, port); }
    socket_t socket() const override { return sock_; }

private:
    ssize_t receive(char* into, size_t size) {
        for (;;) {
            ssize_t n = ::recv(sock_, into, size, 0);
            if (n < 0 && errno == EINTR) continue;
            return n;
        }
    }

    int sock_;
    int stopSignal_;
    int readMs_;
    int writeMs_;
    char buffer_[4096];
    size_t start_ = 0;
    size_t end_ = 0;
    mutable bool cutByStop_ = false;
};

}  // namespace

LoopbackServer::LoopbackServer() : stopSignal_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

LoopbackServer::~LoopbackServer() {
    if (stopSignal_ >= 0) ::close(stopSignal_);
}

void LoopbackServer::readyToServe(int backlog) {
    uint64_t count = 0;
    if (stopSignal_ >= 0 && ::read(stopSignal_, &count, sizeof count) < 0) count = 0;  // drained either way
    stopping_ = false;
    // Listening again on a listening socket only changes its backlog.
    if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, backlog);
}

void LoopbackServer::stopNow() {
    stopping_ = true;
    if (stopSignal_ >= 0) {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(stopSignal_, &one, sizeof one);
    }
    stop();
}

bool LoopbackServer::process_and_close_socket(socket_t sock) {
    ConnectionStream stream(sock, stopSignal_, milliseconds(read_timeout_sec_, read_timeout_usec_),
                            milliseconds(write_timeout_sec_, write_timeout_usec_));
    const int keepAliveMs = milliseconds(keep_alive_timeout_sec_, 0);
    // Headers and body go out in separate writes; without this each reply waits on a delayed ACK.
    int yes = 1;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    bool served = false;
    for (size_t left = keep_alive_max_count_; left > 0 && !stopping_ && svr_sock_ != INVALID_SOCKET; --left) {
        // The client's next request, or the stop signal, whichever comes first.
        if (!stream.awaitInput(keepAliveMs)) break;
        bool closed = false;
        bool ok = process_request(stream, left == 1 || stopping_, closed, nullptr);
        served = served || ok;
        if (!ok || closed) break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return served;
}

void OnDemandThreadPool::enqueue(std::function<void()> fn) {
    std::lock_guard lock(m_);
    jobs_.push_back(std::move(fn));
    if (idle_ >= jobs_.size() || threads_.size() >= maxThreads_) {
        cv_.notify_one();
        return;
    }
    threads_.emplace_back([this] { work(); });
}

void OnDemandThreadPool::shutdown() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_);
        stopping_ = true;
        threads.swap(threads_);
    }
    cv_.notify_all();
    for (auto& thread : threads) thread.join();
}

void OnDemandThreadPool::work() {
    std::unique_lock lock(m_);
    for (;;) {
        ++idle_;
        cv_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        --idle_;
        if (jobs_.empty()) return;  // stopping, nothing left
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

}  // namespace devserver

/*
 * Runs the local API server on an httplib server held in Impl. The constructor registers every
 * endpoint group on one ApiRouter, sends GET to handleGet and sends the other methods to
 * handleOther. A request is answered by a scripted reply when the ReplyScript holds one for its
 * path, else by a raw route, else by a signed JSON route that may need a login token. The
 * ServerState, the script and the request log are shared between the handler threads and whoever
 * owns the server. stop(), which the destructor also runs, releases held replies before it stops
 * the listener and joins its thread.
 */
#include "devserver/DevServer.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include "devserver/AccountEndpoints.h"
#include "devserver/AdEndpoints.h"
#include "devserver/AnswerEndpoints.h"
#include "devserver/ApiRouter.h"
#include "devserver/BankEndpoints.h"
#include "devserver/BillEndpoints.h"
#include "devserver/CommunityEndpoints.h"
#include "devserver/ControlCommands.h"
#include "devserver/DayStamp.h"
#include "devserver/GiftEndpoints.h"
#include "devserver/ImageService.h"
#include "devserver/LoopbackServer.h"
#include "devserver/ShareEndpoints.h"
#include "devserver/ShellEndpoints.h"
#include "devserver/SignatureCheck.h"
#include "devserver/UserEndpoints.h"
#include "devserver/WalletEndpoints.h"
#include "devserver/WeChatEndpoints.h"
#include "devserver/WeiboEndpoints.h"
#include "devserver/WithdrawalEndpoints.h"

namespace devserver {

namespace {

// Only the newest 256 requests stay in the log. The per-path counts keep counting past that.
constexpr size_t kReceivedKept = 256;
constexpr int kServerThreads = 32;  // held replies each keep a thread
// Room for many clients reconnecting in a burst; the library's default of 5 overflows.
constexpr int kListenBacklog = 1024;
// Seconds in a day, used for the day stamps on either side of now.
constexpr double kDay = 86400;

// Lower-cases a header name byte by byte, so logged and raw-route headers have one spelling per
// name, whatever case the client sent.
std::string lowerHeaderName(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Wall-clock seconds since 1970 as a double. It is used when Options.clock is empty.
double systemNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Writes an API envelope with its status. The JSON is dumped compact, with no indent.
void send(httplib::Response& res, const ApiReply& reply) {
    res.status = reply.status;
    // Replacing invalid UTF-8 keeps dump() from throwing on echoed bytes.
    res.set_content(reply.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                    "application/json; charset=utf-8");
}

// A scripted reply; a dropped or cut connection declares more body than it
// sends, then stops, so the connection closes mid-reply.
void send(httplib::Response& res, const ScriptedReply& reply) {
    res.status = reply.status;
    if (!reply.dropConnection && !reply.closeAfter) {
        res.set_content(reply.body, reply.contentType);
        return;
    }
    // The body is shared with the provider lambda, which httplib may call after this function has
    // returned.
    auto body = std::make_shared<std::string>(reply.body);
    // Example: a 10-byte body with closeAfter 4 declares 11 bytes, writes bytes 0 to 3, then
    // stops. A dropped connection sends no body bytes at all. Because of the extra declared byte,
    // even closeAfter at or past the body's size still leaves the reply short.
    size_t sent = reply.dropConnection ? 0 : std::min(*reply.closeAfter, body->size());
    res.set_content_provider(body->size() + 1, reply.contentType,
                             [body, sent](size_t offset, size_t length, httplib::DataSink& sink) {
                                 // Answering false ends the provider, so the declared length is
                                 // never reached.
                                 if (offset >= sent) return false;
                                 return sink.write(body->data() + offset, std::min(length, sent - offset));
                             });
}

}  // namespace

// The server's parts: the httplib server and its listening thread, the shared state and script,
// the router, and the request log guarded by logMutex.
struct DevServer::Impl {
    Options options;
    LoopbackServer server;
    std::thread thread;
    int port = 0;
    bool running = false;
    ServerState state;
    ReplyScript script;
    ApiRouter router;

    mutable std::mutex logMutex;
    std::deque<ReceivedRequest> log;
    std::map<std::string, size_t> counts;

    // When Options.clock is set, it replaces the system clock for signature checks and, through
    // state.clock, for handlers.
    double now() const { return options.clock ? options.clock() : systemNow(); }

    // Logs a request before it is answered; control commands never reach here. The copy is built
    // outside the lock, which guards only the log and the counts.
    void record(const httplib::Request& req, const std::string& path) {
        ReceivedRequest r;
        r.method = req.method;
        r.path = path;
        r.params.insert(req.params.begin(), req.params.end());
        for (const auto& [name, value] : req.headers) r.headers[lowerHeaderName(name)] = value;
        std::lock_guard lock(logMutex);
        ++counts[path];
        log.push_back(std::move(r));
        if (log.size() > kReceivedKept) log.pop_front();
    }

    // Accepts a signature made with today's stamp or with the previous or next day's, in the
    // configured time zone and digit form. The token is taken from Authorization and the params
    // from the query.
    bool signatureHolds(const httplib::Request& req) const {
        double t = now();
        std::vector<std::string> stamps;
        // Either side of midnight a request signed a moment ago still holds.
        for (double at : {t, t - kDay, t + kDay})
            stamps.push_back(dayStamp(at, options.timeZone, options.dayStampDigits));
        std::multimap<std::string, std::string> params(req.params.begin(), req.params.end());
        return isValidSign(req.get_header_value("Sign"), params, req.get_header_value("Authorization"), stamps);
    }

    // Routing order is control paths (when enabled), then a scripted reply, then a raw route, then
    // the signature check, then the JSON route. A scripted or raw path therefore answers even
    // unsigned, and an unsigned request for an unknown path gets 403 rather than 404.
    void handleGet(const httplib::Request& req, httplib::Response& res) {
        // matches[1] is the pattern's capture: the path without its leading slash.
        std::string path = req.matches.size() > 1 ? std::string(req.matches[1]) : std::string();
        std::multimap<std::string, std::string> params(req.params.begin(), req.params.end());
        if (options.control && isControlPath(path)) {
            send(res, runControlCommand(path, params, script, state.tokens));
            return;
        }
        record(req, path);
        // take() removes the scripted reply for this path. wait() may hold this thread; when it
        // answers false, as after stop(), a 503 envelope goes out instead.
        if (auto scripted = script.take(path)) {
            if (!script.wait(path, *scripted)) {
                send(res, ApiReply::envelope(0, "服务停止", nullptr, 503));
                return;
            }
            send(res, *scripted);
            return;
        }
        if (const ApiRouter::RawHandler* raw = router.findRaw(path)) {
            sendRaw(req, res, path, *raw);
            return;
        }
        if (!signatureHolds(req)) {
            send(res, ApiReply::envelope(0, "签名错误", nullptr, 403));
            return;
        }
        const ApiRouter::Route* route = router.find(path);
        if (!route) {
            send(res, ApiReply::envelope(0, "接口不存在", nullptr, 404));
            return;
        }
        ApiRequest request{path, std::move(params), req.get_header_value("Authorization"), std::nullopt};
        // Login routes resolve the Authorization token to a user id. An unknown token answers 401,
        // and the handler never runs.
        if (route->needsLogin) {
            request.userId = state.tokens.userFor(request.token);
            if (!request.userId) {
                send(res, ApiReply::envelope(0, "授权过期", nullptr, 401));
                return;
            }
        }
        send(res, route->handler(request, state));
    }

    // Raw handlers see the method, params, lower-cased headers and body. They answer their own
    // status, content type and bytes rather than an envelope.
    void sendRaw(const httplib::Request& req, httplib::Response& res, const std::string& path,
                 const ApiRouter::RawHandler& handler) {
        RawRequest request{req.method, path, {req.params.begin(), req.params.end()}, {}, req.body};
        for (const auto& [name, value] : req.headers) request.headers[lowerHeaderName(name)] = value;
        RawReply reply = handler(request, state);
        res.status = reply.status;
        res.set_content(std::move(reply.body), reply.contentType);
    }

    // Only the raw routes take other methods than GET.
    void handleOther(const httplib::Request& req, httplib::Response& res) {
        std::string path = req.matches.size() > 1 ? std::string(req.matches[1]) : std::string();
        // A non-GET path without a raw route answers 405 and is not logged.
        const ApiRouter::RawHandler* raw = router.findRaw(path);
        if (!raw) {
            send(res, ApiReply::envelope(0, "只接受GET请求", nullptr, 405));
            return;
        }
        record(req, path);
        if (auto scripted = script.take(path)) {
            if (!script.wait(path, *scripted)) {
                send(res, ApiReply::envelope(0, "服务停止", nullptr, 503));
                return;
            }
            send(res, *scripted);
            return;
        }
        sendRaw(req, res, path, *raw);
    }
};

// Options move in first because state.clock and the data load read them.
DevServer::DevServer(Options options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    Impl* self = impl_.get();
    // The clock captures the Impl pointer, which stays valid while this DevServer lives.
    impl_->state.clock = [self] { return self->now(); };
    impl_->state.timeZone = impl_->options.timeZone;
    // A failed load is not reported here: the data stays empty and the server still runs.
    if (!impl_->options.dataFile.empty()) impl_->state.data.load(impl_->options.dataFile);
    addUserEndpoints(impl_->router);
    addAccountEndpoints(impl_->router);
    addShellEndpoints(impl_->router);
    addAdEndpoints(impl_->router);
    addAnswerEndpoints(impl_->router);
    addShareEndpoints(impl_->router);
    addCommunityEndpoints(impl_->router);
    addWeChatEndpoints(impl_->router);
    addWeiboEndpoints(impl_->router);
    addImageService(impl_->router);
    // The wallet: balances, bank cards.
    addWalletEndpoints(impl_->router);
    addBankEndpoints(impl_->router);
    addWithdrawalEndpoints(impl_->router);
    addBillEndpoints(impl_->router);
    addGiftEndpoints(impl_->router);

    auto& server = impl_->server;
    // The server gets a pool of kServerThreads threads when it asks for its task queue.
    server.new_task_queue = [] { return new OnDemandThreadPool(kServerThreads); };
    // A connection stays open for up to 100000 requests, and for 5 idle seconds.
    server.set_keep_alive_max_count(100000);
    server.set_keep_alive_timeout(5);
    // Headers and body go out in separate writes; without this each reply waits on a delayed ACK.
    server.set_tcp_nodelay(true);
    // Address reuse, but no port sharing: a second server on a taken port must fail to start.
    server.set_socket_options([](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    Impl* impl = impl_.get();
    // There is one catch-all pattern per method. Its captured group becomes the path that handlers
    // route on.
    server.Get(R"(/(.*))", [impl](const httplib::Request& req, httplib::Response& res) { impl->handleGet(req, res); });
    auto refuse = [impl](const httplib::Request& req, httplib::Response& res) { impl->handleOther(req, res); };
    server.Post(R"(/(.*))", refuse);
    server.Put(R"(/(.*))", refuse);
    server.Delete(R"(/(.*))", refuse);
    server.Patch(R"(/(.*))", refuse);
    // Any exception thrown while handling a request answers a 500 envelope.
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        send(res, ApiReply::envelope(0, "服务器错误", nullptr, 500));
    });
}

// Stopping first joins the listening thread before the Impl it uses is destroyed.
DevServer::~DevServer() { stop(); }

bool DevServer::start() {
    // A second start() while running does nothing and answers true.
    if (impl_->running) return true;
    auto& server = impl_->server;
    if (impl_->options.port == 0) {
        // With port 0 the OS picks a free port. bind_to_any_port answers that port, or a value not
        // above zero on failure.
        impl_->port = server.bind_to_any_port(impl_->options.host);
        if (impl_->port <= 0) return false;
    } else {
        if (!server.bind_to_port(impl_->options.host, impl_->options.port)) return false;
        impl_->port = impl_->options.port;
    }
    server.readyToServe(kListenBacklog);
    // finished is shared with the thread, so the wait below also ends if listen_after_bind returns
    // without the loop ever running.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    impl_->thread = std::thread([&server, finished] {
        server.listen_after_bind();
        *finished = true;
    });
    // stop() only reaches a loop that has started.
    while (!server.is_running() && !*finished) std::this_thread::yield();
    impl_->running = true;
    return true;
}

void DevServer::stop() {
    // Clearing running first makes a second stop() do nothing. Held replies are released before
    // stopNow, so their threads can return before the server waits for them.
    if (!impl_->running) return;
    impl_->running = false;
    impl_->script.shutdown();
    // Idle keep-alive connections are closed, not waited out.
    impl_->server.stopNow();
    if (impl_->thread.joinable()) impl_->thread.join();
}

int DevServer::port() const { return impl_->port; }
// This is always the loopback address, whatever host the server bound.
std::string DevServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(impl_->port) + "/"; }
ReplyScript& DevServer::script() { return impl_->script; }
TokenStore& DevServer::tokens() { return impl_->state.tokens; }
DemoData& DevServer::data() { return impl_->state.data; }
ServerState& DevServer::state() { return impl_->state; }

std::vector<ReceivedRequest> DevServer::received() const {
    std::lock_guard lock(impl_->logMutex);
    // A copy of the log taken under its lock, oldest first.
    return {impl_->log.begin(), impl_->log.end()};
}

std::optional<ReceivedRequest> DevServer::lastReceived(const std::string& path) const {
    std::lock_guard lock(impl_->logMutex);
    // The search runs newest first, so the latest request for the path wins.
    for (auto it = impl_->log.rbegin(); it != impl_->log.rend(); ++it)
        if (it->path == path) return *it;
    return std::nullopt;
}

size_t DevServer::receivedCount(const std::string& path) const {
    std::lock_guard lock(impl_->logMutex);
    // Counts every logged request to the path, including those already trimmed from the log. A
    // path never seen gives zero.
    auto it = impl_->counts.find(path);
    return it == impl_->counts.end() ? 0 : it->second;
}

}  // namespace devserver

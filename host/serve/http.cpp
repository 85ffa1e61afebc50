#include "host/serve/http.h"

#include <array>
#include <atomic>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <mutex>
#include <thread>

#include "host/json.h"

namespace host::serve {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

// The transport's threads: two, so that a request waiting for the panel's
// lock while a frame is drawn does not hold up every other connection.
constexpr int kThreads = 2;
// After refusing a request whose body is still coming, the rest is read and
// dropped for this long (or up to this much) before the connection closes:
// closing at once would reset it and the client might never see the answer.
constexpr auto kDrainTime = std::chrono::seconds(1);
constexpr std::size_t kDrainBytes = 1 << 20;
// What a stream's page may send (it sends nothing but the protocol's own
// pings and the close).
constexpr std::size_t kMaxStreamMessage = 4096;

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A query's part with %XX and + decoded; a stray % stays as it is.
std::string unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 &&
                   hex_digit(text[i + 2]) >= 0) {
            out += char(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

Request request_of(const http::request<http::string_body>& req) {
    Request out;
    out.method = std::string(req.method_string());
    const std::string_view target(req.target().data(), req.target().size());
    const std::size_t q = target.find('?');
    out.path = unescape(target.substr(0, q));
    if (q != std::string_view::npos) {
        std::string_view rest = target.substr(q + 1);
        while (!rest.empty()) {
            const std::size_t amp = rest.find('&');
            const std::string_view part = rest.substr(0, amp);
            const std::size_t eq = part.find('=');
            if (!part.empty()) {
                out.query.emplace(unescape(part.substr(0, eq)),
                                  eq == std::string_view::npos ? std::string() : unescape(part.substr(eq + 1)));
            }
            rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        }
    }
    if (const auto h = req.find(http::field::host); h != req.end()) out.host = std::string(h->value());
    if (const auto o = req.find(http::field::origin); o != req.end()) out.origin = std::string(o->value());
    out.body = req.body();
    out.upgrade = websocket::is_upgrade(req);
    return out;
}

}  // namespace

std::optional<std::string> Request::param(const std::string& key) const {
    const auto found = query.find(key);
    if (found == query.end()) return std::nullopt;
    return found->second;
}

Response error_response(int status, const std::string& what) {
    return {status, "application/json", dump(Json{{"error", what}}), {}};
}

class Stream;

struct HttpServer::Impl {
    Impl(HttpOptions o, Answer a, Admit ad, Feed f)
        : options(o), answer(std::move(a)), admit(std::move(ad)), feed(std::move(f)) {}

    void accept();
    void open(std::shared_ptr<Stream> s);

    HttpOptions options;
    Answer answer;
    Admit admit;
    Feed feed;
    std::atomic<int> connections{0}, streams{0};
    std::mutex streams_lock;
    std::vector<std::weak_ptr<Stream>> open_streams;
    // Made by start() and gone after stop(): the sockets and every handler
    // holding a connection go with the context, before the fields above.
    std::unique_ptr<net::io_context> context;
    std::unique_ptr<tcp::acceptor> acceptor;
    std::vector<std::thread> threads;
};

// One WebSocket stream: it sends the feed's messages one at a time, as fast
// as the page takes them, and keeps a read going so that a page that closes
// or goes away ends it at once.
class Stream : public std::enable_shared_from_this<Stream> {
public:
    Stream(tcp::socket socket, HttpServer::Impl& server) : ws_(std::move(socket)), server_(server) {
        ++server_.connections;
    }
    ~Stream() {
        --server_.streams;
        --server_.connections;
    }

    void run(http::request<http::string_body> req) {
        beast::get_lowest_layer(ws_).expires_never();
        websocket::stream_base::timeout timeout = websocket::stream_base::timeout::suggested(beast::role_type::server);
        timeout.idle_timeout = server_.options.stream_idle;
        timeout.keep_alive_pings = true;
        ws_.set_option(timeout);
        ws_.read_message_max(kMaxStreamMessage);
        ws_.binary(true);
        // A message goes as one frame: split in small ones it costs a write each.
        ws_.auto_fragment(false);
        ws_.async_accept(req, [self = shared_from_this()](beast::error_code ec) {
            if (ec) return;
            self->server_.open(self);
            self->read();
            self->pump();
        });
    }

    // Sends the next message unless one is on its way.
    void wake() {
        net::post(ws_.get_executor(), [self = shared_from_this()] { self->pump(); });
    }

private:
    void read() {
        ws_.async_read(in_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) {
                self->end();
                return;
            }
            self->in_.clear();
            self->read();
        });
    }

    void pump() {
        if (writing_ || ended_) return;
        out_ = server_.feed(seen_);
        if (!out_) return;
        writing_ = true;
        ws_.async_write(net::buffer(*out_), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->writing_ = false;
            self->out_.reset();
            if (ec) {
                self->end();
                return;
            }
            self->pump();
        });
    }

    // The page has gone (or broke the protocol): the socket closes now, which
    // ends a write still waiting, and the stream's place is free once its
    // handlers have returned.
    void end() {
        if (ended_) return;
        ended_ = true;
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().close(ignored);
    }

    websocket::stream<beast::tcp_stream> ws_;
    HttpServer::Impl& server_;
    beast::flat_buffer in_;
    std::shared_ptr<const std::string> out_;
    std::uint64_t seen_ = kNothingSeen;
    bool writing_ = false, ended_ = false;
};

// One HTTP connection: requests read one at a time, each within the
// deadline and the size limits, answered in order.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(tcp::socket socket, HttpServer::Impl& server) : stream_(std::move(socket)), server_(server) {
        ++server_.connections;
    }
    ~Connection() { --server_.connections; }

    void start() {
        net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->read(); });
    }

private:
    void read() {
        parser_.emplace();
        parser_->header_limit(std::uint32_t(kMaxHeader));
        parser_->body_limit(kMaxBody);
        stream_.expires_after(server_.options.request_deadline);
        http::async_read_header(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->read_body(ec); });
    }

    void read_body(beast::error_code ec) {
        if (ec) return refuse(ec);
        if (const auto length = parser_->content_length(); length && *length > kMaxBody) {
            return refuse(http::error::body_limit);
        }
        // A client that asks leave to send its body waits for it (curl a
        // second, others until their own timeout) before sending; an HTTP/1.0
        // request's expectation is ignored, as the protocol says.
        const auto& head = parser_->get();
        if (!parser_->is_done() && head.version() >= 11 &&
            beast::iequals(beast::string_view(head[http::field::expect]), "100-continue")) {
            static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
            net::async_write(stream_, net::buffer(kContinue.data(), kContinue.size()),
                             [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                 if (ec) return self->close();
                                 self->read_rest();
                             });
            return;
        }
        read_rest();
    }

    void read_rest() {
        http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->refuse(ec);
            self->handle(self->parser_->release());
        });
    }

    // A request that could not be read: a clear answer when there is one to
    // give, then the connection closes.
    void refuse(beast::error_code ec) {
        if (ec == http::error::body_limit) {
            return send(error_response(413, "request body larger than " + std::to_string(kMaxBody) + " bytes"), false,
                        11);
        }
        if (ec == http::error::header_limit) {
            return send(
                error_response(431, "request line and headers larger than " + std::to_string(kMaxHeader) + " bytes"),
                false, 11);
        }
        // The client closed, or was too slow (the deadline), or the socket
        // broke: nobody to answer.
        if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == net::error::operation_aborted ||
            ec == net::error::connection_reset || ec == net::error::eof || ec == http::error::partial_message) {
            return close();
        }
        send(error_response(400, "malformed request: " + ec.message()), false, 11);
    }

    void handle(http::request<http::string_body> req) {
        const Request request = request_of(req);
        if (request.upgrade) {
            // A refused handshake closes its connection: the client asked
            // for a stream, not for more requests.
            if (std::optional<Response> refused = server_.admit(request)) {
                return send(std::move(*refused), false, req.version());
            }
            if (++server_.streams > kMaxStreams) {
                --server_.streams;
                return send(error_response(429, "too many streams open (" + std::to_string(kMaxStreams) + ")"), false,
                            req.version());
            }
            // The socket becomes the stream's; this connection ends here.
            std::make_shared<Stream>(stream_.release_socket(), server_)->run(std::move(req));
            return;
        }
        Response res;
        try {
            res = server_.answer(request);
        } catch (const std::exception& e) {
            res = error_response(500, std::string("internal error: ") + e.what());
        }
        send(std::move(res), req.keep_alive(), req.version());
    }

    void send(Response res, bool keep_alive, unsigned version) {
        auto out = std::make_shared<http::response<http::string_body>>();
        out->version(version);
        out->result(unsigned(res.status));
        out->set(http::field::content_type, res.type);
        for (const auto& [name, value] : res.headers) out->set(name, value);
        out->body() = std::move(res.body);
        out->keep_alive(keep_alive);
        out->prepare_payload();
        stream_.expires_after(server_.options.request_deadline);
        http::async_write(stream_, *out, [self = shared_from_this(), out](beast::error_code ec, std::size_t) {
            if (ec) return self->close();
            if (out->need_eof()) return self->drain();
            self->read();
        });
    }

    void drain() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.expires_after(kDrainTime);
        drain_more();
    }

    void drain_more() {
        stream_.async_read_some(net::buffer(scratch_),
                                [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                    self->drained_ += n;
                                    if (ec || self->drained_ > kDrainBytes) return self->close();
                                    self->drain_more();
                                });
    }

    void close() {
        beast::error_code ignored;
        stream_.socket().close(ignored);
    }

    beast::tcp_stream stream_;
    HttpServer::Impl& server_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::array<char, 4096> scratch_{};
    std::size_t drained_ = 0;
};

void HttpServer::Impl::accept() {
    acceptor->async_accept(net::make_strand(*context), [this](beast::error_code ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted || !acceptor->is_open()) return;
        if (!ec) {
            if (connections >= kMaxConnections) {
                beast::error_code ignored;
                socket.close(ignored);
            } else {
                std::make_shared<Connection>(std::move(socket), *this)->start();
            }
        }
        accept();
    });
}

void HttpServer::Impl::open(std::shared_ptr<Stream> s) {
    std::lock_guard guard(streams_lock);
    std::erase_if(open_streams, [](const std::weak_ptr<Stream>& w) { return w.expired(); });
    open_streams.push_back(s);
}

HttpServer::HttpServer(HttpOptions options, Answer answer, Admit admit, Feed feed)
    : impl_(std::make_unique<Impl>(options, std::move(answer), std::move(admit), std::move(feed))) {}

HttpServer::~HttpServer() { stop(); }

std::optional<int> HttpServer::start(const std::string& address, int port) {
    Impl& s = *impl_;
    s.context = std::make_unique<net::io_context>(kThreads);
    s.acceptor = std::make_unique<tcp::acceptor>(net::make_strand(*s.context));
    beast::error_code ec;
    const tcp::endpoint at(net::ip::make_address(address, ec), static_cast<unsigned short>(port));
    if (ec) return std::nullopt;
    s.acceptor->open(at.protocol(), ec);
    // Address reuse for a quick restart; no port sharing, so a second server
    // on a taken port fails instead of splitting the requests with the first.
    if (!ec) s.acceptor->set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) s.acceptor->bind(at, ec);
    if (!ec) s.acceptor->listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        s.acceptor.reset();
        s.context.reset();
        return std::nullopt;
    }
    const int bound = s.acceptor->local_endpoint().port();
    s.accept();
    for (int i = 0; i < kThreads; ++i) s.threads.emplace_back([&s] { s.context->run(); });
    return bound;
}

void HttpServer::stop() {
    Impl& s = *impl_;
    if (!s.context) return;
    s.context->stop();
    for (std::thread& t : s.threads) t.join();
    s.threads.clear();
    {
        std::lock_guard guard(s.streams_lock);
        s.open_streams.clear();
    }
    s.acceptor.reset();
    s.context.reset();  // every socket closes, every pending handler goes
}

void HttpServer::notify() {
    std::lock_guard guard(impl_->streams_lock);
    std::erase_if(impl_->open_streams, [](const std::weak_ptr<Stream>& w) { return w.expired(); });
    for (const std::weak_ptr<Stream>& w : impl_->open_streams) {
        if (const std::shared_ptr<Stream> s = w.lock()) s->wake();
    }
}

int HttpServer::streams() const { return impl_->streams; }
int HttpServer::connections() const { return impl_->connections; }

}  // namespace host::serve

// A small client of the live panel server for tests and benchmarks: plain
// HTTP requests and the WebSocket stream, each bounded by a timeout so that
// a server that does not answer fails the test instead of hanging it.
#pragma once

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/json.h"

namespace serve_client {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;
using Headers = std::vector<std::pair<std::string, std::string>>;

struct Reply {
    int status = 0;  // 0: no answer (see error)
    std::string body;
    std::string error;
    explicit operator bool() const { return status != 0; }
};

inline tcp::endpoint loopback(int port) {
    return {net::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port)};
}

// One request on a connection of its own. A Host header of the server's own
// address goes unless `headers` names another.
inline Reply request(int port, const std::string& method, const std::string& target, const std::string& body = {},
                     const Headers& headers = {}, std::chrono::milliseconds timeout = 5s) {
    net::io_context context;
    beast::tcp_stream stream(context);
    http::request<http::string_body> req;
    req.method_string(method);
    req.target(target);
    req.version(11);
    req.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    for (const auto& [name, value] : headers) req.set(name, value);
    if (!body.empty() || method == "POST") {
        req.set(http::field::content_type, "application/json");
        req.body() = body;
        req.prepare_payload();
    }
    Reply reply;
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> res;
    res.body_limit(64u << 20);
    stream.expires_after(timeout);
    stream.async_connect(loopback(port), [&](beast::error_code ec) {
        if (ec) {
            reply.error = "connect: " + ec.message();
            return;
        }
        http::async_write(stream, req, [&](beast::error_code ec, std::size_t) {
            // A server may answer and stop reading before the body is all
            // sent: its answer is still read.
            if (ec && ec != net::error::broken_pipe && ec != net::error::connection_reset) {
                reply.error = "write: " + ec.message();
                return;
            }
            http::async_read(stream, buffer, res, [&](beast::error_code ec, std::size_t) {
                if (ec) {
                    reply.error = "read: " + ec.message();
                    return;
                }
                reply.status = int(res.get().result_int());
                reply.body = res.get().body();
            });
        });
    });
    context.run();
    return reply;
}

inline Reply get(int port, const std::string& target, const Headers& headers = {}) {
    return request(port, "GET", target, {}, headers);
}
inline Reply post(int port, const std::string& target, const std::string& body, const Headers& headers = {}) {
    return request(port, "POST", target, body, headers);
}

// A stream message taken apart: the JSON header and each tile's pixels.
struct Message {
    host::Json header;
    std::vector<std::string> pixels;  // per tile: RGBA rows, not premultiplied
};

// Reads one message as the page does; nothing when it is malformed.
inline std::optional<Message> read_message(const std::string& bytes) {
    if (bytes.size() < 4) return std::nullopt;
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= std::uint32_t(std::uint8_t(bytes[std::size_t(i)])) << (8 * i);
    if (4 + std::size_t(n) > bytes.size()) return std::nullopt;
    Message m;
    m.header = host::Json::parse(bytes.substr(4, n), nullptr, false);
    if (m.header.is_discarded() || !m.header.contains("tiles")) return std::nullopt;
    std::size_t at = 4 + n;
    for (const host::Json& t : m.header["tiles"]) {
        const std::size_t size = t["width"].get<std::size_t>() * t["height"].get<std::size_t>() * 4;
        if (at + size > bytes.size()) return std::nullopt;
        m.pixels.push_back(bytes.substr(at, size));
        at += size;
    }
    if (at != bytes.size()) return std::nullopt;
    return m;
}

// The stream, as a page opens it.
class Stream {
public:
    // Opens /api/stream; status() is 101 when the server took it, else the
    // refusal's status (and body()).
    explicit Stream(int port, const std::string& origin = {}, std::chrono::milliseconds timeout = 5s)
        : ws_(context_) {
        auto& socket = beast::get_lowest_layer(ws_);
        socket.expires_after(timeout);
        beast::error_code ec;
        socket.socket().connect(loopback(port), ec);
        if (ec) return;
        ws_.set_option(websocket::stream_base::decorator([origin](websocket::request_type& req) {
            if (!origin.empty()) req.set(http::field::origin, origin);
        }));
        bool done = false;
        ws_.async_handshake(response_, "127.0.0.1:" + std::to_string(port), "/api/stream",
                            [&](beast::error_code e) { done = true, ec = e; });
        context_.run();
        socket.expires_never();
        open_ = done && !ec;
    }

    int status() const { return int(response_.result_int()); }
    const std::string& body() const { return response_.body(); }
    bool open() const { return open_; }

    // The next message, or nothing when none came within `timeout` or the
    // stream closed (then open() is false).
    std::optional<std::string> next(std::chrono::milliseconds timeout = 5s) {
        if (!open_) return std::nullopt;
        buffer_.clear();
        bool done = false;
        beast::error_code ec;
        ws_.async_read(buffer_, [&](beast::error_code e, std::size_t) { done = true, ec = e; });
        context_.restart();
        context_.run_for(timeout);
        if (!done) {
            // Too slow: the stream is given up.
            beast::get_lowest_layer(ws_).socket().close(ec);
            context_.restart();
            context_.run();
            open_ = false;
            return std::nullopt;
        }
        if (ec) {
            open_ = false;
            return std::nullopt;
        }
        return beast::buffers_to_string(buffer_.data());
    }

    // Closes as a page does when it is closed or reloaded.
    void close() {
        if (!open_) return;
        ws_.async_close(websocket::close_code::going_away, [](beast::error_code) {});
        context_.restart();
        context_.run_for(1s);
        drop();
    }

    // Goes away without a word, as a page that crashed or lost its network.
    void drop() {
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().close(ignored);
        open_ = false;
    }

private:
    net::io_context context_;
    websocket::stream<beast::tcp_stream> ws_;
    websocket::response_type response_;
    beast::flat_buffer buffer_;
    bool open_ = false;
};

}  // namespace serve_client

/*
 * Drives Boost.Beast's asynchronous HTTP and WebSocket operations to their end on the calling
 * thread, so callers see plain blocking calls. A request builds its own context and socket and
 * drops both on return. A stream keeps its connection between calls, and its open flag decides
 * whether reading or closing does anything. Handlers write into the caller's local variables, so a
 * function that starts such an operation runs the context until the handler has finished. A
 * context that has run before must be restarted first.
 */
#include "tests/serve_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cstdint>
#include <cstring>

namespace serve_client {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

tcp::endpoint loopback(int port) {
    return {net::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port)};
}

}  // namespace

Reply request(int port, const std::string& method, const std::string& target, const std::string& body,
              const Headers& headers, std::chrono::milliseconds timeout) {
    net::io_context context;
    beast::tcp_stream stream(context);
    http::request<http::string_body> req;
    req.method_string(method);
    req.target(target);
    req.version(11);
    req.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    for (const auto& [name, value] : headers) req.set(name, value);
    // A POST gets its content headers even with an empty body, so it goes out with a
    // Content-Length of 0.
    if (!body.empty() || method == "POST") {
        req.set(http::field::content_type, "application/json");
        req.body() = body;
        req.prepare_payload();
    }
    Reply reply;
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> res;
    res.body_limit(64u << 20);
    // This one deadline spans connecting, writing and reading, as no step renews it.
    stream.expires_after(timeout);
    stream.async_connect(loopback(port), [&](beast::error_code ec) {
        if (ec) {
            reply.error = "connect: " + ec.message();
            return;
        }
        // Each step starts from the handler of the one before, so an early return leaves no work
        // and lets run() end with the status still 0.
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

// A message is a four-byte little-endian length, that many bytes of JSON, then the tiles' pixels
// back to back in header order. A 2 by 3 tile takes 2 * 3 * 4 = 24 bytes. Too few bytes, or any
// left over after the last tile, make it malformed.
std::optional<Message> read_message(const std::string& bytes) {
    if (bytes.size() < 4) return std::nullopt;
    std::uint32_t n = 0;
    // Going through an unsigned byte keeps values above 127 from sign-extending. Bytes 5, 1, 0, 0
    // give 5 + 256 = 261.
    for (int i = 0; i < 4; ++i) n |= std::uint32_t(std::uint8_t(bytes[std::size_t(i)])) << (8 * i);
    if (4 + std::size_t(n) > bytes.size()) return std::nullopt;
    Message m;
    // With exceptions turned off, bad JSON comes back as a discarded value, tested next.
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

// The context is declared before the socket that uses it, so it is destroyed after it.
struct Stream::Connection {
    net::io_context context;
    websocket::stream<beast::tcp_stream> ws{context};
    websocket::response_type response;
    beast::flat_buffer buffer;
    bool open = false;
};

Stream::Stream(int port, const std::string& origin, std::chrono::milliseconds timeout)
    : c_(std::make_unique<Connection>()) {
    auto& socket = beast::get_lowest_layer(c_->ws);
    socket.expires_after(timeout);
    beast::error_code ec;
    socket.socket().connect(loopback(port), ec);
    if (ec) return;
    c_->ws.set_option(websocket::stream_base::decorator([origin](websocket::request_type& req) {
        if (!origin.empty()) req.set(http::field::origin, origin);
    }));
    bool done = false;
    // A refused upgrade sets the error but still fills the response, so status() and body() can
    // report it while the stream stays closed.
    c_->ws.async_handshake(c_->response, "127.0.0.1:" + std::to_string(port), "/api/stream",
                           [&](beast::error_code e) { done = true, ec = e; });
    c_->context.run();
    // The handshake's deadline would otherwise cut off later reads; next() sets its own limit.
    socket.expires_never();
    c_->open = done && !ec;
}

Stream::~Stream() = default;

int Stream::status() const { return int(c_->response.result_int()); }
const std::string& Stream::body() const { return c_->response.body(); }
bool Stream::open() const { return c_->open; }

std::optional<std::string> Stream::next(std::chrono::milliseconds timeout) {
    if (!c_->open) return std::nullopt;
    // Reads append to the buffer, so the previous message has to go first.
    c_->buffer.clear();
    bool done = false;
    beast::error_code ec;
    c_->ws.async_read(c_->buffer, [&](beast::error_code e, std::size_t) { done = true, ec = e; });
    // The context stopped when its last work ran out; without a restart run_for() would return at
    // once.
    c_->context.restart();
    c_->context.run_for(timeout);
    if (!done) {
        // Too slow: the stream is given up.
        beast::get_lowest_layer(c_->ws).socket().close(ec);
        // Closing the socket cancels the pending read, whose handler still refers to done and ec.
        // Running the context delivers it before those locals go away.
        c_->context.restart();
        c_->context.run();
        c_->open = false;
        return std::nullopt;
    }
    if (ec) {
        c_->open = false;
        return std::nullopt;
    }
    return beast::buffers_to_string(c_->buffer.data());
}

void Stream::close() {
    if (!c_->open) return;
    // Sends the close frame and waits up to a second for the server's answer; drop() then closes
    // the socket whether or not it came.
    c_->ws.async_close(websocket::close_code::going_away, [](beast::error_code) {});
    c_->context.restart();
    c_->context.run_for(1s);
    drop();
}

// Closes the socket with no close frame. A repeated call does no harm, as the error is ignored.
void Stream::drop() {
    beast::error_code ignored;
    beast::get_lowest_layer(c_->ws).socket().close(ignored);
    c_->open = false;
}

}  // namespace serve_client

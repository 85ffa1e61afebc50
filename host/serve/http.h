// The live panel's transport: HTTP/1.1 and one WebSocket route over Boost.Beast
// and Asio. Every connection is asynchronous on a couple of threads, so a slow
// or idle client costs a socket and a buffer, not a thread; each request's
// header and body must arrive within a deadline and within fixed sizes. What
// requests mean is not decided here: the Server gives one function that
// answers a request and one that feeds the streams.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace host::serve {

// Request bodies larger than this are refused (413).
inline constexpr std::size_t kMaxBody = 64 * 1024;
// A request line with its headers larger than this is refused (431).
inline constexpr std::size_t kMaxHeader = 16 * 1024;
// Connections open at once; one more is closed as soon as it is accepted.
inline constexpr int kMaxConnections = 512;
// Streams open at once; one more gets 429. A stream costs a socket and the
// events it has not yet been sent, not a thread.
inline constexpr int kMaxStreams = 16;

struct Request {
    std::string method;
    std::string path;  // without the query
    std::map<std::string, std::string> query;
    std::string host, origin;  // the headers, or empty
    std::string body;
    bool upgrade = false;  // a WebSocket handshake

    // A query parameter, or nothing.
    std::optional<std::string> param(const std::string& key) const;
};

struct Response {
    int status = 200;
    std::string type = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

struct HttpOptions {
    // How long a request's header and body may take to arrive, counted from
    // the connection's first byte or the answer before; an idle connection
    // is closed after as long.
    std::chrono::milliseconds request_deadline{5000};
    // A stream that neither answers a ping nor sends for this long is closed.
    std::chrono::milliseconds stream_idle{20000};
};

// What a stream is sent: the next message after `seen` (the number of the
// last message it was sent; kNothingSeen before the first), updating `seen`,
// or nothing while there is nothing new. Called from the transport's threads.
inline constexpr std::uint64_t kNothingSeen = ~std::uint64_t{0};
using Feed = std::function<std::shared_ptr<const std::string>(std::uint64_t& seen)>;

// A refusal with one clear line, as every error answer looks.
Response error_response(int status, const std::string& what);

class HttpServer {
public:
    // `answer` answers every request that is not a WebSocket handshake;
    // `admit` sees a handshake first and refuses it with a response, or
    // accepts it (nothing) to open a stream fed by `feed`.
    using Answer = std::function<Response(const Request&)>;
    using Admit = std::function<std::optional<Response>(const Request&)>;
    HttpServer(HttpOptions options, Answer answer, Admit admit, Feed feed);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Listens on address:port (0: any free port) and starts serving; returns
    // the port, or nothing when it cannot be had.
    std::optional<int> start(const std::string& address, int port);
    // Closes every connection and stream and joins the threads.
    void stop();
    // Tells every stream there may be a new message.
    void notify();
    int streams() const;
    int connections() const;

    struct Impl;  // the connections' side, in http.cpp

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace host::serve

// A small client of the live panel server for tests and benchmarks: plain
// HTTP requests and the WebSocket stream, each bounded by a timeout so that
// a server that does not answer fails the test instead of hanging it. The
// networking lives in serve_client.cpp, compiled once: its library headers
// would otherwise be compiled again by every test and benchmark using it.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/json.h"

namespace serve_client {

using namespace std::chrono_literals;
using Headers = std::vector<std::pair<std::string, std::string>>;

struct Reply {
    int status = 0;  // 0: no answer (see error)
    std::string body;
    std::string error;
    explicit operator bool() const { return status != 0; }
};

// One request on a connection of its own. A Host header of the server's own
// address goes unless `headers` names another.
Reply request(int port, const std::string& method, const std::string& target, const std::string& body = {},
              const Headers& headers = {}, std::chrono::milliseconds timeout = 5s);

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
std::optional<Message> read_message(const std::string& bytes);

// The stream, as a page opens it.
class Stream {
public:
    // Opens /api/stream; status() is 101 when the server took it, else the
    // refusal's status (and body()).
    explicit Stream(int port, const std::string& origin = {}, std::chrono::milliseconds timeout = 5s);
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    int status() const;
    const std::string& body() const;
    bool open() const;

    // The next message, or nothing when none came within `timeout` or the
    // stream closed (then open() is false).
    std::optional<std::string> next(std::chrono::milliseconds timeout = 5s);

    // Closes as a page does when it is closed or reloaded.
    void close();

    // Goes away without a word, as a page that crashed or lost its network.
    void drop();

private:
    struct Connection;
    std::unique_ptr<Connection> c_;
};

}  // namespace serve_client

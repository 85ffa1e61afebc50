// `panelhost serve`: the live panel over HTTP on the local machine. One
// thread runs the frames at the simulator's rate; the transport's threads
// (host/serve/http.h) answer requests, and both meet under one lock around
// the Session. docs/serve-api.md is the interface.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "host/serve/http.h"
#include "host/serve/session.h"

namespace host::serve {

// The simulator's panel rate.
inline constexpr int kFramesPerSecond = 18;
// Commands (mouse, tokens, switches) the panel takes between two frames,
// and requests waiting for the lock; beyond either, 429.
inline constexpr int kMaxCommandsPerFrame = 200;
inline constexpr int kMaxWaiting = 32;
// Events kept for streams that fall behind; one further behind gets the
// whole picture again.
inline constexpr std::size_t kKeptEvents = 64;

struct ServerOptions {
    SessionOptions session;
    int port = 0;  // 0: any free port
    HttpOptions http = {};
};

class Server {
public:
    // Loads the panel; throws HostError.
    explicit Server(ServerOptions options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Listens on 127.0.0.1 and starts the frames; returns the port. Throws
    // HostError when the port cannot be had.
    int start();
    // Stops serving and the frames, then sends every gauge its PRE_KILL;
    // returns how many gauges were killed (0 when already stopped).
    std::size_t stop();
    int port() const { return port_; }
    // Frames run so far, and streams open now (tests watch them).
    long frames();
    int streams() const { return http_.streams(); }

private:
    using Handler = std::function<Response(const Request&)>;
    // `path` answers `method` with `handler`; its other methods get 405.
    void route(const char* method, const std::string& path, Handler handler);
    void routes();
    Response answer(const Request& req);
    std::optional<Response> admit_stream(const Request& req);
    std::shared_ptr<const std::string> next_event(std::uint64_t& seen);
    // A command changes the panel: one at a time under the lock, a bounded
    // number waiting and a bounded number between two frames.
    Json command(const std::function<Json()>& act, bool counted = true);
    void run_frames();
    // Under the lock: what changed, to every stream.
    void publish_locked();
    bool allowed_host(const std::string& host) const;
    bool allowed_origin(const std::string& origin) const;

    ServerOptions options_;
    std::map<std::string, std::pair<std::string, Handler>> routes_;  // path -> method, handler
    HttpServer http_;
    std::thread frames_;
    int port_ = 0;
    bool started_ = false, stopped_ = false;

    std::mutex lock_;  // the session and the fields below
    Session session_;
    bool paused_ = false;
    int commands_ = 0;  // since the last frame

    std::atomic<int> waiting_{0};
    std::atomic<bool> stopping_{false};
    std::mutex stop_lock_;
    std::condition_variable stop_;  // wakes the frame thread to end

    // The stream's events, numbered from 1.
    std::mutex events_lock_;
    std::deque<std::pair<std::uint64_t, std::shared_ptr<const std::string>>> events_;
    std::uint64_t last_event_ = 0;
};

}  // namespace host::serve

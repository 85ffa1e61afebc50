/*
 * Answers the panel's HTTP requests, feeds its WebSocket streams and runs the session's frames on
 * a thread of its own. A request goes through answer() to a handler in routes_, and one that acts
 * on the session goes on through command(). Changes travel from publish_locked() into the numbered
 * queue events_, from which next_event() serves each stream at its own pace. The transport's
 * threads and the frame thread share session_, paused_ and commands_ under lock_, and the queue
 * under events_lock_. Where both locks are held, lock_ is taken first.
 */
#include "host/serve/server.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "host/serve/assets.h"

namespace host::serve {

namespace {

using Clock = std::chrono::steady_clock;

Response json(const Json& body, int status = 200) { return {status, "application/json", dump(body), {}}; }

// Parse failures are rethrown as RequestError so that they reach the client as a 400 with the
// parser's message. Arrays and bare values are refused too, since the handlers look members up by
// name.
Json body_object(const Request& req) {
    Json body;
    try {
        body = parse_json(req.body);
    } catch (const HostError& e) {
        throw RequestError(400, e.what());
    }
    if (!body.is_object()) throw RequestError(400, "the body must be a JSON object");
    return body;
}

// The result refers into `body`, so the caller must keep the body alive while using it; handlers
// that hold on to a member store the body in a local first.
const Json& member(const Json& body, const char* key) {
    const auto found = body.find(key);
    if (found == body.end()) throw RequestError(400, std::string("\"") + key + "\" is missing");
    return *found;
}

bool flag(const Json& body, const char* key) {
    const Json& v = member(body, key);
    if (!v.is_boolean()) throw RequestError(400, std::string("\"") + key + "\" must be true or false");
    return v.get<bool>();
}

double coordinate(const Json& body, const char* key) {
    const Json& v = member(body, key);
    if (!v.is_number()) throw RequestError(400, std::string("\"") + key + "\" must be a number");
    return v.get<double>();
}

// A query parameter as a number: all of it, and finite.
double query_number(const Request& req, const char* key) {
    const std::optional<std::string> text = req.param(key);
    if (!text) throw RequestError(400, std::string("\"") + key + "\" is missing");
    char* end = nullptr;
    const double v = std::strtod(text->c_str(), &end);
    // strtod() stops at the first character it cannot use, so "12px" leaves `end` short of the
    // text's end. Empty text needs its own test because there `end` equals both start and end.
    // "nan" and "1e999" parse, but are not finite.
    if (text->empty() || end != text->c_str() + text->size() || !std::isfinite(v)) {
        throw RequestError(400, std::string("\"") + key + "\" must be a number, not \"" + excerpt(*text, 40) + "\"");
    }
    return v;
}

}  // namespace

// The callbacks are handed over before session_ exists and routes_ is filled; nothing calls them
// until start() begins to listen.
Server::Server(ServerOptions options)
    : options_(std::move(options)),
      http_(
          options_.http, [this](const Request& req) { return answer(req); },
          [this](const Request& req) { return admit_stream(req); },
          [this](std::uint64_t& seen) { return next_event(seen); }),
      session_(options_.session) {
    routes();
}

Server::~Server() { stop(); }

// The match is exact and includes the port: with port 8080, "localhost:8080" passes and plain
// "localhost" does not.
bool Server::allowed_host(const std::string& host) const {
    const std::string port = ":" + std::to_string(port_);
    return host == "127.0.0.1" + port || host == "localhost" + port;
}

bool Server::allowed_origin(const std::string& origin) const {
    return allowed_host(origin.rfind("http://", 0) == 0 ? origin.substr(7) : std::string());
}

long Server::frames() {
    std::lock_guard guard(lock_);
    return session_.frame_number();
}

// A path holds one method: registering it again replaces the earlier entry. The table is filled
// only during construction, so request threads read it without a lock.
void Server::route(const char* method, const std::string& path, Handler handler) {
    routes_[path] = {method, std::move(handler)};
}

Response Server::answer(const Request& req) {
    // Only this machine's own addresses of the server: a page of another
    // site that renames itself to 127.0.0.1 (DNS rebinding) or posts from
    // elsewhere is refused.
    if (!allowed_host(req.host)) {
        return error_response(403, "this server answers only requests to 127.0.0.1:" + std::to_string(port_) +
                                       " or localhost:" + std::to_string(port_));
    }
    // A request without an Origin passes, as programs other than browsers commonly send none.
    if (req.method != "GET" && !req.origin.empty() && !allowed_origin(req.origin)) {
        return error_response(403, "requests from another origin are refused");
    }
    const auto found = routes_.find(req.path);
    if (found == routes_.end()) return error_response(404, "no such path: " + excerpt(req.path, 80));
    const auto& [method, handler] = found->second;
    if (req.method != method) return error_response(405, "use " + method + " here");
    // Handlers refuse by throwing. A RequestError brings its own status, while a HostError from
    // deeper down, such as the session, is answered as 400.
    try {
        return handler(req);
    } catch (const RequestError& e) {
        return error_response(e.status(), e.what());
    } catch (const HostError& e) {
        return error_response(400, e.what());
    }
}

// A WebSocket handshake: the stream only, from this server's own page (a
// browser sends every handshake its Origin, and a page of another site could
// otherwise watch the panel).
std::optional<Response> Server::admit_stream(const Request& req) {
    // answer() makes the same host check first, so this returns its 403.
    if (!allowed_host(req.host)) return answer(req);
    // Unlike in answer(), the origin is checked although the method is GET, because a handshake is
    // itself a GET.
    if (!req.origin.empty() && !allowed_origin(req.origin)) {
        return error_response(403, "requests from another origin are refused");
    }
    if (req.path != "/api/stream") return error_response(404, "no such stream: " + excerpt(req.path, 80));
    if (req.method != "GET") return error_response(405, "use GET here");
    if (stopping_) return error_response(503, "the server is stopping");
    return std::nullopt;
}

// Runs `act` under lock_, so commands take effect one at a time and never in the middle of a
// frame. Two limits apply: how many requests may be here at once, and how many commands one frame
// takes. `counted` false skips the second limit but still adds to the count.
Json Server::command(const std::function<Json()>& act, bool counted) {
    // Gives the place back on each way out, including the throws below and those from `act`.
    struct Waiting {
        std::atomic<int>& n;
        ~Waiting() { --n; }
    } waiting{waiting_};
    // Counted before lock_ is taken, so that requests blocked on the lock are included; the one
    // now running counts as well.
    if (++waiting_ > kMaxWaiting) throw RequestError(429, "too many requests waiting; slow down");
    std::lock_guard guard(lock_);
    if (counted && commands_ >= kMaxCommandsPerFrame) {
        throw RequestError(429, "more than " + std::to_string(kMaxCommandsPerFrame) +
                                    " events in one frame; wait for the next frame");
    }
    // Raised before `act` runs: a command that then fails has still used its share, and one that
    // sets commands_ to 0 leaves it at 0.
    ++commands_;
    return act();
}

void Server::routes() {
    for (const Asset& a : web_assets()) {
        const auto serve = [a](const Request&) {
            return Response{200, std::string(a.type), std::string(a.body), {{"Cache-Control", "no-cache"}}};
        };
        route("GET", std::string(a.path), serve);
        if (a.path == "/index.html") route("GET", "/", serve);
    }

    route("GET", "/api/panel", [this](const Request&) {
        std::lock_guard guard(lock_);
        Json info = session_.panel_info();
        Json out;
        // Copied member by member to put "paused" directly after "night"; without a "night" there
        // would be no "paused". `info` is a named value because items() refers into it.
        for (auto& [key, value] : info.items()) {
            out[key] = value;
            if (key == "night") out["paused"] = paused_;
        }
        return json(out);
    });
    route("GET", "/api/hover", [this](const Request& req) {
        const double x = query_number(req, "x"), y = query_number(req, "y");
        std::lock_guard guard(lock_);
        return json(session_.hover(x, y));
    });
    route("POST", "/api/mouse", [this](const Request& req) {
        const Json body = body_object(req);
        const double x = coordinate(body, "x"), y = coordinate(body, "y");
        const Json& a = member(body, "action");
        // An action that is not a string becomes empty text and so falls through to the 400 below.
        const std::string action = a.is_string() ? a.get<std::string>() : std::string();
        MouseAction act;
        if (action == "press") {
            act = MouseAction::Press;
        } else if (action == "move") {
            act = MouseAction::Move;
        } else if (action == "release") {
            act = MouseAction::Release;
        } else {
            throw RequestError(400, "\"action\" must be \"press\", \"move\" or \"release\"");
        }
        return json(command([&] { return session_.mouse(x, y, act); }));
    });
    route("POST", "/api/tokens", [this](const Request& req) {
        const Json body = body_object(req);
        const Json& token = member(body, "token");
        const Json& value = member(body, "value");
        // The lambda may capture by reference because command() runs it before returning, while
        // `body` still lives.
        return json(command([&] { return session_.set_token(token, value); }));
    });
    route("POST", "/api/night", [this](const Request& req) {
        const bool on = flag(body_object(req), "on");
        return json(command([&] {
            session_.set_night(on);
            return Json{{"night", on}};
        }));
    });
    route("POST", "/api/pause", [this](const Request& req) {
        const bool on = flag(body_object(req), "on");
        return json(command([&] {
            paused_ = on;
            commands_ = 0;
            return Json{{"paused", on}};
        }));
    });
    route("POST", "/api/step", [this](const Request& req) {
        const Json body = body_object(req);
        const Json& n = member(body, "frames");
        // Anything but a number becomes 0 and fails the range test. That test is written as a
        // negation so that NaN, for which each comparison is false, is refused too; 2.5 fails
        // because its floor is 2.
        const double frames = n.is_number() ? n.get<double>() : 0;
        if (!(frames >= 1 && frames <= 1000 && frames == std::floor(frames))) {
            throw RequestError(400, "\"frames\" must be a whole number from 1 to 1000");
        }
        // Not held to the frame's limit (the `false` below): while the panel is paused no frame
        // comes to clear the count, so a step must get through even when it is used up.
        return json(command(
            [&] {
                if (!paused_) throw RequestError(409, "step runs frames only while the panel is paused");
                // All the frames run under one hold of lock_ and are published once afterwards, so
                // streams get their combined change rather than a message for each frame.
                for (int i = 0; i < int(frames); ++i) session_.frame();
                commands_ = 0;
                publish_locked();
                return Json{{"frame", session_.frame_number()}};
            },
            false));
    });
    route("POST", "/api/record", [this](const Request& req) {
        const bool on = flag(body_object(req), "on");
        return json(command([&] {
            session_.record(on);
            return Json{{"recording", session_.recording()}, {"frame", session_.frame_number()}};
        }));
    });
    // Builds the handler for either recording download from a pointer to the Session method that
    // produces the text. The check for a recording and the read share one hold of lock_, so no
    // command can come between them.
    const auto recorded = [this](std::string (Session::*what)() const, const char* type) {
        return [this, what, type](const Request&) {
            std::lock_guard guard(lock_);
            if (!session_.has_recording()) throw RequestError(404, "nothing has been recorded");
            return Response{200, type, (session_.*what)(), {}};
        };
    };
    route("GET", "/api/record/scenario", recorded(&Session::scenario, "application/json"));
    route("GET", "/api/record/trace", recorded(&Session::trace, "text/plain; charset=utf-8"));
    route("GET", "/api/snapshot.png", [this](const Request&) {
        std::string png;
        {
            std::lock_guard guard(lock_);
            png = session_.snapshot_png();
        }
        return Response{200, "image/png", std::move(png), {}};
    });
    // The gauge author's tools: what is under a point, one element kept in
    // view, other aircraft, and values plotted over time.
    route("GET", "/api/inspect", [this](const Request& req) {
        const double x = query_number(req, "x"), y = query_number(req, "y");
        std::lock_guard guard(lock_);
        return json(session_.inspect(x, y));
    });
    route("GET", "/api/element", [this](const Request& req) {
        const std::optional<std::string> gauge = req.param("gauge");
        if (!gauge) throw RequestError(400, "\"gauge\" is missing");
        const double instance = query_number(req, "instance"), element = query_number(req, "element");
        // The size limit matters for the casts below: converting a double outside int's range is
        // undefined behaviour.
        if (instance != std::floor(instance) || element != std::floor(element) || std::fabs(instance) > 1e6 ||
            std::fabs(element) > 1e6) {
            throw RequestError(400, "\"instance\" and \"element\" must be whole numbers");
        }
        std::lock_guard guard(lock_);
        return json(session_.inspect_element(*gauge, int(instance), int(element)));
    });
    route("GET", "/api/aircraft", [this](const Request&) {
        std::lock_guard guard(lock_);
        return json(session_.aircraft());
    });
    route("POST", "/api/aircraft/switch", [this](const Request& req) {
        const Json body = body_object(req);
        const Json& aircraft = member(body, "aircraft");
        // contains() comes first because `body` is const, and [] on a const object may only be
        // asked for a key that is there. A missing state and a null one reach switch_panel()
        // alike.
        const Json state = body.contains("state") ? body["state"] : Json("");
        if (!aircraft.is_string() || !(state.is_string() || state.is_null())) {
            throw RequestError(400, "\"aircraft\" and \"state\" must be ids from GET /api/aircraft");
        }
        return json(command([&] {
            Json info = session_.switch_panel(aircraft.get<std::string>(),
                                              state.is_null() ? std::string() : state.get<std::string>());
            info["paused"] = paused_;
            // Published within the command, so the switch is queued for the streams before another
            // command or frame can run.
            publish_locked();
            return info;
        }));
    });
    route("GET", "/api/plot", [this](const Request&) {
        std::lock_guard guard(lock_);
        return json(session_.plot());
    });
    route("POST", "/api/plot/series", [this](const Request& req) {
        const Json body = body_object(req);
        const Json& series = member(body, "series");
        return json(command([&] { return session_.set_plot(series); }));
    });
    // The stream is a WebSocket (admit_stream); a plain request here is told so.
    route("GET", "/api/stream", [](const Request&) -> Response {
        Response r = error_response(426, "the stream is a WebSocket: connect with an Upgrade: websocket request");
        r.headers.emplace_back("Upgrade", "websocket");
        return r;
    });
}

// Gives a stream the message after `seen`, or the whole picture if it is new or too far behind.
// Null means nothing to send for now, or that the server is stopping.
std::shared_ptr<const std::string> Server::next_event(std::uint64_t& seen) {
    // lock_ is held throughout, and events are numbered only under it, so last_event_ cannot move
    // between noting it in `seen` and taking the picture. The stream then continues with exactly
    // the next event.
    const auto everything = [&] {
        std::lock_guard guard(lock_);
        // What changed goes to the other streams first, so that the whole
        // picture here is where they all stand.
        publish_locked();
        {
            std::lock_guard events(events_lock_);
            seen = last_event_;
        }
        return std::make_shared<const std::string>(session_.everything());
    };
    if (stopping_) return nullptr;
    // Must come before the comparison below: kNothingSeen is the largest 64-bit value, so a new
    // stream would otherwise seem up to date for good.
    if (seen == kNothingSeen) return everything();
    std::unique_lock events(events_lock_);
    if (last_event_ <= seen) return nullptr;
    // With events 5 to 9 kept, a stream that has seen 3 needs 4, which is gone. events_lock_ is
    // released before everything() takes lock_, to keep the order of the locks; the reverse could
    // deadlock with publish_locked().
    if (events_.empty() || events_.front().first > seen + 1) {
        events.unlock();  // fell behind: the whole picture again
        return everything();
    }
    // Event numbers are consecutive, so the position follows from the first one: with events 5 to
    // 9 kept and 6 seen, 7 is at index 2.
    const auto& [n, message] = events_[std::size_t(seen + 1 - events_.front().first)];
    seen = n;
    return message;
}

// The caller must hold lock_. Queues the session's changes as one numbered event, dropping the
// oldest beyond kKeptEvents, and does nothing when there are none. The streams are woken after
// events_lock_ is released, so they can take it at once.
void Server::publish_locked() {
    std::optional<std::string> event = session_.changes();
    if (!event) return;
    {
        std::lock_guard events(events_lock_);
        events_.emplace_back(++last_event_, std::make_shared<const std::string>(std::move(*event)));
        while (events_.size() > kKeptEvents) events_.pop_front();
    }
    http_.notify();
}

void Server::run_frames() {
    using std::chrono::nanoseconds;
    const Clock::time_point start = Clock::now();
    // Frame k is due at start + k/18 s, computed from the start each time so
    // that no error adds up; frames missed are not run late.
    const auto due = [&](std::int64_t k) { return start + nanoseconds(k * 1'000'000'000 / kFramesPerSecond); };
    std::int64_t k = 0;
    while (!stopping_) {
        ++k;
        {
            // A wait rather than a sleep, so that stop() can end it before the frame is due.
            std::unique_lock wait(stop_lock_);
            if (stop_.wait_until(wait, due(k), [this] { return stopping_.load(); })) break;
        }
        const Clock::time_point now = Clock::now();
        // More than a whole frame late, so k jumps to the frame that should be running now. At 18
        // frames a second, waking for frame 1 after 200 ms gives k = 3; this pass counts as frame
        // 3, and frame 4 is due at about 222 ms.
        if (now >= due(k + 1)) {
            k = (now - start) * kFramesPerSecond / std::chrono::seconds(1);
        }
        std::lock_guard guard(lock_);
        // While paused the frame stands still, and so does its count of
        // commands: only a step makes room for more.
        if (!paused_) {
            session_.frame();
            commands_ = 0;
        }
        // Nobody watching: nothing to compare or encode.
        if (http_.streams() > 0) publish_locked();
    }
}

// Throws HostError when the port cannot be had, before the frame thread exists. The port asked for
// may be 0, so port_ keeps the one really bound, which allowed_host() compares with.
int Server::start() {
    const char* address = "127.0.0.1";
    const std::optional<int> port = http_.start(address, options_.port);
    if (!port) {
        throw HostError("cannot listen on " + std::string(address) + ":" + std::to_string(options_.port) +
                        " (in use, or not allowed)");
    }
    port_ = *port;
    started_ = true;
    frames_ = std::thread([this] { run_frames(); });
    return port_;
}

// Returns what kill_all() reports, or 0 on a later call. It joins the transport's threads, so it
// must not be called from a request handler.
std::size_t Server::stop() {
    if (stopped_) return 0;
    stopped_ = true;
    {
        // Set under stop_lock_ so that the change cannot fall between run_frames() testing
        // stopping_ and going to sleep, where the wake-up would be lost and the wait would last
        // until the frame is due.
        std::lock_guard wait(stop_lock_);
        stopping_ = true;
    }
    stop_.notify_all();
    http_.stop();
    if (frames_.joinable()) frames_.join();
    // Taken only after both joins: handlers and the frame thread need lock_ to finish, so holding
    // it earlier could leave the joins waiting for ever.
    std::lock_guard guard(lock_);
    return session_.kill_all();
}

}  // namespace host::serve

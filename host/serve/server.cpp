#include "host/serve/server.h"

#include <httplib.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "host/serve/assets.h"

namespace host::serve {

namespace {

using Clock = std::chrono::steady_clock;

void send_json(httplib::Response& res, const Json& body, int status = 200) {
    res.status = status;
    res.set_content(dump(body), "application/json");
}

void send_error(httplib::Response& res, int status, const std::string& what) {
    send_json(res, {{"error", what}}, status);
}

Json body_object(const httplib::Request& req) {
    Json body;
    try {
        body = parse_json(req.body);
    } catch (const HostError& e) {
        throw RequestError(400, e.what());
    }
    if (!body.is_object()) throw RequestError(400, "the body must be a JSON object");
    return body;
}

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
double query_number(const httplib::Request& req, const char* key) {
    if (!req.has_param(key)) throw RequestError(400, std::string("\"") + key + "\" is missing");
    const std::string text = req.get_param_value(key);
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v)) {
        throw RequestError(400, std::string("\"") + key + "\" must be a number, not \"" + excerpt(text, 40) + "\"");
    }
    return v;
}

std::string frame_event(const std::string& data) { return "event: frame\ndata: " + data + "\n\n"; }

const char* status_text(int status) {
    switch (status) {
        case 400: return "bad request";
        case 403: return "forbidden";
        case 404: return "no such path";
        case 405: return "method not allowed";
        case 413: return "request body larger than 65536 bytes";
        case 414: return "request line too long";
        case 429: return "too many requests";
        default: return status >= 500 ? "internal error" : "refused";
    }
}

}  // namespace

Server::Server(ServerOptions options)
    : options_(std::move(options)), http_(std::make_unique<httplib::Server>()), session_(options_.session) {
    routes();
}

Server::~Server() { stop(); }

bool Server::allowed_host(const std::string& host) const {
    const std::string port = ":" + std::to_string(port_);
    return host == "127.0.0.1" + port || host == "localhost" + port;
}

bool Server::allowed_origin(const std::string& origin) const {
    return allowed_host(origin.rfind("http://", 0) == 0 ? origin.substr(7) : std::string());
}

void Server::routes() {
    httplib::Server& http = *http_;
    // Streams hold their thread while open: room for them and for requests.
    http.new_task_queue = [] { return new httplib::ThreadPool(kMaxStreams + 8); };
    http.set_payload_max_length(kMaxBody);
    // An idle connection holds a thread and delays a stop by as long.
    http.set_keep_alive_timeout(1);

    // Only this machine's own addresses of the server: a page of another
    // site that renames itself to 127.0.0.1 (DNS rebinding) or posts from
    // elsewhere is refused.
    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (!allowed_host(req.get_header_value("Host"))) {
            send_error(res, 403, "this server answers only requests to 127.0.0.1:" + std::to_string(port_) +
                                     " or localhost:" + std::to_string(port_));
            return httplib::Server::HandlerResponse::Handled;
        }
        if (req.method != "GET" && req.has_header("Origin") && !allowed_origin(req.get_header_value("Origin"))) {
            send_error(res, 403, "requests from another origin are refused");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Errors the library answers itself (no route, a body too large) get
    // the same JSON as the handlers' own.
    http.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty()) return;
        std::string what = status_text(res.status);
        if (res.status == 404) what += ": " + excerpt(req.path, 80);
        send_error(res, res.status, what);
    });
    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr e) {
        std::string what = "internal error";
        try {
            if (e) std::rethrow_exception(e);
        } catch (const std::exception& x) {
            what += std::string(": ") + x.what();
        } catch (...) {
        }
        send_error(res, 500, what);
    });

    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
    // A path answers its one method; the others get 405.
    const auto route = [&http](const char* method, const std::string& path, Handler handler) {
        const auto refuse = [method](const httplib::Request&, httplib::Response& res) {
            send_error(res, 405, std::string("use ") + method + " here");
        };
        const auto wrapped = [handler](const httplib::Request& req, httplib::Response& res) {
            try {
                handler(req, res);
            } catch (const RequestError& e) {
                send_error(res, e.status(), e.what());
            } catch (const HostError& e) {
                send_error(res, 400, e.what());
            }
        };
        const std::string pattern = [&] {
            std::string p;
            for (char c : path) {
                if (c == '.') p += '\\';
                p += c;
            }
            return p;
        }();
        const bool get = std::string(method) == "GET";
        if (get) {
            http.Get(pattern, wrapped);
        } else {
            http.Get(pattern, refuse);
        }
        if (get) {
            http.Post(pattern, refuse);
        } else {
            http.Post(pattern, wrapped);
        }
        http.Put(pattern, refuse);
        http.Patch(pattern, refuse);
        http.Delete(pattern, refuse);
    };
    // A command changes the panel: one at a time under the lock, a bounded
    // number waiting and a bounded number between two frames.
    const auto command = [this](const std::function<Json()>& act, bool counted = true) {
        struct Waiting {
            std::atomic<int>& n;
            ~Waiting() { --n; }
        } waiting{waiting_};
        if (++waiting_ > kMaxWaiting) throw RequestError(429, "too many requests waiting; slow down");
        std::lock_guard guard(lock_);
        if (counted && commands_ >= kMaxCommandsPerFrame) {
            throw RequestError(429, "more than " + std::to_string(kMaxCommandsPerFrame) +
                                        " events in one frame; wait for the next frame");
        }
        ++commands_;
        return act();
    };

    for (const Asset& a : web_assets()) {
        const auto serve = [a](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(a.body), std::string(a.type).c_str());
            res.set_header("Cache-Control", "no-cache");
        };
        route("GET", std::string(a.path), serve);
        if (a.path == "/index.html") route("GET", "/", serve);
    }

    route("GET", "/api/panel", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard guard(lock_);
        Json info = session_.panel_info();
        Json out;
        for (auto& [key, value] : info.items()) {
            out[key] = value;
            if (key == "night") out["paused"] = paused_;
        }
        send_json(res, out);
    });
    route("GET", "/api/hover", [this](const httplib::Request& req, httplib::Response& res) {
        const double x = query_number(req, "x"), y = query_number(req, "y");
        std::lock_guard guard(lock_);
        send_json(res, session_.hover(x, y));
    });
    route("POST", "/api/mouse", [command, this](const httplib::Request& req, httplib::Response& res) {
        const Json body = body_object(req);
        const double x = coordinate(body, "x"), y = coordinate(body, "y");
        const Json& a = member(body, "action");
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
        send_json(res, command([&] { return session_.mouse(x, y, act); }));
    });
    route("POST", "/api/tokens", [command, this](const httplib::Request& req, httplib::Response& res) {
        const Json body = body_object(req);
        const Json& token = member(body, "token");
        const Json& value = member(body, "value");
        send_json(res, command([&] { return session_.set_token(token, value); }));
    });
    route("POST", "/api/night", [command, this](const httplib::Request& req, httplib::Response& res) {
        const bool on = flag(body_object(req), "on");
        send_json(res, command([&] {
                      session_.set_night(on);
                      return Json{{"night", on}};
                  }));
    });
    route("POST", "/api/pause", [command, this](const httplib::Request& req, httplib::Response& res) {
        const bool on = flag(body_object(req), "on");
        send_json(res, command([&] {
                      paused_ = on;
                      commands_ = 0;
                      return Json{{"paused", on}};
                  }));
    });
    route("POST", "/api/step", [command, this](const httplib::Request& req, httplib::Response& res) {
        const Json body = body_object(req);
        const Json& n = member(body, "frames");
        const double frames = n.is_number() ? n.get<double>() : 0;
        if (!(frames >= 1 && frames <= 1000 && frames == std::floor(frames))) {
            throw RequestError(400, "\"frames\" must be a whole number from 1 to 1000");
        }
        send_json(res, command([&] {
                      if (!paused_) throw RequestError(409, "step runs frames only while the panel is paused");
                      for (int i = 0; i < int(frames); ++i) session_.frame();
                      commands_ = 0;
                      publish_locked();
                      return Json{{"frame", session_.frame_number()}};
                  },
                  false));
    });
    route("POST", "/api/record", [command, this](const httplib::Request& req, httplib::Response& res) {
        const bool on = flag(body_object(req), "on");
        send_json(res, command([&] {
                      session_.record(on);
                      return Json{{"recording", session_.recording()}, {"frame", session_.frame_number()}};
                  }));
    });
    const auto recorded = [this](std::string (Session::*what)() const, const char* type) {
        return [this, what, type](const httplib::Request&, httplib::Response& res) {
            std::lock_guard guard(lock_);
            if (!session_.has_recording()) throw RequestError(404, "nothing has been recorded");
            res.set_content((session_.*what)(), type);
        };
    };
    route("GET", "/api/record/scenario", recorded(&Session::scenario, "application/json"));
    route("GET", "/api/record/trace", recorded(&Session::trace, "text/plain; charset=utf-8"));
    route("GET", "/api/snapshot.png", [this](const httplib::Request&, httplib::Response& res) {
        std::string png;
        {
            std::lock_guard guard(lock_);
            png = session_.snapshot_png();
        }
        res.set_content(png, "image/png");
    });

    // The gauge author's tools: what is under a point, one element kept in
    // view, other aircraft, and values plotted over time.
    route("GET", "/api/inspect", [this](const httplib::Request& req, httplib::Response& res) {
        const double x = query_number(req, "x"), y = query_number(req, "y");
        std::lock_guard guard(lock_);
        send_json(res, session_.inspect(x, y));
    });
    route("GET", "/api/element", [this](const httplib::Request& req, httplib::Response& res) {
        if (!req.has_param("gauge")) throw RequestError(400, "\"gauge\" is missing");
        const double instance = query_number(req, "instance"), element = query_number(req, "element");
        if (instance != std::floor(instance) || element != std::floor(element) || std::fabs(instance) > 1e6 ||
            std::fabs(element) > 1e6) {
            throw RequestError(400, "\"instance\" and \"element\" are whole numbers");
        }
        std::lock_guard guard(lock_);
        send_json(res, session_.inspect_element(req.get_param_value("gauge"), int(instance), int(element)));
    });
    route("GET", "/api/aircraft", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard guard(lock_);
        send_json(res, session_.aircraft());
    });
    route("POST", "/api/aircraft", [command, this](const httplib::Request& req, httplib::Response& res) {
        const Json body = body_object(req);
        const Json& aircraft = member(body, "aircraft");
        const Json state = body.contains("state") ? body["state"] : Json("");
        if (!aircraft.is_string() || !(state.is_string() || state.is_null())) {
            throw RequestError(400, "\"aircraft\" and \"state\" are ids from GET /api/aircraft");
        }
        send_json(res, command([&] {
                      Json info = session_.switch_panel(aircraft.get<std::string>(),
                                                        state.is_null() ? std::string() : state.get<std::string>());
                      info["paused"] = paused_;
                      publish_locked();
                      return info;
                  }));
    });
    route("GET", "/api/plot", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard guard(lock_);
        send_json(res, session_.plot());
    });
    route("POST", "/api/plot", [command, this](const httplib::Request& req, httplib::Response& res) {
        const Json body = body_object(req);
        const Json& series = member(body, "series");
        send_json(res, command([&] { return session_.set_plot(series); }));
    });

    route("GET", "/api/stream", [this](const httplib::Request&, httplib::Response& res) {
        if (++streams_ > kMaxStreams) {
            --streams_;
            throw RequestError(429, "too many event streams open (" + std::to_string(kMaxStreams) + ")");
        }
        struct Reader {
            std::uint64_t seen = 0;
            bool started = false;
        };
        auto reader = std::make_shared<Reader>();
        res.set_header("Cache-Control", "no-store");
        res.set_chunked_content_provider(
            "text/event-stream",
            [this, reader](std::size_t, httplib::DataSink& sink) {
                const auto everything = [&] {
                    std::lock_guard guard(lock_);
                    // What changed goes to the other streams first, so that
                    // the whole picture here is where they all stand.
                    publish_locked();
                    {
                        std::lock_guard events(events_lock_);
                        reader->seen = last_event_;
                    }
                    return frame_event(session_.everything());
                };
                if (stopping_) return false;
                std::string out;
                if (!reader->started) {
                    reader->started = true;
                    out = everything();
                } else {
                    std::unique_lock events(events_lock_);
                    const bool woken = published_.wait_for(events, std::chrono::seconds(15),
                                                           [&] { return stopping_ || last_event_ > reader->seen; });
                    if (stopping_) return false;
                    if (!woken) {
                        out = ": still here\n\n";
                    } else if (events_.empty() || events_.front().first > reader->seen + 1) {
                        events.unlock();  // fell behind: the whole picture again
                        out = everything();
                    } else {
                        for (const auto& [n, text] : events_) {
                            if (n > reader->seen) out += frame_event(*text);
                        }
                        reader->seen = last_event_;
                    }
                }
                return sink.write(out.data(), out.size());
            },
            [this](bool) { --streams_; });
    });
}

void Server::publish_locked() {
    std::optional<std::string> event = session_.changes();
    if (!event) return;
    {
        std::lock_guard events(events_lock_);
        events_.emplace_back(++last_event_, std::make_shared<const std::string>(std::move(*event)));
        while (events_.size() > kKeptEvents) events_.pop_front();
    }
    published_.notify_all();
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
            std::unique_lock wait(stop_lock_);
            if (stop_.wait_until(wait, due(k), [this] { return stopping_.load(); })) break;
        }
        const Clock::time_point now = Clock::now();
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
        if (streams_ > 0) publish_locked();
    }
}

int Server::start() {
    const char* address = "127.0.0.1";
    // Address reuse for a quick restart, but not the library's default port
    // sharing: a second server on a taken port must fail, not split the
    // requests with the first.
    http_->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    port_ = options_.port == 0 ? http_->bind_to_any_port(address) : (http_->bind_to_port(address, options_.port) ? options_.port : -1);
    if (port_ <= 0) {
        throw HostError("cannot listen on " + std::string(address) + ":" + std::to_string(options_.port) +
                        " (in use, or not allowed)");
    }
    listener_ = std::thread([this] { http_->listen_after_bind(); });
    frames_ = std::thread([this] { run_frames(); });
    return port_;
}

std::size_t Server::stop() {
    if (stopped_) return 0;
    stopped_ = true;
    {
        std::lock_guard events(events_lock_);
        std::lock_guard wait(stop_lock_);
        stopping_ = true;
    }
    published_.notify_all();
    stop_.notify_all();
    http_->stop();
    if (listener_.joinable()) listener_.join();
    if (frames_.joinable()) frames_.join();
    std::lock_guard guard(lock_);
    return session_.kill_all();
}

}  // namespace host::serve

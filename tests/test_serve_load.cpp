// The live panel server as a hostile neighbour and an impatient user treat
// it, on the Torvane panel over loopback: slow clients, garbage, oversized
// requests, floods, streams dropped mid-message and many reconnects. Plain
// requests must keep answering promptly, every refusal must be a clear 4xx,
// memory must stay flat and the panel must keep its frame rate. Bounded: it
// stops by itself in a few tens of seconds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "host/serve/server.h"
#include "tests/serve_client.h"

namespace {

using host::Json;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Under AddressSanitizer memory and speed are the sanitizer's (freed memory
// is held back, everything runs slower): there the test checks the answers
// and the streams alone, and the native build checks the figures.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kFigures = false;
#else
constexpr bool kFigures = true;
#endif

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Resident memory of this process (server and clients together), in MiB.
double resident_mib() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A plain socket to the server, reads bounded by `timeout`.
class Raw {
public:
    Raw(int port, std::chrono::milliseconds timeout = 3000ms) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        timeval tv{long(timeout.count() / 1000), long(timeout.count() % 1000) * 1000};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(std::uint16_t(port));
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
    }
    ~Raw() { close(fd_); }
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;

    bool connected() const { return connected_; }
    bool send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(std::size_t(n));
        }
        return true;
    }
    // Everything until the server closes (or the timeout): the answer.
    std::string answer() {
        std::string out;
        char buffer[4096];
        for (ssize_t n; (n = recv(fd_, buffer, sizeof buffer, 0)) > 0;) out.append(buffer, std::size_t(n));
        return out;
    }
    // What comes until the end of a header block ("\r\n\r\n"), or
    // everything until the timeout when none comes.
    std::string head() {
        std::string out;
        char c;
        while (out.find("\r\n\r\n") == std::string::npos && recv(fd_, &c, 1, 0) == 1) out += c;
        return out;
    }
    // True when the server has closed the connection (end of file or reset)
    // within the timeout.
    bool closed_by_server() {
        char buffer[256];
        for (;;) {
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n == 0) return true;
            if (n < 0) return errno == ECONNRESET;
        }
    }

private:
    int fd_;
    bool connected_ = false;
};

TEST(ServeLoad, HoldsUnderSlowClientsGarbageFloodsAndReconnects) {
    const std::chrono::milliseconds deadline = 2000ms;
    host::serve::ServerOptions options{{GAUGES_DIR, PANELS_DIR "/Torvane/panel.cfg", {}}, 0, {}};
    options.http.request_deadline = deadline;
    host::serve::Server server(std::move(options));
    const int port = server.start();
    const std::string host = "127.0.0.1:" + std::to_string(port);

    const auto answers_within = [&](std::chrono::milliseconds limit, const char* when) {
        const auto start = Clock::now();
        const auto r = serve_client::request(port, "GET", "/api/panel", {}, {}, 5000ms);
        const double took = seconds_since(start);
        EXPECT_EQ(r.status, 200) << when << ": " << r.error;
        if (kFigures) {
            EXPECT_LT(took, std::chrono::duration<double>(limit).count()) << when;
        }
    };

    // The quiet reading: serving, one page having come and gone.
    {
        serve_client::Stream page(port);
        ASSERT_TRUE(page.open());
        ASSERT_TRUE(page.next());
    }
    for (int i = 0; i < 20; ++i) answers_within(1000ms, "warming up");
    const double quiet = resident_mib();
    const long frames_at_start = server.frames();
    const auto start = Clock::now();

    // 1. A hundred slow clients, a byte of their header at a time: the others
    // are answered at once meanwhile, and the slow ones are cut off at the
    // deadline.
    {
        std::vector<std::unique_ptr<Raw>> slow;
        for (int i = 0; i < 100; ++i) {
            slow.push_back(std::make_unique<Raw>(port, deadline + 2000ms));
            ASSERT_TRUE(slow.back()->connected()) << i;
        }
        const std::string request = "GET /api/panel HTTP/1.1\r\nHost: " + host + "\r\nX-Slow: " + std::string(200, 's');
        std::atomic<bool> stop{false};
        std::thread trickle([&] {
            for (std::size_t at = 0; !stop && at < request.size(); ++at) {
                for (auto& s : slow) s->send(request.substr(at, 1));
                std::this_thread::sleep_for(20ms);
            }
        });
        std::this_thread::sleep_for(300ms);
        for (int i = 0; i < 5; ++i) answers_within(1000ms, "100 slow clients open");
        const auto cut = Clock::now();
        int closed = 0;
        for (auto& s : slow) closed += s->closed_by_server() ? 1 : 0;
        stop = true;
        trickle.join();
        EXPECT_EQ(closed, 100) << "slow clients cut off at the deadline";
        EXPECT_LT(seconds_since(cut), std::chrono::duration<double>(deadline).count() + 1.5);
    }

    // 2. Ten thousand hostile requests, each a clear 4xx (or, for bytes that
    // are no request at all, a 400 and the connection closed).
    {
        std::mt19937 random(22);
        struct Kind {
            const char* what;
            std::function<std::string()> bytes;
            const char* status;
        };
        const std::string big_header(20000, 'h'), big_body(70000, 'b');
        const std::vector<Kind> kinds = {
            {"garbage",
             [&] {
                 std::string g(std::size_t(1 + random() % 300), '\0');
                 for (char& c : g) c = char(random() % 256);
                 // A request line no parser could take, then the rest.
                 return "\x01\x02 " + g + "\r\n\r\n";
             },
             "HTTP/1.1 400"},
            {"oversized header",
             [&] { return "GET /api/panel HTTP/1.1\r\nHost: " + host + "\r\nX-Big: " + big_header + "\r\n\r\n"; },
             "HTTP/1.1 431"},
            {"oversized body",
             [&] {
                 return "POST /api/mouse HTTP/1.1\r\nHost: " + host +
                        "\r\nContent-Length: " + std::to_string(big_body.size()) + "\r\n\r\n" + big_body;
             },
             "HTTP/1.1 413"},
            {"bad JSON",
             [&] {
                 return "POST /api/tokens HTTP/1.1\r\nHost: " + host +
                        "\r\nConnection: close\r\nContent-Length: 7\r\n\r\n{\"token";
             },
             "HTTP/1.1 400"},
            {"another host",
             [&] { return std::string("GET /api/panel HTTP/1.1\r\nHost: evil.example\r\nConnection: close\r\n\r\n"); },
             "HTTP/1.1 403"},
            {"no such path",
             [&] { return "GET /../../etc/passwd HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n"; },
             "HTTP/1.1 404"},
            {"a stream from another site",
             [&] {
                 return "GET /api/stream HTTP/1.1\r\nHost: " + host +
                        "\r\nConnection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\n"
                        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nOrigin: http://evil.example\r\n\r\n";
             },
             "HTTP/1.1 403"},
        };
        constexpr int kRequests = 10000;
        std::atomic<int> next{0};
        std::vector<std::vector<std::string>> wrong(4);
        std::vector<std::thread> clients;
        std::vector<std::string> prepared;
        for (int i = 0; i < 64; ++i) prepared.push_back(kinds[std::size_t(i) % kinds.size()].bytes());
        for (int t = 0; t < 4; ++t) {
            clients.emplace_back([&, t] {
                for (int i; (i = next++) < kRequests;) {
                    const std::size_t k = std::size_t(i) % prepared.size();
                    Raw r(port);
                    r.send(prepared[k]);
                    const std::string answer = r.answer();
                    const Kind& kind = kinds[k % kinds.size()];
                    const bool json = answer.find("\r\n\r\n{\"error\":\"") != std::string::npos;
                    if (answer.rfind(kind.status, 0) != 0 || !json) {
                        if (wrong[std::size_t(t)].size() < 5) {
                            wrong[std::size_t(t)].push_back(std::string(kind.what) + ": " + answer.substr(0, 120));
                        }
                    }
                }
            });
        }
        std::this_thread::sleep_for(200ms);
        answers_within(1000ms, "during the hostile requests");
        for (auto& c : clients) c.join();
        for (const auto& w : wrong) EXPECT_THAT(w, ::testing::IsEmpty());
    }

    // 3. A flood of commands: each one taken or refused with 429, none lost
    // without an answer.
    {
        int taken = 0, refused = 0, other = 0;
        for (int i = 0; i < 600; ++i) {
            const auto r = serve_client::post(port, "/api/mouse", R"({"x": 5, "y": 5, "action": "move"})");
            (r.status == 200 ? taken : r.status == 429 ? refused : other) += 1;
        }
        EXPECT_EQ(other, 0);
        EXPECT_GT(taken, 0);
    }

    // 4. A hundred streams dropped in the middle of their first message, ten
    // at a time: each place is free again at once.
    for (int round = 0; round < 10; ++round) {
        std::vector<std::unique_ptr<serve_client::Stream>> pages;
        for (int i = 0; i < 10; ++i) {
            pages.push_back(std::make_unique<serve_client::Stream>(port));
            ASSERT_TRUE(pages.back()->open()) << pages.back()->status() << " " << pages.back()->body();
        }
        for (auto& p : pages) p->drop();
        pages.clear();
        const auto dropped = Clock::now();
        while (server.streams() > 0 && seconds_since(dropped) < 2) std::this_thread::sleep_for(5ms);
        ASSERT_EQ(server.streams(), 0) << "round " << round;
        if (kFigures) {
            EXPECT_LT(seconds_since(dropped), 1.0) << "round " << round;
        }
    }

    // 5. A hundred reconnects, as a page reloaded again and again: never
    // refused, the whole picture each time.
    for (int i = 0; i < 100; ++i) {
        serve_client::Stream page(port);
        ASSERT_TRUE(page.open()) << "reconnect " << i << ": " << page.status() << " " << page.body();
        const auto first = page.next();
        ASSERT_TRUE(first) << "reconnect " << i;
        const auto m = serve_client::read_message(*first);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->header["tiles"].size(), 1u);
        if (i % 2 == 0) page.close();
    }

    // The panel kept its rate all along, and serves as before.
    const double elapsed = seconds_since(start);
    const long frames = server.frames() - frames_at_start;
    if (kFigures) {
        EXPECT_GE(double(frames), 0.85 * host::serve::kFramesPerSecond * elapsed)
            << frames << " frames in " << elapsed << " s";
    }
    answers_within(1000ms, "after it all");
    const auto wait = Clock::now();
    while (server.streams() > 0 && seconds_since(wait) < 2) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(server.streams(), 0);

    const double after = resident_mib();
    RecordProperty("quiet_mib", std::to_string(quiet));
    RecordProperty("after_mib", std::to_string(after));
    std::printf("resident memory: %.1f MiB quiet, %.1f MiB after; %ld frames in %.1f s\n", quiet, after, frames,
                elapsed);
    if (kFigures) {
        EXPECT_LT(after - quiet, 32.0) << "resident memory grew from " << quiet << " MiB to " << after << " MiB";
    }
    EXPECT_GT(server.stop(), 0u);
}

// A client that asks leave before sending its body (curl does for a body
// over a kilobyte, and waits a second for it) gets it at once and then its
// answer; a body too large is refused without being asked for, and an
// HTTP/1.0 request's expectation is ignored.
TEST(ServeExpect, LeaveToSendTheBodyIsGivenAtOnce) {
    host::serve::ServerOptions options{{GAUGES_DIR, PANELS_DIR "/Torvane/panel.cfg", {}}, 0, {}};
    host::serve::Server server(std::move(options));
    const int port = server.start();
    const std::string body = R"({"on": true})";
    const struct {
        const char* version;
        const char* expect;
        std::size_t length;
        const char* first;  // how the first header block the server sends starts
        bool body_after;    // the body goes after that block (else with the headers)
        const char* last;   // how the answer after the body starts
    } cases[] = {
        {"1.1", "100-continue", body.size(), "HTTP/1.1 100 Continue\r\n\r\n", true, "HTTP/1.1 200"},
        {"1.1", "100-Continue", body.size(), "HTTP/1.1 100 Continue\r\n\r\n", true, "HTTP/1.1 200"},
        {"1.1", "100-continue", 70000, "HTTP/1.1 413", false, nullptr},
        {"1.0", "100-continue", body.size(), "HTTP/1.0 200", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("HTTP/") + c.version + ", Expect: " + c.expect + ", " + std::to_string(c.length));
        Raw client(port);
        ASSERT_TRUE(client.connected());
        std::string request = std::string("POST /api/night HTTP/") + c.version + "\r\nHost: 127.0.0.1:" +
                              std::to_string(port) + "\r\nContent-Type: application/json\r\nExpect: " + c.expect +
                              "\r\nContent-Length: " + std::to_string(c.length) + "\r\n\r\n";
        if (!c.body_after && c.length == body.size()) request += body;
        ASSERT_TRUE(client.send(request));
        const std::string first = client.head();
        EXPECT_EQ(first.rfind(c.first, 0), 0u) << first;
        if (!c.body_after) continue;
        ASSERT_TRUE(client.send(body));
        const std::string last = client.head();
        EXPECT_EQ(last.rfind(c.last, 0), 0u) << last;
    }
    EXPECT_GT(server.stop(), 0u);
}

}  // namespace

// Prints what the C library's snprintf makes of many formats and values, one
// line each. Built natively and for Windows, the two outputs must be equal:
// the conformance run compares them. Values come from a fixed pseudo-random
// sequence (the same on both) besides the hard cases: ties that round to
// even, narrowed floats, subnormals, the largest values, infinities and
// not-a-numbers of both signs. Also formats with several conversions,
// '*' widths, %n and output cut short by a small buffer.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace {

std::uint64_t state = 0x9E3779B97F4A7C15ull;

std::uint64_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

// Doubles of every kind: readout-like values narrowed to float, decimal
// fractions, and raw bit patterns.
double value(int i) {
    const std::uint64_t r = next();
    switch (i % 4) {
        case 0: return static_cast<float>(static_cast<double>(static_cast<std::int64_t>(r % 2000001) - 1000000) / 1000.0);
        case 1: return static_cast<float>(static_cast<double>(static_cast<std::int64_t>(r % 200001) - 100000) * 0.005);
        case 2: {
            double d;
            std::memcpy(&d, &r, sizeof d);
            return d;
        }
        default: return static_cast<double>(static_cast<std::int64_t>(r % 20001) - 10000) * 0.05;
    }
}

void line(const char* format, const char* text, int n) { std::printf("%s|%s|%d\n", format, text, n); }

}  // namespace

int main() {
#if defined(_WIN32)
    _setmode(_fileno(stdout), _O_BINARY);  // "\n" as on Linux
#endif
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double specials[] = {nan, -nan, inf, -inf, 0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.15f, 99.95f, 0.125, 0.045,
                               9.995, 5e-324, -1e-310, 1e-40f, 3.4028234663852886e38, 1.7976931348623157e308,
                               2147483648.5, 16777217.0, 0.1, 1e22, 123456789012345678901234567890.0};
    const char* formats[] = {"%03.0f", "%.0f",   "%05.0f", "%05.1f", "%02.0f", "%04.1f", "+%04.1f", "+%04.0f",
                             "%04.2f", "%0.0f",  "%04.0f", "%5.1f",  "%06.0f", "%05.2f", " %05.0f", "%1.0f",
                             "%f",     "%.3f",   "%+.1f",  "% .1f",  "%-7.1f|", "%F",    "%#.0f",   "%e",
                             "%E",     "%.10e",  "%g",     "%G",     "%.17g",   "%+08.2f", "%-+9.3e|", "%#g"};
    char text[512];
    for (const char* format : formats) {
        for (const double v : specials) line(format, text, std::snprintf(text, sizeof text, format, v));
        for (int i = 0; i < 400; ++i) line(format, text, std::snprintf(text, sizeof text, format, value(i)));
    }

    const char* int_formats[] = {"%d", "%5d", "%-5d|", "%05d", "%+d", "% d", "%u", "%x", "%#X", "%o", "%#o", "%.3d"};
    for (const char* format : int_formats) {
        for (int i = 0; i < 100; ++i) {
            const int v = static_cast<int>(next());
            line(format, text, std::snprintf(text, sizeof text, format, v));
        }
    }

    // Several conversions in one format, some of them negative not-a-numbers.
    int count = 0, later = 0;
    int n = std::snprintf(text, sizeof text, "%s=%05.1f (%d%%) %c %lld %hd %hhu %zu %8.3s|", "v", -nan, -42, 'x',
                          -9000000000LL, static_cast<short>(-7), static_cast<unsigned char>(200), sizeof(double),
                          "truncate");
    line("mixed", text, n);
    n = std::snprintf(text, sizeof text, "%*.*f|%-*f|%*d|%.*e", 9, 2, -nan, 6, -nan, -6, 17, 3, -inf);
    line("stars", text, n);
    n = std::snprintf(text, sizeof text, "a%fb%nc%5sd%n", -nan, &count, "xy", &later);
    std::printf("n|%s|%d|%d|%d\n", text, n, count, later);
    n = std::snprintf(text, sizeof text, "%Lf %LE %Lg", -static_cast<long double>(nan), static_cast<long double>(0.1),
                      static_cast<long double>(-inf));
    line("long double", text, n);

    // Output cut short: the count is of the whole text, the buffer holds its start.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{6}}) {
        char small[8] = "#######";
        n = std::snprintf(size == 0 ? nullptr : small, size, "%05.1f%f", -nan, 2.5);
        std::printf("cut %zu|%s|%d\n", size, size == 0 ? "" : small, n);
    }
    return 0;
}

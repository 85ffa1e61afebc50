// Windows only: glibc's text for a negative not-a-number in formatted output.
//
// The Windows builds format with mingw-w64's C99 printf (__USE_MINGW_ANSI_STDIO),
// which gives the same characters as glibc for every conversion but one: it
// drops the sign of a not-a-number, printing "nan" where glibc prints "-nan".
// A gauge's readout narrows and negates values that may not be numbers, and its
// text must read the same on every platform, so every Windows module and
// program is linked with --wrap for __mingw_vsnprintf and __mingw_snprintf
// (platform/CMakeLists.txt). These wrappers print such a conversion as glibc
// does: the sign, "nan" or "NAN", padded with spaces to the width (glibc
// ignores the precision and the 0 and # flags there). Any other format goes to
// mingw-w64's own formatter unchanged. Nothing is allocated: gauge callbacks
// format through here.
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cwchar>

extern "C" int __real___mingw_vsnprintf(char* buffer, std::size_t size, const char* format, va_list args);
extern "C" int __wrap___mingw_vsnprintf(char* buffer, std::size_t size, const char* format, va_list args);
extern "C" int __wrap___mingw_snprintf(char* buffer, std::size_t size, const char* format, ...);

namespace {

enum class Length { None, hh, h, l, ll, L, j, z, t, I32, I64 };

// One conversion, parsed; '*' widths and precisions already taken from the
// arguments.
struct Conversion {
    bool minus = false, plus = false, space = false, zero = false, hash = false, quote = false;
    int width = -1;
    int precision = -1;
    Length length = Length::None;
    char conversion = 0;
};

bool is_float(char c) {
    return c == 'f' || c == 'F' || c == 'e' || c == 'E' || c == 'g' || c == 'G' || c == 'a' || c == 'A';
}

int read_number(const char*& p) {
    int n = 0;
    while (*p >= '0' && *p <= '9') n = n * 10 + (*p++ - '0');
    return n;
}

// Parses the conversion after '%' at p (not "%%"), taking '*' arguments from
// args. False for what this layer does not take apart (positional arguments,
// unknown lengths or conversions): the caller then leaves the whole format to
// mingw-w64.
bool parse(const char*& p, Conversion& s, va_list& args) {
    for (;; ++p) {
        if (*p == '-') s.minus = true;
        else if (*p == '+') s.plus = true;
        else if (*p == ' ') s.space = true;
        else if (*p == '0') s.zero = true;
        else if (*p == '#') s.hash = true;
        else if (*p == '\'') s.quote = true;
        else break;
    }
    if (*p == '*') {
        ++p;
        s.width = va_arg(args, int);
        if (s.width < 0) {
            s.minus = true;
            s.width = -s.width;
        }
    } else if (*p >= '0' && *p <= '9') {
        s.width = read_number(p);
        if (*p == '$') return false;
    }
    if (*p == '.') {
        ++p;
        if (*p == '*') {
            ++p;
            s.precision = va_arg(args, int);
            if (s.precision < 0) s.precision = -1;
        } else {
            s.precision = read_number(p);
        }
    }
    switch (*p) {
        case 'h': s.length = p[1] == 'h' ? (++p, Length::hh) : Length::h; ++p; break;
        case 'l': s.length = p[1] == 'l' ? (++p, Length::ll) : Length::l; ++p; break;
        case 'L': s.length = Length::L; ++p; break;
        case 'j': s.length = Length::j; ++p; break;
        case 'z': s.length = Length::z; ++p; break;
        case 't': s.length = Length::t; ++p; break;
        case 'I':
            if (p[1] == '6' && p[2] == '4') s.length = Length::I64, p += 3;
            else if (p[1] == '3' && p[2] == '2') s.length = Length::I32, p += 3;
            else s.length = Length::z, p += 1;
            break;
        default: break;
    }
    s.conversion = *p;
    if (s.conversion == 0) return false;
    ++p;
    switch (s.conversion) {
        case 'd': case 'i': case 'o': case 'u': case 'x': case 'X': case 'c': case 'C':
        case 's': case 'S': case 'p': case 'n':
            return true;
        default: return is_float(s.conversion);
    }
}

// The argument of one conversion, taken with the type its length names.
struct Arg {
    long long i = 0;
    unsigned long long u = 0;
    long double ld = 0;
    double d = 0;
    void* ptr = nullptr;
};

bool is_signed(char c) { return c == 'd' || c == 'i'; }

void take(const Conversion& s, Arg& a, va_list& args) {
    const char c = s.conversion;
    if (is_float(c)) {
        if (s.length == Length::L) a.ld = va_arg(args, long double);
        else a.d = va_arg(args, double);
    } else if (c == 's' || c == 'S' || c == 'p' || c == 'n') {
        a.ptr = va_arg(args, void*);
    } else if (c == 'c' || c == 'C') {
        a.i = va_arg(args, int);  // a wint_t, like a char, arrives promoted to int
    } else if (is_signed(c)) {
        switch (s.length) {
            case Length::l: a.i = va_arg(args, long); break;
            case Length::ll: case Length::I64: a.i = va_arg(args, long long); break;
            case Length::j: a.i = va_arg(args, std::intmax_t); break;
            case Length::z: case Length::t: a.i = va_arg(args, std::ptrdiff_t); break;
            default: a.i = va_arg(args, int); break;
        }
    } else {
        switch (s.length) {
            case Length::l: a.u = va_arg(args, unsigned long); break;
            case Length::ll: case Length::I64: a.u = va_arg(args, unsigned long long); break;
            case Length::j: a.u = va_arg(args, std::uintmax_t); break;
            case Length::z: case Length::t: a.u = va_arg(args, std::size_t); break;
            default: a.u = va_arg(args, unsigned); break;
        }
    }
}

bool negative_nan(const Conversion& s, const Arg& a) {
    if (!is_float(s.conversion)) return false;
    return s.length == Length::L ? std::isnan(a.ld) && std::signbit(a.ld) : std::isnan(a.d) && std::signbit(a.d);
}

// Where the text goes: at most size - 1 characters and a terminating zero,
// while counting every character the whole text would have.
struct Out {
    char* buffer;
    std::size_t size;
    std::size_t length = 0;

    char* at() const { return length < size ? buffer + length : nullptr; }
    std::size_t room() const { return length < size ? size - length : 0; }
    void put(char c) {
        if (length + 1 < size) buffer[length] = c;
        ++length;
    }
    void finish() {
        if (size > 0) buffer[length < size ? length : size - 1] = '\0';
    }
};

int real_piece(char* buffer, std::size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = __real___mingw_vsnprintf(buffer, size, format, args);
    va_end(args);
    return n;
}

// The conversion written back as text, with '*' replaced by its value.
void conversion_text(const Conversion& s, char* text) {
    char* t = text;
    *t++ = '%';
    if (s.minus) *t++ = '-';
    if (s.plus) *t++ = '+';
    if (s.space) *t++ = ' ';
    if (s.zero) *t++ = '0';
    if (s.hash) *t++ = '#';
    if (s.quote) *t++ = '\'';
    auto number = [&t](int n) {
        char digits[12];
        int k = 0;
        do digits[k++] = char('0' + n % 10);
        while ((n /= 10) != 0);
        while (k > 0) *t++ = digits[--k];
    };
    if (s.width >= 0) number(s.width);
    if (s.precision >= 0) {
        *t++ = '.';
        number(s.precision);
    }
    const char* length = "";
    switch (s.length) {
        case Length::hh: length = "hh"; break;
        case Length::h: length = "h"; break;
        case Length::l: length = "l"; break;
        case Length::ll: length = "ll"; break;
        case Length::L: length = "L"; break;
        case Length::j: length = "j"; break;
        case Length::z: length = "z"; break;
        case Length::t: length = "t"; break;
        case Length::I32: length = "I32"; break;
        case Length::I64: length = "I64"; break;
        case Length::None: break;
    }
    while (*length) *t++ = *length++;
    *t++ = s.conversion;
    *t = '\0';
}

void put_piece(Out& out, const Conversion& s, const Arg& a) {
    if (s.conversion == 'n') {
        if (a.ptr == nullptr) return;
        switch (s.length) {
            case Length::hh: *static_cast<signed char*>(a.ptr) = static_cast<signed char>(out.length); break;
            case Length::h: *static_cast<short*>(a.ptr) = static_cast<short>(out.length); break;
            case Length::l: *static_cast<long*>(a.ptr) = static_cast<long>(out.length); break;
            case Length::ll: case Length::I64: *static_cast<long long*>(a.ptr) = static_cast<long long>(out.length); break;
            default: *static_cast<int*>(a.ptr) = static_cast<int>(out.length); break;
        }
        return;
    }
    if (negative_nan(s, a)) {
        const bool upper = s.conversion >= 'A' && s.conversion <= 'Z';
        const char* text = upper ? "-NAN" : "-nan";
        const int pad = s.width > 4 ? s.width - 4 : 0;
        if (!s.minus) for (int k = 0; k < pad; ++k) out.put(' ');
        for (const char* c = text; *c; ++c) out.put(*c);
        if (s.minus) for (int k = 0; k < pad; ++k) out.put(' ');
        return;
    }
    // Integers go back to mingw-w64 as the widest type, narrowed first as
    // their own length says.
    Conversion piece = s;
    Arg value = a;
    if (is_signed(s.conversion)) {
        if (s.length == Length::hh) value.i = static_cast<signed char>(a.i);
        if (s.length == Length::h) value.i = static_cast<short>(a.i);
        piece.length = Length::ll;
    } else if (s.conversion == 'o' || s.conversion == 'u' || s.conversion == 'x' || s.conversion == 'X') {
        if (s.length == Length::hh) value.u = static_cast<unsigned char>(a.u);
        if (s.length == Length::h) value.u = static_cast<unsigned short>(a.u);
        piece.length = Length::ll;
    }
    char text[48];
    conversion_text(piece, text);
    int n;
    const char c = s.conversion;
    if (is_float(c)) {
        n = s.length == Length::L ? real_piece(out.at(), out.room(), text, value.ld)
                                  : real_piece(out.at(), out.room(), text, value.d);
    } else if (c == 's' || c == 'S' || c == 'p') {
        n = real_piece(out.at(), out.room(), text, value.ptr);
    } else if (c == 'c' || c == 'C') {
        n = real_piece(out.at(), out.room(), text, static_cast<int>(value.i));
    } else if (is_signed(c)) {
        n = real_piece(out.at(), out.room(), text, value.i);
    } else {
        n = real_piece(out.at(), out.room(), text, value.u);
    }
    if (n > 0) out.length += static_cast<std::size_t>(n);
}

// True when some floating conversion of the format gets a negative
// not-a-number; false also for formats this layer leaves to mingw-w64.
bool needs_glibc_sign(const char* format, va_list args) {
    for (const char* p = format; *p;) {
        if (*p++ != '%') continue;
        if (*p == '%') {
            ++p;
            continue;
        }
        Conversion s;
        if (!parse(p, s, args)) return false;
        Arg a;
        take(s, a, args);
        if (negative_nan(s, a)) return true;
    }
    return false;
}

}  // namespace

extern "C" int __wrap___mingw_vsnprintf(char* buffer, std::size_t size, const char* format, va_list args) {
    va_list scan;
    va_copy(scan, args);
    const bool rewrite = format != nullptr && needs_glibc_sign(format, scan);
    va_end(scan);
    if (!rewrite) return __real___mingw_vsnprintf(buffer, size, format, args);

    Out out{buffer, buffer != nullptr ? size : 0};
    va_list walk;
    va_copy(walk, args);
    for (const char* p = format; *p;) {
        if (*p != '%') {
            out.put(*p++);
            continue;
        }
        ++p;
        if (*p == '%') {
            out.put(*p++);
            continue;
        }
        Conversion s;
        parse(p, s, walk);
        Arg a;
        take(s, a, walk);
        put_piece(out, s, a);
    }
    va_end(walk);
    out.finish();
    return static_cast<int>(out.length);
}

extern "C" int __wrap___mingw_snprintf(char* buffer, std::size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = __wrap___mingw_vsnprintf(buffer, size, format, args);
    va_end(args);
    return n;
}

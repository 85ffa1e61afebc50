// The one kind of fault the host reports to its user.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace host {

// A fault the host reports to its user: an unknown or malformed module, a
// bad name, a bad scenario or token value. The message is one clear line.
class HostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The most characters of the user's own input an error message quotes.
inline constexpr std::size_t kMaxQuoted = 80;

// Input as an error message quotes it: cut to kMaxQuoted characters with
// "..." after, so that a megabyte of input never becomes a megabyte line.
inline std::string excerpt(std::string_view text, std::size_t max = kMaxQuoted) {
    if (text.size() <= max) return std::string(text);
    return std::string(text.substr(0, max)) + "...";
}

}  // namespace host

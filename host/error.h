// The one kind of fault the host reports to its user.
#pragma once

#include <stdexcept>

namespace host {

// A fault the host reports to its user: an unknown or malformed module, a
// bad name, a bad scenario or token value. The message is one clear line.
class HostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace host

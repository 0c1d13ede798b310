#pragma once

#include <stdexcept>
#include <string>

namespace tessaport {

// The one exception type of the system: it carries the message a user or a
// log reader sees.
class TError : public std::runtime_error {
public:
    explicit TError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace tessaport

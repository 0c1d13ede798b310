#pragma once

#include <functional>
#include <string>

#include "platform/error.h"

namespace tessaport::test {

// The message of the error the action raises, or "(no error)".
inline std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const TError& error) {
        return error.what();
    }
    return "(no error)";
}

}  // namespace tessaport::test

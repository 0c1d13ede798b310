#include "session/session_object_factory.h"

#include <algorithm>

#include "platform/error.h"

namespace tessaport {

bool TSessionObjectFactory::IsSessionFile(const std::string& fileName) const {
    const size_t slash = fileName.find_last_of('/');
    const size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    const std::string extension = fileName.substr(dot + 1);
    return std::find(extensions_.begin(), extensions_.end(), extension) != extensions_.end();
}

bool TSessionObjectFactory::RunSession(const std::string&, const std::string&) {
    throw TError("Running sessions is not available in this build.");
}

}  // namespace tessaport

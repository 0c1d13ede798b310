#pragma once

#include <string>
#include <vector>

namespace tessaport {

// Creates sessions of the registered kinds and recognises their files.
class TSessionObjectFactory {
public:
    virtual ~TSessionObjectFactory() = default;

    // Registers a session file extension (without the dot).
    void RegisterExtension(const std::string& extension) { extensions_.push_back(extension); }
    // True when the file's extension, compared exactly, is a registered one.
    bool IsSessionFile(const std::string& fileName) const;

    // Loads and runs the session file, appending the conversion log to the
    // log file. Returns false when any item did not convert completely.
    virtual bool RunSession(const std::string& sessionFile, const std::string& logFile);

private:
    std::vector<std::string> extensions_;
};

}  // namespace tessaport

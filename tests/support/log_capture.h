#pragma once

#include <string>

#include "log/log.h"

namespace tessaport::test {

// Collects the global logger's messages while it lives.
class TLogCapture {
public:
    TLogCapture() { TLog::GetGlobalLogger().AddAppender(&appender_); }
    ~TLogCapture() { TLog::GetGlobalLogger().RemoveAppender(&appender_); }
    TLogCapture(const TLogCapture&) = delete;
    TLogCapture& operator=(const TLogCapture&) = delete;

    std::string Text() const { return appender_.GetText(); }
    bool Contains(const std::string& text) const { return Text().find(text) != std::string::npos; }
    // A logged message equal to the text (after its level tag).
    bool HasMessage(const std::string& message) const {
        const std::string text = Text();
        for (const char* tag : {"[debug]\t", "[info]\t", "[warn]\t", "[error]\t", "[fatal]\t"})
            if (text.find(std::string(tag) + message + "\r\n") != std::string::npos) return true;
        return false;
    }

private:
    TMemoryLogAppender appender_;
};

}  // namespace tessaport::test

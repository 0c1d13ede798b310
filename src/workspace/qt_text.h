#pragma once

#include <QString>

#include <string>

namespace tessaport {

// The core keeps UTF-8 std::string; the window converts at its boundary only.
inline QString ToQt(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string FromQt(const QString& text) {
    return text.toUtf8().toStdString();
}

}  // namespace tessaport

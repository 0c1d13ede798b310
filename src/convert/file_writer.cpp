/*
 * Writes converted rows to text files. An encoding name selects a byte form and an optional
 * byte-order mark. Date macros in the file name are filled from the local time when the name is
 * set. The flat writer owns one stdio stream: OpenFile must run before any write, and AfterWork
 * flushes and closes it. The CSV writer builds each row in rowText_ between StartRow and Write,
 * after an optional header written at BeforeWork.
 */
#include "convert/file_writer.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/error.h"
#include "platform/strings.h"
#include "platform/unicode.h"

namespace tessaport {

TEncodingForm EncodingFormOf(const std::string& name) {
    // No name chosen: UTF-8, which the sqlite3 shell reads, rather than
    // UTF-16 without a byte-order mark, which no reader can tell apart.
    if (name.empty()) return {TFileEncoding::Utf8, ""};
    // Letter case does not choose the byte form: a hand-written "utf-8"
    // meaning UTF-16 would give a script that no reader can run.
    if (SameText(name, "ANSI")) return {TFileEncoding::Ansi, ""};
    // Checked before the general UTF-8 test below, which would also match this name and drop the
    // mark.
    if (SameText(name, "UTF-8 + BOM")) return {TFileEncoding::Utf8, "\xEF\xBB\xBF"};
    // Matches "UTF-8" anywhere in the name, in any letter case, such as "utf-8 (no BOM)".
    if (UpperCase(name).find("UTF-8") != std::string::npos) return {TFileEncoding::Utf8, ""};
    if (SameText(name, "Unicode")) return {TFileEncoding::Utf16LE, "\xFF\xFE"};
    if (SameText(name, "Unicode Big Endian")) return {TFileEncoding::Utf16BE, "\xFE\xFF"};
    return {TFileEncoding::Utf16LE, ""};
}

std::string ExpandDateMacros(const std::string& fileName, std::time_t now) {
    // A name without '#' holds no macro, so the clock conversion is skipped.
    if (fileName.find('#') == std::string::npos) return fileName;
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[8];
    const auto two = [&](int value) {
        // value % 100 keeps the output to two digits, so the 8-byte buffer always suffices.
        std::snprintf(buffer, sizeof buffer, "%02d", value % 100);
        return std::string(buffer);
    };
    const std::pair<const char*, std::string> macros[] = {
        {"#yyyy#", std::to_string(local.tm_year + 1900)}, {"#mm#", two(local.tm_mon + 1)},
        {"#dd#", two(local.tm_mday)},                     {"#hh#", two(local.tm_hour)},
        {"#mi#", two(local.tm_min)},                      {"#ss#", two(local.tm_sec)},
    };
    std::string out = fileName;
    for (const auto& [macro, value] : macros) {
        const std::string lower = macro;
        // Each search runs on a freshly lower-cased copy so that "#YYYY#" also matches, and
        // resumes after the inserted value.
        for (size_t at = LowerCase(out).find(lower); at != std::string::npos; at = LowerCase(out).find(lower, at)) {
            out.replace(at, lower.size(), value);
            at += value.size();
        }
    }
    return out;
}

void TFileWriter::SetFileName(const std::string& name) {
    fileName_ = name;
    // Expanded once, when the name is set; FileName returns this expanded form, so a file opened
    // later keeps the earlier time.
    expandedFileName_ = ExpandDateMacros(name, std::time(nullptr));
}

TFlatFileWriter::~TFlatFileWriter() = default;

void TFlatFileWriter::OpenFile() {
    namespace fs = std::filesystem;
    const fs::path file(FileName());
    std::error_code ignored;
    // Errors creating folders or moving the old file are ignored; a resulting problem can surface
    // when fopen fails below.
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ignored);
    if (fs::exists(file, ignored)) {
        // Any older .bak is removed first so that the rename can take its place.
        const fs::path backup = FileName() + ".bak";
        fs::remove(backup, ignored);
        fs::rename(file, backup, ignored);
    }
    // Binary mode means no newline translation alters the encoded bytes.
    stream_.reset(std::fopen(FileName().c_str(), "w+b"));
    if (!stream_) throw TError("I/O error " + std::to_string(errno) + ": " + FileName() + ": " + std::strerror(errno));
    // A run that writes nothing leaves the file with one empty line.
    std::fwrite("\r\n", 1, 2, stream_.get());
    std::fflush(stream_.get());
    // Rewinding puts later writes, starting with the byte-order mark, at the start of the file
    // over the placeholder.
    std::rewind(stream_.get());
    const TEncodingForm form = EncodingFormOf(Encoding());
    // WriteText reads form_ on every later call.
    form_ = form.encoding;
    if (!form.byteOrderMark.empty()) WriteBytes(form.byteOrderMark);
}

void TFlatFileWriter::WriteBytes(std::string_view bytes) {
    if (!stream_) throw TError("The file " + FileName() + " is not open");
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream_.get()) != bytes.size())
        throw TError("I/O error " + std::to_string(errno) + ": " + FileName() + ": " + std::strerror(errno));
}

void TFlatFileWriter::WriteText(std::string_view text) {
    switch (form_) {
        case TFileEncoding::Ansi:
        case TFileEncoding::Utf8:
            // The system's 8-bit code page is UTF-8 here.
            WriteBytes(text);
            return;
        case TFileEncoding::Utf16LE:
        case TFileEncoding::Utf16BE:
            // converted_ is reused across calls; AppendUtf16Bytes appends, hence the clear.
            converted_.clear();
            AppendUtf16Bytes(converted_, text, form_ == TFileEncoding::Utf16LE);
            WriteBytes(converted_);
            return;
    }
}

void TFlatFileWriter::AfterWork() {
    if (!stream_) return;
    // The flush result is taken before closing so that a buffered write error is reported; the
    // stream is closed even when the flush failed.
    const bool failed = std::fflush(stream_.get()) != 0;
    stream_.reset();
    if (failed) throw TError("I/O error " + std::to_string(errno) + ": " + FileName());
}

void TTxtWriter::AppendQuoted(std::string& line, std::string_view text) const {
    line += quote_;
    for (const char c : text) {
        // A CR becomes a blank and an LF is dropped, so a CRLF pair turns into one blank.
        if (c == '\r') {
            line += ' ';
        } else if (c == '\n') {
            continue;
        } else {
            // Quotes are doubled only when the quote string is exactly one double quote; with any
            // other quote string the text passes unescaped.
            if (c == '"' && quote_ == "\"") line += '"';
            line += c;
        }
    }
    line += quote_;
}

void TTxtWriter::BeforeWork() {
    OpenFile();
    if (!header_) return;
    // Column names come from a catalogue or a file and may hold quotes or
    // line breaks like any value.
    const std::vector<std::string> names = FieldNames();
    std::string line;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) line += separator_;
        AppendQuoted(line, names[i]);
    }
    WriteText(line + "\r\n");
}

void TTxtWriter::SetValue(int index, std::string_view value, bool) {
    AppendQuoted(rowText_, value);
    // Values are appended in call order, and no separator follows the value at the last column
    // index.
    if (static_cast<size_t>(index) + 1 < ColumnCount()) rowText_ += separator_;
}

void TTxtWriter::Write() {
    // Rows end with CRLF, like the header.
    rowText_ += "\r\n";
    WriteText(rowText_);
}

}  // namespace tessaport

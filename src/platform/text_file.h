#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace tessaport {

// How a text file's bytes were (or are to be) encoded. `System` is the 8-bit
// system encoding, UTF-8 on this platform, with no byte-order mark.
enum class TTextEncoding { System, Utf8Bom, Utf16LE, Utf16BE };

// The byte-order-mark rule: EF BB BF selects UTF-8 (the mark dropped),
// FF FE UTF-16 little-endian and FE FF UTF-16 big-endian (converted to
// UTF-8); any other bytes are the system encoding, taken as they are.
std::string DecodeText(std::string_view bytes, TTextEncoding* detected = nullptr);
// The bytes of UTF-8 text in an encoding, with its byte-order mark if any.
std::string EncodeText(std::string_view text, TTextEncoding encoding);

// Splits text at CR LF, LF or CR. A final line break does not add an empty
// line; lines are not trimmed.
std::vector<std::string> SplitLines(std::string_view text);

// The raw bytes of a file; fails with "Cannot read <path>: <reason>".
std::string ReadFileBytes(const std::string& path);
// A text file's contents as UTF-8 by the byte-order-mark rule.
std::string ReadTextFile(const std::string& path, TTextEncoding* detected = nullptr);
std::vector<std::string> ReadTextFileLines(const std::string& path);

// Writes text in the 8-bit system encoding (UTF-8, no mark), replacing the
// file atomically.
void WriteTextFile(const std::string& path, std::string_view text);

// Replaces a file's contents so that a reader sees either the old or the new
// contents, never a mix, even after a crash: the bytes go to a new temporary
// file in the same folder, which is flushed to disk and then renamed over the
// target. A symbolic link is followed and its target replaced. An existing
// file keeps its permission bits; a new one gets `newFileMode` less the
// umask. On failure the temporary file is removed, the old file is untouched
// and the error "Cannot write <path>: <reason>" is raised.
void WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t newFileMode = 0666);

}  // namespace tessaport

#pragma once

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "convert/data_writer.h"

namespace tessaport {

// The byte form of an encoding name of file output: "ANSI", "UTF-8 + BOM",
// any other name holding "UTF-8", "Unicode", "Unicode Big Endian"; any other
// name (the empty one too) is UTF-16 little-endian without a mark.
enum class TFileEncoding { Ansi, Utf8, Utf16LE, Utf16BE };
struct TEncodingForm {
    TFileEncoding encoding;
    std::string byteOrderMark;
};
TEncodingForm EncodingFormOf(const std::string& name);

// "#yyyy#", "#mm#", "#dd#", "#hh#", "#mi#", "#ss#" in any letter case.
std::string ExpandDateMacros(const std::string& fileName, std::time_t now);

// A writer whose destination is a file.
class TFileWriter : public TDataWriter {
public:
    void SetFileName(const std::string& name);
    const std::string& FileName() const { return expandedFileName_; }
    void SetEncoding(const std::string& name) { encoding_ = name; }
    void SetFieldNames(const std::vector<std::string>& names) { fieldNames_ = names; }
    std::vector<std::string> FieldNames() override { return fieldNames_; }
    std::string Description() override { return "To File: " + expandedFileName_; }
    void InitBySourceTableStruct(TTableStruct& source) override { fieldNames_ = source.FieldNames; }

protected:
    const std::string& Encoding() const { return encoding_; }
    size_t ColumnCount() const { return fieldNames_.size(); }
    std::string rowText_;

private:
    std::string encoding_;
    std::string fileName_;
    std::string expandedFileName_;
    std::vector<std::string> fieldNames_;
};

// Writes text into one file in the chosen encoding.
class TFlatFileWriter : public TFileWriter {
public:
    ~TFlatFileWriter() override;
    // Creates missing folders, keeps an existing file as ".bak", creates the
    // file and writes the byte-order mark.
    void OpenFile();
    void WriteText(std::string_view text);
    void AfterWork() override;

protected:
    void WriteBytes(std::string_view bytes);

private:
    struct TFileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, TFileCloser> stream_;
    TFileEncoding form_ = TFileEncoding::Utf8;
    std::string converted_;
};

// CSV lines: every value quoted, line breaks inside values replaced.
class TTxtWriter : public TFlatFileWriter {
public:
    void SetSeparator(const std::string& separator) { separator_ = separator; }
    void SetQuoteChar(const std::string& quote) { quote_ = quote; }
    void SetHeaderLine(bool header) { header_ = header; }
    void BeforeWork() override;
    void StartRow() override { rowText_.clear(); }
    void SetValue(int index, std::string_view value, bool isNull) override;
    void Write() override;

private:
    // The text in quotes, inner quotes doubled, CR a blank, LF dropped.
    void AppendQuoted(std::string& line, std::string_view text) const;

    std::string separator_ = ",";
    std::string quote_;
    bool header_ = false;
};

}  // namespace tessaport

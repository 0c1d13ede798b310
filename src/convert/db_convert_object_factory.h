#pragma once

#include <memory>
#include <string>

namespace tessaport {

class TDateFormatParser;
class TDBConnection;
class TDBReader;
class TUniDBWriter;

// The per-connection factory of readers, writers and date parsers.
class TDBConvertObjectFactory {
public:
    TDBConvertObjectFactory();
    virtual ~TDBConvertObjectFactory();

    void SetConnection(TDBConnection* connection) { connection_ = connection; }
    TDBConnection* Connection() const { return connection_; }
    // KindCode of the connection's provider name.
    std::string GetDBType() const;
    // The DB2 reader for "DB2", the generic reader for any other kind, given
    // the connection.
    std::unique_ptr<TDBReader> CreateReader() const;
    // CreateReader with the configured read buffer as rows per fetch.
    std::unique_ptr<TDBReader> CreateReaderWithFetch() const;
    std::unique_ptr<TUniDBWriter> CreateWriter() const;
    static std::unique_ptr<TDateFormatParser> CreateDateFormatParser(const std::string& kind);

private:
    TDBConnection& RequireConnection() const;

    TDBConnection* connection_ = nullptr;
};

}  // namespace tessaport

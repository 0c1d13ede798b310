#pragma once

#include <memory>
#include <string>

namespace tessaport {

class TDateFormatParser;
class TDBConnection;
class TDBDictionary;
class TDBLogon;
class TDBReader;
class TUniDBWriter;
class TUniSqlExecutor;

// The per-database factory: logon (with its connection) of one database kind.
class TDBObjectFactory {
public:
    explicit TDBObjectFactory(std::string kind);
    // With a logon made elsewhere (tests, other front ends).
    TDBObjectFactory(std::string kind, std::unique_ptr<TDBLogon> logon);
    virtual ~TDBObjectFactory();

    virtual std::string GetDBType() const { return kind_; }
    // The dictionary of the logon's connection. It is made with the factory
    // when its class is registered by then, else on first use.
    virtual TDBDictionary& GetDictionary();
    virtual TDBLogon& GetLogon() { return *logon_; }
    TDBConnection& GetConnection();
    TUniSqlExecutor& GetSqlExecutor() { return *executor_; }
    // Runs a script of statements on the logon's connection; true when every
    // statement succeeded.
    virtual bool ExecuteSqlScript(const std::string& text);

    static std::unique_ptr<TDBLogon> CreateLogon(const std::string& kind);
    // The dictionary class of the connection's provider, given the connection.
    static std::unique_ptr<TDBDictionary> CreateDictionary(TDBConnection& connection);

private:
    std::string kind_;
    // Freed in the order executor, dictionary, logon.
    std::unique_ptr<TDBLogon> logon_;
    std::unique_ptr<TDBDictionary> dictionary_;
    std::unique_ptr<TUniSqlExecutor> executor_;
};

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

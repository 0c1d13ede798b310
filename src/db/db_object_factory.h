#pragma once

#include <memory>
#include <string>

namespace tessaport {

class TDBConnection;
class TDBDictionary;
class TDBLogon;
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

}  // namespace tessaport

#pragma once

#include <memory>
#include <string>

namespace tessaport {

class TDBConnection;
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
    virtual TDBLogon& GetLogon() { return *logon_; }
    TDBConnection& GetConnection();
    TUniSqlExecutor& GetSqlExecutor() { return *executor_; }
    // Runs a script of statements on the logon's connection; true when every
    // statement succeeded.
    virtual bool ExecuteSqlScript(const std::string& text);

    static std::unique_ptr<TDBLogon> CreateLogon(const std::string& kind);

private:
    std::string kind_;
    std::unique_ptr<TDBLogon> logon_;
    std::unique_ptr<TUniSqlExecutor> executor_;
};

// The per-connection factory of readers, writers and date parsers.
class TDBConvertObjectFactory {
public:
    TDBConvertObjectFactory();
    virtual ~TDBConvertObjectFactory();
};

}  // namespace tessaport

#pragma once

#include <memory>
#include <string>

namespace tessaport {

class TDBConnection;

class TSqlExecutor {
public:
    virtual ~TSqlExecutor() = default;
    // True when every statement ran; the first failure raises with the
    // database's message, the statements before it stay executed.
    virtual bool Execute(const std::string& text) = 0;
};

// Runs scripts of several statements on a connection.
class TUniSqlExecutor : public TSqlExecutor {
public:
    void SetConnection(TDBConnection* connection) { connection_ = connection; }
    bool Execute(const std::string& text) override;

private:
    TDBConnection* connection_ = nullptr;
};

}  // namespace tessaport

#pragma once

#include <memory>
#include <string>

#include "platform/name_value_list.h"

namespace tessaport {

class TDBConnection;

// Everything kept for one of the two databases: its connection, tunnel and
// connection options.
class TDBLogon {
public:
    explicit TDBLogon(std::string kind);
    virtual ~TDBLogon();

    const std::string& Kind() const { return kind_; }
    TDBConnection& GetConnection() { return *connection_; }

    // Logon from a logon section of an INI file (a session file's "SourceDB"
    // or "TargetDB").
    virtual bool LoginFromIni(const std::string& fileName, const std::string& section);
    // Logon from the command-line parameters.
    virtual bool LoginFromCmd(const TNameValueList& params);
    virtual bool IsConnected() const;
    virtual void Disconnect();

private:
    std::string kind_;
    std::unique_ptr<TDBConnection> connection_;
};

}  // namespace tessaport

#pragma once

#include <string>

#include "platform/name_value_list.h"

namespace tessaport {

// Everything kept for one of the two databases: its connection, tunnel and
// connection options.
class TDBLogon {
public:
    explicit TDBLogon(std::string kind);
    virtual ~TDBLogon();

    const std::string& Kind() const { return kind_; }

    // Logon from a logon section of an INI file (a session file's "SourceDB"
    // or "TargetDB").
    virtual bool LoginFromIni(const std::string& fileName, const std::string& section);
    // Logon from the command-line parameters.
    virtual bool LoginFromCmd(const TNameValueList& params);
    virtual bool IsConnected() const;
    virtual void Disconnect();

private:
    std::string kind_;
};

}  // namespace tessaport

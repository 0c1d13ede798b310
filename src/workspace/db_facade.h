#pragma once

#include <string>

namespace tessaport {

class TDBObjectFactory;

// What the main window needs of one database: log off, whether it is
// connected, and the connection's display text.
class TDBFacade {
public:
    void SetFactory(TDBObjectFactory* factory) { factory_ = factory; }
    TDBObjectFactory* Factory() const { return factory_; }

    // True when the connection is closed afterwards.
    bool Logoff();
    bool IsConnected() const;
    // User + "@", server + ":", port + ":" when set, then the database; for
    // SQLite the file path.
    std::string ConnectionText() const;
    // The provider name of the connection: "DB2" or "SQLite".
    std::string KindName() const;

private:
    TDBObjectFactory* factory_ = nullptr;
};

}  // namespace tessaport

// A session file of each kind, loaded through the session object factory
// with both database factories present but never connected: whatever the
// file holds, loading ends in a session or in an error, and a loaded session
// that saves loads again.
#include <memory>

#include "convert/convert_global_store.h"
#include "db/db_global_store.h"
#include "convert/class_registrations.h"
#include "log/log.h"
#include "platform/app_config.h"
#include "db/db_dictionary.h"
#include "db/db_object_factory.h"
#include "db/table_creator.h"
#include "fuzz_support.h"
#include "fuzz_targets.h"
#include "platform/error.h"
#include "session/session_object_factory.h"
#include "session/task_session.h"

namespace tessaport::fuzz {

namespace {

class TUnconnectedWorld {
public:
    TUnconnectedWorld() {
        UDBGlobalStore::sourceFactory = &source_;
        UDBGlobalStore::targetFactory = &target_;
        UConvertGlobalStore::sessionObjectFactory = &sessions_;
    }
    ~TUnconnectedWorld() {
        UConvertGlobalStore::sessionObjectFactory = nullptr;
        UDBGlobalStore::sourceFactory = nullptr;
        UDBGlobalStore::targetFactory = nullptr;
    }
    TUnconnectedWorld(const TUnconnectedWorld&) = delete;
    TUnconnectedWorld& operator=(const TUnconnectedWorld&) = delete;

    TDBToDBSessionObjectFactory& Sessions() { return sessions_; }

private:
    // The factories below create their parts by registered class name.
    static bool Register() {
        TDebugHelper::Install();
        TAppConfig::Load();
        RegisterConversionClasses();
        RegisterDictionaryClasses();
        RegisterTableCreatorClasses();
        return true;
    }

    bool registered_ = Register();
    TDBObjectFactory source_{"DB2"};
    TDBObjectFactory target_{"Sqlite"};
    TDBToDBSessionObjectFactory sessions_;
};

}  // namespace

// The first byte picks the kind's extension, the rest is the file.
int FuzzSessionFile(const uint8_t* data, size_t size) {
    PrepareEnvironment();
    static TUnconnectedWorld world;
    if (size == 0) return 0;
    static const char* const kExtensions[] = {".uld", ".ulq", ".ula", ".uls"};
    const std::string extension = kExtensions[data[0] % 4];
    const std::string file = ScratchPath("session" + extension);
    WriteScratchFile(file, AsText(data + 1, size - 1));
    std::unique_ptr<TTaskSession> session;
    try {
        session = world.Sessions().OpenSession(file);
    } catch (const TError&) {
        return 0;
    }
    FuzzCheck(session != nullptr, "OpenSession returned no session and raised nothing");
    const std::string copy = ScratchPath("copy" + extension);
    std::remove(copy.c_str());
    try {
        session->SaveToFile(copy);
    } catch (const TError&) {
        return 0;  // a value no profile line can hold
    }
    try {
        world.Sessions().OpenSession(copy);
    } catch (const TError& error) {
        FuzzCheck(false, "a saved session does not load again", error.what());
    }
    return 0;
}

}  // namespace tessaport::fuzz

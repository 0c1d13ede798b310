/*
 * Looks up the process-wide source, target and session factories from the global stores and throws
 * a TError when one is absent.
 */
#include "session/session_stores.h"

#include "db/db_global_store.h"
#include "convert/convert_global_store.h"
#include "platform/error.h"
#include "session/session_object_factory.h"

namespace tessaport {

TDBObjectFactory& SourceDBFactory() {
    if (UDBGlobalStore::sourceFactory == nullptr) throw TError("No source database object factory.");
    return *UDBGlobalStore::sourceFactory;
}

TDBObjectFactory& TargetDBFactory() {
    if (UDBGlobalStore::targetFactory == nullptr) throw TError("No target database object factory.");
    return *UDBGlobalStore::targetFactory;
}

TConvertSessionObjectFactory& ConvertSessionFactory() {
    // The store holds a general session factory. A factory of any other class is treated like a
    // missing one and gives the same error.
    auto* factory = dynamic_cast<TConvertSessionObjectFactory*>(UConvertGlobalStore::sessionObjectFactory);
    if (factory == nullptr) throw TError("No convert session object factory.");
    return *factory;
}

}  // namespace tessaport

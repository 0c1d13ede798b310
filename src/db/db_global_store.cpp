/*
 * Both factory pointers stay null until the application object sets them.
 */
#include "db/db_global_store.h"

namespace tessaport {

TDBObjectFactory* UDBGlobalStore::sourceFactory = nullptr;
TDBObjectFactory* UDBGlobalStore::targetFactory = nullptr;

}  // namespace tessaport

/*
 * Defines the shared factory pointers and run-wide flags; they stay null or false until the
 * application sets them.
 */
#include "convert/convert_global_store.h"

namespace tessaport {

TDBConvertObjectFactory* UDBConvertGlobalStore::sourceFactory = nullptr;
TDBConvertObjectFactory* UDBConvertGlobalStore::targetFactory = nullptr;
TSessionObjectFactory* UConvertGlobalStore::sessionObjectFactory = nullptr;
bool UConvertGlobalStore::readsDatesAsText = false;
bool UConvertGlobalStore::windowMode = false;

}  // namespace tessaport

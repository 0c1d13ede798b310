#pragma once

namespace tessaport {

class TDBObjectFactory;

// The source and target database object factories, published by the
// application object while it is built and read everywhere afterwards.
struct UDBGlobalStore {
    static TDBObjectFactory* sourceFactory;
    static TDBObjectFactory* targetFactory;
};

}  // namespace tessaport

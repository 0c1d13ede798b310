#pragma once

namespace tessaport {

class TDBConvertObjectFactory;
class TSessionObjectFactory;

// What the application object publishes for the conversion layers: the
// conversion object factories of both connections, the session object
// factory and the run-wide choices the readers and the executor follow.
struct UDBConvertGlobalStore {
    static TDBConvertObjectFactory* sourceFactory;
    static TDBConvertObjectFactory* targetFactory;
};
struct UConvertGlobalStore {
    static TSessionObjectFactory* sessionObjectFactory;
    static bool readsDatesAsText;
    // Set while the process runs its window rather than a command line.
    static bool windowMode;
};

}  // namespace tessaport

// libFuzzer target: the script parser must turn any text into a script or an
// error, never a crash or undefined behaviour; a parsed script then runs for a
// few seconds of frames against an empty runtime (objects it names are missing).

#include "app/Script.h"
#include "platform/core/Runtime.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rc::app::Script script;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!rc::app::Script::parse(text, script)) return 0;
    rc::RuntimeSettings settings;
    rc::Runtime runtime(settings);
    // Scripts naming missing objects log an error a frame; none of it is echoed.
    runtime.log().setEchoLevel(static_cast<rc::LogLevel>(int(rc::LogLevel::Error) + 1));
    runtime.log().setMinLevel(rc::LogLevel::Error);
    for (int frame = 0; frame < 120 && !runtime.device().quitRequested(); ++frame) {
        script.update(runtime);
        runtime.tick(1.0 / 30.0);
    }
    return 0;
}

// libFuzzer target: the scene loader must turn any input into a scene or an
// error, never a crash, a hang or a leak. Pieces named by the input resolve in
// a small fixed content folder (tests/fuzz/corpus-content).

#include "platform/core/Runtime.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/TypeBuilder.h"

#include <cstdint>
#include <string_view>

namespace {

class FuzzProbe : public rc::Component {
  public:
    int i = 0;
    float f = 0;
    bool b = false;
    std::string s;
    glm::vec3 v{0};
    glm::vec4 c{1};
    std::vector<int> list;
    rc::Handle<rc::Object> obj;
    std::vector<rc::Handle<FuzzProbe>> peers;
    rc::EventList events;
    void ping() {}
    void pick(int) {}
    static void describe(rc::TypeBuilder<FuzzProbe>& t) {
        t.field("i", &FuzzProbe::i).field("f", &FuzzProbe::f).field("b", &FuzzProbe::b).field("s", &FuzzProbe::s);
        t.field("v", &FuzzProbe::v).color("c", &FuzzProbe::c).field("list", &FuzzProbe::list);
        t.field("obj", &FuzzProbe::obj).field("peers", &FuzzProbe::peers).field("events", &FuzzProbe::events);
        t.op("ping", &FuzzProbe::ping).op("pick", &FuzzProbe::pick);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rc::RuntimeSettings settings;
    settings.contentDir = RC_FUZZ_CONTENT_DIR;
    rc::Runtime runtime(settings);
    runtime.log().setEchoLevel(rc::LogLevel::Error);
    runtime.log().setMinLevel(rc::LogLevel::Error);
    runtime.types().add<FuzzProbe>("Probe");
    rc::Object& holder = runtime.scene().createInactiveObject("holder");
    rc::SceneLoader loader(runtime.types(), settings.contentDir);
    rc::Status s = loader.loadText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json",
                                   runtime.scene(), holder);
    if (s) {
        // A loaded scene must also survive going live and a few frames.
        const auto kids = holder.children();
        for (auto& k : kids) k->setParent(nullptr, false);
        for (int frame = 0; frame < 3; ++frame) runtime.tick(1.0 / 60.0);
    }
    return 0;
}

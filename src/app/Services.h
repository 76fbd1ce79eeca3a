/// Services: the platform backends of one run of the game — the sandbox ad
/// network, the analytics outbox with its two services — made after the runtime
/// and ended before it (the runtime's shutdown runs first, so components can
/// still withdraw their listeners in onDestroy).
#pragma once

#include <filesystem>
#include <memory>

namespace rc {
class Runtime;
}
namespace rc::ads {
class SandboxAdNetwork;
}

namespace rc::app {

class Services {
  public:
    /// `contentDir` holds ads_sandbox.json (without it, or with a setting missing or wrong, the run has
    /// no ads: one line says why); `dataDir` receives the outbox file.
    Services(Runtime& runtime, const std::filesystem::path& contentDir, const std::filesystem::path& dataDir);
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    /// The ad network, or nullptr when the run has no ads.
    ads::SandboxAdNetwork* ads() const;

    struct Parts;

  private:
    std::unique_ptr<Parts> parts_;
};

} // namespace rc::app

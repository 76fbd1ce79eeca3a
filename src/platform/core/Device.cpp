#include "platform/core/Device.h"

#include "platform/core/Log.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace rc {

Device::Device() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && pageSize > 0) memoryMegabytes_ = int((long long)pages * pageSize / (1024 * 1024));
    opener_ = [](const std::string& url) {
        logInfo("open address: " + url);
        return true;
    };
}

bool Device::isAllowedUrl(const std::string& url) {
    for (unsigned char ch : url)
        if (ch < 0x20 || ch == 0x7f) return false;
    auto starts = [&](std::string_view p) { return url.size() > p.size() && url.compare(0, p.size(), p) == 0; };
    return starts("https:") || starts("http:") || starts("market:");
}

bool Device::openUrl(const std::string& url) {
    if (!isAllowedUrl(url)) {
        logError("refused to open address with a scheme other than https, http or market: \"" + url + "\"");
        return false;
    }
    return opener_ ? opener_(url) : false;
}

bool Device::openWithDesktop(const std::string& url) {
    if (!isAllowedUrl(url)) return false;
    // argv is passed as is: the address is one argument, no shell sees it.
    std::string prog = "xdg-open";
    char* argv[] = {prog.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        logError("could not start xdg-open for " + url);
        return false;
    }
    // Reap without blocking the frame loop for long: xdg-open returns quickly.
    int status = 0;
    waitpid(pid, &status, WNOHANG);
    return true;
}

} // namespace rc

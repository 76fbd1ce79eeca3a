/*
 * Holds the device's state and passes accepted addresses to a replaceable opener, which at first
 * only logs them. The desktop opener starts a child process and records its pid. Finished children
 * are collected before the next start and once more at destruction, without waiting for those
 * still running.
 */
#include "platform/core/Device.h"

#include "platform/core/Log.h"

#include <cstring>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace rc {

Device::Device() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // Widened before multiplying, since the byte count can exceed a 32-bit long.
    if (pages > 0 && pageSize > 0) memoryMegabytes_ = int((long long)pages * pageSize / (1024 * 1024));
    opener_ = [](const std::string& url) {
        logInfo("open address: " + url);
        return true;
    };
}

bool Device::isAllowedUrl(const std::string& url) {
    // Unsigned, so that UTF-8 bytes above 0x7f don't turn negative and count as control
    // characters.
    for (unsigned char ch : url)
        if (ch < 0x20 || ch == 0x7f) return false;
    auto starts = [&](std::string_view p) {
        // The strict size test refuses a bare "https:". The match is case-sensitive, so "HTTPS:"
        // is refused too.
        return url.size() > p.size() && url.compare(0, p.size(), p) == 0;
    };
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
    return openWithProgram("xdg-open", url);
}

bool Device::openWithProgram(const char* program, const std::string& url) {
    if (!isAllowedUrl(url)) return false;
    reapOpeners();
    // argv is passed as is: the address is one argument and no shell sees it.
    std::string prog = program;
    // argv needs writable char pointers, hence the local copies.
    std::string address = url;
    char* argv[] = {prog.data(), address.data(), nullptr};
    pid_t pid = 0;
    // Returns the error number itself rather than setting errno, so strerror takes the result.
    const int error = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
    if (error != 0) {
        logError(std::string("could not start ") + program + " for " + url + ": " + std::strerror(error));
        return false;
    }
    openers_.push_back(pid);
    return true;
}

void Device::reapOpeners() {
    auto& pids = openers_;
    for (size_t i = 0; i < pids.size();) {
        int status = 0;
        // 0 means still running. A pid (ended) or -1 (nothing to wait for) both drop the entry.
        // The last pid takes its place, so `i` stays put to test that one next.
        if (waitpid(pids[i], &status, WNOHANG) != 0) {
            pids[i] = pids.back();
            pids.pop_back();
        } else {
            ++i;
        }
    }
}

void Device::useDesktopOpener() {
    setUrlOpener([this](const std::string& url) { return openWithDesktop(url); });
}

Device::~Device() {
    reapOpeners();
}

} // namespace rc

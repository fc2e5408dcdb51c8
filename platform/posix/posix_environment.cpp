// SPDX-License-Identifier: GPL-3.0-or-later
// The session bus this process points at, and the environment its children get instead.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/posix/posix_internal.h"
#include "platform/posix/posix_platform.h"

namespace ks::platform::posix {

namespace {

constexpr const char* kSessionBus = "DBUS_SESSION_BUS_ADDRESS";
// A socket that cannot exist: /dev/null is no directory, so connecting fails at once.
constexpr const char* kNoBus = "unix:path=/dev/null/no-session-bus";
bool gSessionBusHidden = false;  // kSessionBus was set here and is not the children's

}  // namespace

std::vector<char*> childEnvironment() {
    std::vector<char*> env;
    const std::size_t prefix = std::strlen(kSessionBus);
    for (char** e = environ; *e; ++e) {
        if (gSessionBusHidden && std::strncmp(*e, kSessionBus, prefix) == 0 && (*e)[prefix] == '=')
            continue;
        env.push_back(*e);
    }
    env.push_back(nullptr);
    return env;
}

void noSessionBusOnOurBehalf() {
    if (const char* bus = std::getenv(kSessionBus); bus && *bus) return;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        struct stat st {};
        const std::string userBus = std::string(runtime) + "/bus";
        if (stat(userBus.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return;
    }
    // Called first thing in main, before Qt or any other thread runs.
    if (setenv(kSessionBus, kNoBus, 1) == 0)  // NOLINT(concurrency-mt-unsafe)
        gSessionBusHidden = true;
}

}  // namespace ks::platform::posix

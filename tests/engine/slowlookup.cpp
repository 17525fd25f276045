#include "slowlookup.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <dlfcn.h>
#include <netdb.h>
#include <thread>

namespace {

std::atomic<int> slowLookupMs{0};

bool isSlowName(const char* node) {
    const size_t n = node ? std::strlen(node) : 0;
    constexpr size_t suffix = sizeof(".slow.test") - 1;
    return n >= suffix && std::strcmp(node + n - suffix, ".slow.test") == 0;
}

} // namespace

namespace ornivex::test {

void SetSlowLookupMs(int ms) {
    slowLookupMs = ms;
}

} // namespace ornivex::test

// Defined in the executable, this takes the place of the C library's function for the HTTP library's
// resolver too.
extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                           struct addrinfo** res) {
    using Real = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getaddrinfo"));
    if (isSlowName(node)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(slowLookupMs.load()));
        return EAI_NONAME;
    }
    return real(node, service, hints, res);
}

/*
 * Stands in for getaddrinfo across the whole process and chooses a behaviour by the suffix of the
 * name asked for. Tests set the delay, the failing position and the error through the setters, and
 * the override reads them from atomics, since lookups may run on other threads.
 */
#include "lookupfaults.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <dlfcn.h>
#include <netdb.h>
#include <thread>

namespace {

std::atomic<int> slowLookupMs{0};
std::atomic<int> slowLookupsBegun{0};
std::atomic<int> loopbackSeen{0};
std::atomic<int> loopbackFailAt{0};
std::atomic<int> loopbackError{0};

// A null node has length 0 here, so it matches no suffix and goes on to the real function.
bool endsWith(const char* node, const char* suffix) {
    const size_t n = node ? std::strlen(node) : 0;
    const size_t s = std::strlen(suffix);
    return n >= s && std::strcmp(node + n - s, suffix) == 0;
}

} // namespace

namespace ornivex::test {

void SetSlowLookupMs(int ms) {
    slowLookupMs = ms;
}

int SlowLookupsBegun() {
    return slowLookupsBegun.load();
}

void FailNthLoopbackLookup(int n, int error) {
    loopbackError = error;
    loopbackSeen = 0;
    // Stored last, so a lookup that matches the new position finds the new error in place.
    loopbackFailAt = n;
}

int LoopbackLookupsSeen() {
    return loopbackSeen.load();
}

} // namespace ornivex::test

// Defined in the executable, this takes the place of the C library's function for the HTTP library's
// resolver too.
extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                           struct addrinfo** res) {
    using Real = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getaddrinfo"));
    if (endsWith(node, ".slow.test")) {
        ++slowLookupsBegun;
        std::this_thread::sleep_for(std::chrono::milliseconds(slowLookupMs.load()));
        return EAI_NONAME;
    }
    if (endsWith(node, ".loopback.test")) {
        // The count is raised before the comparison, so it starts at 1 and a position of 0 matches
        // nothing.
        if (++loopbackSeen == loopbackFailAt.load())
            return loopbackError.load();
        addrinfo numeric = hints ? *hints : addrinfo{};
        numeric.ai_flags |= AI_NUMERICHOST;
        // The literal is IPv4, so a caller's wish for another family must be overridden.
        numeric.ai_family = AF_INET;
        return real("127.0.0.1", service, &numeric, res);
    }
    return real(node, service, hints, res);
}

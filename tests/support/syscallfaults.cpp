/*
 * Defines C library functions in the executable, so that calls land here first and either fail on
 * purpose or go on to the real function found with dlsym. A test arms a rule for one folder; open
 * records the descriptors it returns for that folder, and write, the sync calls and fallocate look
 * them up there, since they are given no path. One mutex guards the descriptors and counters,
 * while atomic flags let calls pass quickly when nothing is armed. Allocation failures have their
 * own atomics and are compiled out under the sanitizers.
 */
#include "syscallfaults.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <set>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Never destroyed: a run thread that nobody waits for may still close its files while the program
// ends.
std::mutex& mutex = *new std::mutex;
std::string& folder = *new std::string;
std::set<int>& folderFds = *new std::set<int>;
std::atomic<bool> armed{false};
ornivex::test::FailingCall failing{};
int failAt = 0;
int failErrno = 0;
// One counter for each FailingCall value, indexed by the enumerator, so a new kind needs a larger
// array.
int seen[5] = {};
// A negative value means the real figures are reported.
std::atomic<long long> fakeFree{-1};

// This compares text only: "/tmp/a/" covers "/tmp/a/f", while "/tmp/a" without the slash would
// cover "/tmp/ab" too. An empty folder covers nothing.
bool inFolder(const char* path) {
    return path && !folder.empty() && std::strncmp(path, folder.c_str(), folder.size()) == 0;
}

// True when this call is the one to fail.
bool count(ornivex::test::FailingCall call) {
    std::lock_guard lock(mutex);
    // Each kind is counted, whichever one is set to fail. With failAt 3 the third call of that
    // kind fails and the fourth passes again.
    const int n = ++seen[int(call)];
    return call == failing && n == failAt;
}

template <typename F> F real(const char* name) {
    // RTLD_NEXT looks past the executable's own definition, which would otherwise call itself
    // without end.
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

int openImpl(const char* name, const char* path, int flags, mode_t mode) {
    using Open = int (*)(const char*, int, ...);
    static const Open realOpen = real<Open>("open");
    static const Open realOpen64 = real<Open>("open64");
    const Open target = std::strcmp(name, "open64") == 0 ? realOpen64 : realOpen;
    if (!armed || !inFolder(path))
        return target(path, flags, mode);
    if (count(ornivex::test::FailingCall::Open)) {
        errno = failErrno;
        return -1;
    }
    const int fd = target(path, flags, mode);
    // Only files opened while armed are recorded, so a file already open beforehand is not
    // affected.
    if (fd >= 0) {
        std::lock_guard lock(mutex);
        folderFds.insert(fd);
    }
    return fd;
}

bool isFolderFd(int fd) {
    std::lock_guard lock(mutex);
    return folderFds.count(fd) > 0;
}

} // namespace

// Declared ahead because StopFailingCalls needs it, while its body depends on the build further
// down.
void StopCountingAllocations();

namespace ornivex::test {

void FailNthCall(FailingCall call, int n, int error, const std::string& path) {
    std::lock_guard lock(mutex);
    folder = path;
    folderFds.clear();
    failing = call;
    failAt = n;
    failErrno = error;
    std::fill(std::begin(seen), std::end(seen), 0);
    // Set after the rule is complete, as the overrides test this flag before anything else.
    armed = true;
}

void FakeFreeSpace(long long bytes, const std::string& path) {
    std::lock_guard lock(mutex);
    folder = path;
    // Counters start at 1 on the first call, so position 0 makes no call fail and only the free
    // space is faked.
    failAt = 0;
    fakeFree = bytes;
    armed = true;
}

void StopFailingCalls() {
    // The counters are left alone, so CallsSeen still answers after the rule is lifted.
    armed = false;
    fakeFree = -1;
    StopCountingAllocations();
}

int CallsSeen(FailingCall call) {
    std::lock_guard lock(mutex);
    return seen[int(call)];
}

} // namespace ornivex::test

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

bool ornivex::test::FailNextLargeAllocation(size_t) {
    return false;
}

bool ornivex::test::FailNthAllocation(long, bool) {
    return false;
}

long ornivex::test::AllocationsSeen() {
    return 0;
}

void StopCountingAllocations() {
}

#else

namespace {
std::atomic<size_t> failAllocationOf{0};
std::atomic<bool> countingAllocations{false};
std::atomic<long> allocationsSeen{0};
std::atomic<long> failAllocationAt{0};
std::atomic<pthread_t> countedThread{};
std::atomic<bool> countEveryThread{false};

// True when this allocation is the one to fail. The large-allocation rule is for malloc alone (the
// write buffer it was made for).
bool failThisAllocation(size_t size, bool large) {
    // The exchange clears the limit, so only one of several racing threads fails. With a limit of
    // 4096, malloc(4000) passes, malloc(5000) fails and the next malloc(5000) passes.
    if (size_t limit = failAllocationOf.load(std::memory_order_relaxed);
        large && limit != 0 && size >= limit && failAllocationOf.compare_exchange_strong(limit, 0)) {
        errno = ENOMEM;
        return true;
    }
    // The thread is checked before the increment, so allocations of other threads do not shift the
    // position unless every thread is counted.
    if (countingAllocations.load(std::memory_order_relaxed) &&
        (countEveryThread.load(std::memory_order_relaxed) ||
         pthread_equal(countedThread.load(), pthread_self())) &&
        ++allocationsSeen == failAllocationAt.load()) {
        errno = ENOMEM;
        return true;
    }
    return false;
}
} // namespace

void StopCountingAllocations() {
    countingAllocations = false;
    failAllocationAt = 0;
}

bool ornivex::test::FailNextLargeAllocation(size_t bytes) {
    failAllocationOf = bytes;
    return true;
}

bool ornivex::test::FailNthAllocation(long n, bool everyThread) {
    // Counting is off while the values change and on again last, so no allocation is measured
    // against a half-set rule.
    countingAllocations = false;
    allocationsSeen = 0;
    failAllocationAt = n;
    countedThread = pthread_self();
    countEveryThread = everyThread;
    countingAllocations = true;
    return true;
}

long ornivex::test::AllocationsSeen() {
    return allocationsSeen.load();
}

// The allocator's own entry points in glibc are called directly, because dlsym may itself allocate
// and so come back into these functions.
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);

extern "C" void* malloc(size_t size) {
    return failThisAllocation(size, true) ? nullptr : __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size) {
    // The product matters only to the large-allocation rule, which does not apply here; the real
    // calloc checks it for overflow.
    return failThisAllocation(count * size, false) ? nullptr : __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, size_t size) {
    // Size 0 is not counted, as a null result there need not mean failure. When a call is made to
    // fail, the old block stays valid.
    return size != 0 && failThisAllocation(size, false) ? nullptr : __libc_realloc(block, size);
}

#endif

// Defined in the executable, these take the place of the C library's functions.
extern "C" {

int open(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(ap, mode_t) : 0;
    va_end(ap);
    return openImpl("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(ap, mode_t) : 0;
    va_end(ap);
    return openImpl("open64", path, flags, mode);
}

ssize_t write(int fd, const void* data, size_t size) {
    using Write = ssize_t (*)(int, const void*, size_t);
    static const Write realWrite = real<Write>("write");
    // The tests run from cheapest to last: unarmed calls skip the mutex, and count comes at the
    // end so that only the folder's files raise the counter.
    if (armed && isFolderFd(fd) && count(ornivex::test::FailingCall::Write)) {
        errno = failErrno;
        return -1;
    }
    return realWrite(fd, data, size);
}

int fsync(int fd) {
    using Sync = int (*)(int);
    static const Sync realSync = real<Sync>("fsync");
    if (armed && isFolderFd(fd) && count(ornivex::test::FailingCall::Sync)) {
        errno = failErrno;
        return -1;
    }
    return realSync(fd);
}

int fdatasync(int fd) {
    using Sync = int (*)(int);
    static const Sync realSync = real<Sync>("fdatasync");
    // Shares its counter with fsync, so one of each makes two Sync calls.
    if (armed && isFolderFd(fd) && count(ornivex::test::FailingCall::Sync)) {
        errno = failErrno;
        return -1;
    }
    return realSync(fd);
}

int close(int fd) {
    using Close = int (*)(int);
    static const Close realClose = real<Close>("close");
    if (armed) {
        // The number is forgotten before the real close, since another thread's open may be given
        // the same number right afterwards.
        std::lock_guard lock(mutex);
        folderFds.erase(fd);
    }
    return realClose(fd);
}

int rename(const char* from, const char* to) {
    using Rename = int (*)(const char*, const char*);
    static const Rename realRename = real<Rename>("rename");
    // The destination decides, so moving a file out of the folder is not counted.
    if (armed && inFolder(to) && count(ornivex::test::FailingCall::Rename)) {
        errno = failErrno;
        return -1;
    }
    return realRename(from, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
    using Rename2 = int (*)(int, const char*, int, const char*, unsigned int);
    static const Rename2 realRename2 = real<Rename2>("renameat2");
    // Only the text of the path is compared; one relative to toDir does not match an absolute
    // folder.
    if (armed && inFolder(to) && count(ornivex::test::FailingCall::Rename)) {
        errno = failErrno;
        return -1;
    }
    return realRename2(fromDir, from, toDir, to, flags);
}

int fallocate(int fd, int mode, off_t offset, off_t length) {
    using Fallocate = int (*)(int, int, off_t, off_t);
    static const Fallocate realFallocate = real<Fallocate>("fallocate");
    // A reservation made to fail leaves the file untouched, as the real call is not reached.
    if (armed && isFolderFd(fd) && count(ornivex::test::FailingCall::Reserve)) {
        errno = failErrno;
        return -1;
    }
    return realFallocate(fd, mode, offset, length);
}

int fallocate64(int fd, int mode, off64_t offset, off64_t length) {
    using Fallocate = int (*)(int, int, off64_t, off64_t);
    static const Fallocate realFallocate = real<Fallocate>("fallocate64");
    if (armed && isFolderFd(fd) && count(ornivex::test::FailingCall::Reserve)) {
        errno = failErrno;
        return -1;
    }
    return realFallocate(fd, mode, offset, length);
}

int statvfs(const char* path, struct statvfs* buf) {
    using Statvfs = int (*)(const char*, struct statvfs*);
    static const Statvfs realStatvfs = real<Statvfs>("statvfs");
    const int rc = realStatvfs(path, buf);
    const long long free = fakeFree.load();
    if (rc == 0 && armed && free >= 0 && (inFolder(path) || (path + std::string("/")) == folder)) {
        // With a fragment size of 1 the block count is a byte count, so 1000 reads as 1000 bytes
        // free. The path is also accepted without the folder's final slash.
        buf->f_frsize = 1;
        buf->f_bavail = fsblkcnt_t(free);
    }
    return rc;
}

} // extern "C"

#pragma once

// Makes one call of the C library fail, for the files of one folder only: the n-th open, write, flush
// to disk (fsync, fdatasync) or rename that touches a path below the folder (or a file opened there)
// fails with the given errno. Everything else passes through to the C library. Linked into a test
// executable, the functions here take the place of the C library's for the whole process.

#include <cstddef>
#include <string>

namespace ornivex::test {

enum class FailingCall { Open, Write, Sync, Rename, Reserve };

void FailNthCall(FailingCall call, int n, int error, const std::string& folder);
// Makes the file system of the folder report only this many bytes free (statvfs), until
// StopFailingCalls.
void FakeFreeSpace(long long bytes, const std::string& folder);
// Makes the next allocation of at least that many bytes fail, on any thread. False when allocations
// cannot be failed in this build (the sanitizers own the allocator there).
bool FailNextLargeAllocation(size_t bytes);
// Counts the allocations (malloc, calloc, realloc; operator new too) of the calling thread (or of every
// thread) from now on, and makes the n-th fail (none for 0). False when allocations cannot be failed in
// this build.
bool FailNthAllocation(long n, bool everyThread = false);
long AllocationsSeen();
void StopFailingCalls();
// How many calls of that kind touched the folder since FailNthCall.
int CallsSeen(FailingCall call);

} // namespace ornivex::test

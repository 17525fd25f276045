#pragma once

// Host-name lookups of a test program that links this go through the function below, which stands in
// for the C library's: names ending in ".slow.test" take the given time and then fail; names ending in
// ".loopback.test" are 127.0.0.1, except for the one lookup set to fail; all others are looked up as
// usual. No lookup ever leaves the machine.

namespace ornivex::test {

void SetSlowLookupMs(int ms);
// How many ".slow.test" lookups have begun since the program started.
int SlowLookupsBegun();
// The n-th lookup of a ".loopback.test" name from now on fails with the resolver's error code (EAI_*);
// 0 fails none.
void FailNthLoopbackLookup(int n, int error);
// How many ".loopback.test" names were looked up since FailNthLoopbackLookup.
int LoopbackLookupsSeen();

} // namespace ornivex::test

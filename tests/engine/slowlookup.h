#pragma once

// Host-name lookups of this test program go through the function below, which stands in for the C
// library's: names ending in ".slow.test" take the given time and then fail, all others are looked up
// as usual. No lookup ever leaves the machine.

namespace ornivex::test {

void SetSlowLookupMs(int ms);

} // namespace ornivex::test

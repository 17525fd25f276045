#pragma once

namespace ornivex::engine {

// Where a line's job stands. A job moves through these as the scheduler's loops run it; a view reads
// the state to show it.
enum class JobState {
    Queued,         // not started yet
    WaitingForHost, // for a turn at its host (the host's limit of transfers at once)
    Connecting,     // its request is on the way, no reply yet
    Transferring,   // the body is arriving
    Paused,         // kept where it is until resumed
    RetryWait,      // failed in a way that may pass, waiting before the next attempt
    Done,
    Failed,
    Stopped,
};

} // namespace ornivex::engine

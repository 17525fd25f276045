#pragma once

namespace ornivex::ui {

// The program from its start to its end: the named semaphore, the application object with its title,
// the hand-over of the addresses among its arguments to a window already running on the same data
// folder, the main window, the message loop. Reads no other argument and no environment variable of its
// own.
int RunOrnivex(int argc, char** argv);

} // namespace ornivex::ui

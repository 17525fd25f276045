#pragma once

#include <QtGlobal>

namespace ornivex::services {

// Keeps the click that closes a pop-up menu by pressing its button again from opening the menu again
// at once: a click on the same button for the same menu within 100 ms of that menu closing is dropped.
class PopupGuard {
public:
    // Whether to show the menu now (tick: a millisecond clock, wrapping at 32 bits). A dropped click
    // also forgets the last menu, so the click after it opens again.
    bool ShouldOpen(const void* button, const void* menu, quint32 tickMs);
    // The menu shown for that button has closed.
    void MenuClosed(const void* button, const void* menu, quint32 tickMs);

private:
    const void* m_button = nullptr;
    const void* m_menu = nullptr;
    quint32 m_closedAt = 0;
};

} // namespace ornivex::services

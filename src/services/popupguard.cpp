/*
 * Remembers which menu closed last, for which button and when, and compares the next press with
 * that.
 */
#include "services/popupguard.h"

namespace ornivex::services {

bool PopupGuard::ShouldOpen(const void* button, const void* menu, quint32 tickMs) {
    // The unsigned difference survives the clock's wrap: closed at 4294967290 and pressed at 10
    // makes 16 ms.
    if (m_button && button == m_button && menu == m_menu && quint32(tickMs - m_closedAt) < 100) {
        m_button = nullptr;
        m_menu = nullptr;
        return false;
    }
    return true;
}

void PopupGuard::MenuClosed(const void* button, const void* menu, quint32 tickMs) {
    m_button = button;
    m_menu = menu;
    m_closedAt = tickMs;
}

} // namespace ornivex::services

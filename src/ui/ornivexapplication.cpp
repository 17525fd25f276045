/*
 * Catches what event handlers throw at the one point where Qt hands out events, and hooks two
 * filters into the events of the main thread's objects.
 */
#include "ui/ornivexapplication.h"

#include "ui/altletterguard.h"
#include "ui/screenplace.h"
#include "ui/standarderror.h"

namespace ornivex::ui {

OrnivexApplication::OrnivexApplication(int& argc, char** argv, Desktop& desktop)
    : QApplication(argc, argv), m_desktop(desktop) {
    installEventFilter(new AltLetterGuard(this));
    installEventFilter(new DialogsOnScreen(this));
}

bool OrnivexApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowStandardError(m_desktop, activeWindow(), std::current_exception());
    }
    // The event counts as not handled when its handler threw.
    return false;
}

} // namespace ornivex::ui

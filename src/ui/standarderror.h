#pragma once

#include <QString>
#include <exception>

class QWidget;

namespace ornivex::ui {

class Desktop;

// The message of an error that no handler caught.
QString ErrorMessage(const std::exception_ptr& error);

// The standard error box: the error's message under the application title, with the error icon.
void ShowStandardError(Desktop& desktop, QWidget* parent, const std::exception_ptr& error);

// Runs a handler of the UI thread. An error that leaves it goes to the standard error box; the handler
// ends there and the program goes on.
template <typename Handler> void RunGuarded(Desktop& desktop, QWidget* parent, Handler&& handler) {
    try {
        handler();
    } catch (...) {
        ShowStandardError(desktop, parent, std::current_exception());
    }
}

} // namespace ornivex::ui

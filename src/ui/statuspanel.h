#pragma once

#include <QLabel>
#include <functional>

class QAccessibleEvent;

namespace ornivex::ui {

// The text panel of a window's status bar. It has no accessible name of its own: a screen reader reads
// the text it shows, and Qt tells screen readers of each new text as a change of that name.
class StatusPanel final : public QLabel {
    Q_OBJECT

public:
    explicit StatusPanel(QWidget* parent);

    // Shows text; a text other than the one shown is announced.
    void showStatus(const QString& text);

    // Hears each announcement too, as Qt's accessibility gets it (which passes it on only while a screen
    // reader listens: a platform without one drops it); empty: none.
    using Listener = std::function<void(QAccessibleEvent&)>;
    static void setListener(Listener listener);
};

} // namespace ornivex::ui

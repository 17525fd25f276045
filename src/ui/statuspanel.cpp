#include "ui/statuspanel.h"

#include <QAccessible>

namespace ornivex::ui {

namespace {

StatusPanel::Listener& listener() {
    static StatusPanel::Listener heard;
    return heard;
}

} // namespace

StatusPanel::StatusPanel(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("StatusPanel"));
    setTextFormat(Qt::PlainText);
}

void StatusPanel::showStatus(const QString& text) {
    if (text == this->text())
        return;
    // A label without a fixed name announces its new text itself; a second event would be read twice.
    Q_ASSERT(accessibleName().isEmpty());
    setText(text);
    if (listener()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        listener()(event);
    }
}

void StatusPanel::setListener(Listener heard) {
    listener() = std::move(heard);
}

} // namespace ornivex::ui

#pragma once

#include <QApplication>

namespace ornivex::ui {

class Desktop;

// The application object. An error that leaves an event handler ends that handler only: it is shown in
// the standard error box, and the program goes on.
class OrnivexApplication final : public QApplication {
public:
    OrnivexApplication(int& argc, char** argv, Desktop& desktop);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    Desktop& m_desktop;
};

} // namespace ornivex::ui

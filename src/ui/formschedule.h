#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;
class QSpinBox;

namespace ornivex::app {
class Scheduler;
} // namespace ornivex::app

namespace ornivex::ui {

// The scheduler window: the schedule's interval in seconds, "Start Now", and "OK" / "Cancel" (captioned
// "STOP" while a schedule is set).
class TScheduleForm final : public QDialog {
    Q_OBJECT

public:
    TScheduleForm(app::Scheduler& scheduler, QWidget* parent);

    void Button1Click();
    void Button2Click();

private:
    void showActive(bool active);
    // The spin box's text as a whole number of seconds; any other text reads as 0.
    qint64 enteredSeconds() const;

    app::Scheduler& m_scheduler;
    QSpinBox* SpinEdit1;
    QCheckBox* CheckBox1;
    QPushButton* Button1;
    QPushButton* Button2;
};

} // namespace ornivex::ui

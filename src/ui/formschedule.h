#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;
class QSpinBox;
class QTimer;

namespace ornivex::app {

class TAppForm;

// The scheduler window: the interval of the main window's TimerSchedule in seconds, "Start Now", and
// "OK" / "Cancel" (captioned "STOP" while a schedule is active).
class TScheduleForm final : public QDialog {
    Q_OBJECT

public:
    explicit TScheduleForm(TAppForm& form, QWidget* parent = nullptr);

    // The largest interval in seconds that the timer can hold.
    static int maxSeconds(int secondMs);

    void Button1Click();
    void Button2Click();

private:
    void Timer1Timer();
    // The spin box's text as a whole number of seconds; any other text reads as 0.
    qint64 enteredSeconds() const;

    TAppForm& m_form;
    bool m_showsActive; // the schedule state Button2's caption shows
    QSpinBox* SpinEdit1;
    QCheckBox* CheckBox1;
    QPushButton* Button1;
    QPushButton* Button2;
    QTimer* Timer1;
};

} // namespace ornivex::app

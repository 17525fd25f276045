#include "ui/formschedule.h"

#include "ui/appform.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace ornivex::app {

namespace {
const QString kCancel = QStringLiteral("Cancel");
const QString kStop = QStringLiteral("STOP");
} // namespace

TScheduleForm::TScheduleForm(TAppForm& form, QWidget* parent)
    : QDialog(parent ? parent : &form,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_form(form) {
    setObjectName(QStringLiteral("ScheduleForm"));
    setWindowTitle(QStringLiteral("Scheduler"));
    QFont font(QStringLiteral("Tahoma"), 8);
    setFont(font);

    auto* label = new QLabel(QStringLiteral("Interval (sec):"), this);
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    // 0 turns the schedule off; any other value is a whole number of seconds the timer can hold.
    SpinEdit1->setRange(0, maxSeconds(form.scheduleSecondMs()));
    SpinEdit1->setValue(form.scheduleTimer()->interval() / form.scheduleSecondMs());
    label->setBuddy(SpinEdit1);

    CheckBox1 = new QCheckBox(QStringLiteral("Start Now"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    m_showsActive = form.ScheduleActive();
    Button2 = new QPushButton(m_showsActive ? kStop : kCancel, this);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton* button : {Button1, Button2}) {
        button->setFixedSize(110, 34);
        button->setAutoDefault(false);
    }
    Button1->setDefault(true);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(label, 0, 0);
    layout->addWidget(SpinEdit1, 0, 1);
    layout->addWidget(CheckBox1, 1, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons, 2, 0, 1, 2);
    setFixedSize(QSize(244, 104).expandedTo(sizeHint()));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TScheduleForm::Timer1Timer);
    Timer1->start();

    connect(Button1, &QPushButton::clicked, this, &TScheduleForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TScheduleForm::Button2Click);
}

int TScheduleForm::maxSeconds(int secondMs) {
    return std::numeric_limits<int>::max() / std::max(1, secondMs);
}

qint64 TScheduleForm::enteredSeconds() const {
    bool ok = false;
    const qint64 seconds = SpinEdit1->cleanText().trimmed().toLongLong(&ok);
    return ok ? seconds : 0;
}

void TScheduleForm::Button1Click() {
    const qint64 seconds = enteredSeconds();
    QTimer* timer = m_form.scheduleTimer();
    if (seconds == 0) {
        m_form.setScheduleActive(false);
        timer->stop();
    } else {
        const int secondMs = m_form.scheduleSecondMs();
        const qint64 kept = std::clamp<qint64>(seconds, 1, maxSeconds(secondMs));
        m_form.setScheduleActive(true);
        // The same interval leaves a running countdown alone; another one restarts it.
        if (timer->interval() != int(kept * secondMs))
            timer->setInterval(int(kept * secondMs));
        if (CheckBox1->isChecked())
            m_form.TimerScheduleTimer();
        if (!timer->isActive())
            timer->start();
    }
    accept();
}

void TScheduleForm::Button2Click() {
    m_form.setScheduleActive(false);
    m_form.scheduleTimer()->stop();
    reject();
}

// "Cancel" follows the schedule: "STOP" while one is set.
void TScheduleForm::Timer1Timer() {
    if (m_showsActive == m_form.ScheduleActive())
        return;
    m_showsActive = m_form.ScheduleActive();
    Button2->setText(m_showsActive ? kStop : kCancel);
}

} // namespace ornivex::app

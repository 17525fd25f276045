/*
 * Shows the scheduler's interval and hands the user's choice back to it: OK passes the seconds and
 * the "Start Now" tick to confirm(), the other button calls cancel(). The spin box is filled once,
 * at construction, while activeChanged keeps the second button's caption in step as long as the
 * window lives. Closing by the title bar or Escape rejects the dialog without a call to the
 * scheduler.
 */
#include "ui/formschedule.h"

#include "app/scheduler.h"
#include "ui/buttonwidth.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace ornivex::ui {

namespace {
// Button2's captions, translated where shown.
const char* const kCancel = QT_TRANSLATE_NOOP("ornivex::ui::TScheduleForm", "Cancel");
// The context named in the macro has to match the class whose tr() looks the caption up, or its
// translation is not found.
const char* const kStop = QT_TRANSLATE_NOOP("ornivex::ui::TScheduleForm", "STOP");
} // namespace

TScheduleForm::TScheduleForm(app::Scheduler& scheduler, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_scheduler(scheduler) {
    setObjectName(QStringLiteral("ScheduleForm"));
    setWindowTitle(tr("Scheduler"));
    QFont font(QStringLiteral("Tahoma"), 8);
    setFont(font);

    auto* label = new QLabel(tr("Interval (sec):"), this);
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    // 0 turns the schedule off; any other value is a whole number of seconds the timer can hold.
    SpinEdit1->setRange(0, scheduler.maxSeconds());
    // The range is set first because a spin box clamps each value to the range it has: under the
    // default of 0 to 99, an interval of 3600 would become 99.
    SpinEdit1->setValue(int(scheduler.intervalSeconds()));
    label->setBuddy(SpinEdit1);

    CheckBox1 = new QCheckBox(tr("Start Now"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));

    Button1 = new QPushButton(tr("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(tr(scheduler.active() ? kStop : kCancel), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // 110 x 34 pixels, wider when a caption (a longer translation) needs it; the same for both buttons.
    const int width = ButtonWidth(*Button1, 110, {Button1->text(), tr(kCancel), tr(kStop)});
    for (QPushButton* button : {Button1, Button2}) {
        button->setFixedSize(width, 34);
        // Without auto-default, focus on Button2 does not make it the default button, so Enter
        // still means OK.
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
    // The larger of each dimension wins: a size hint of 260 x 90 gives 260 x 104.
    setFixedSize(QSize(244, 104).expandedTo(sizeHint()));

    showActive(scheduler.active());
    connect(&scheduler, &app::Scheduler::activeChanged, this, &TScheduleForm::showActive);

    connect(Button1, &QPushButton::clicked, this, &TScheduleForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TScheduleForm::Button2Click);
}

qint64 TScheduleForm::enteredSeconds() const {
    bool ok = false;
    const qint64 seconds = SpinEdit1->cleanText().trimmed().toLongLong(&ok);
    return ok ? seconds : 0;
}

void TScheduleForm::Button1Click() {
    m_scheduler.confirm(enteredSeconds(), CheckBox1->isChecked());
    accept();
}

void TScheduleForm::Button2Click() {
    m_scheduler.cancel();
    reject();
}

// "Cancel" follows the schedule: "STOP" while one is set.
void TScheduleForm::showActive(bool active) {
    Button2->setText(tr(active ? kStop : kCancel));
}

} // namespace ornivex::ui

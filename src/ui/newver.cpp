/*
 * Shows a small update notice with a link, then takes it down again after a countdown or a click.
 * The constructor builds the still hidden window and starts three repeating timers: one shows it,
 * one counts down to closing, one recolours the link under the pointer. The countdown closes the
 * window through the shrinking effect of animate(), while a click on the link or the button closes
 * it at once. Either way ends in close(), which also destroys the object, and nothing happens
 * without a running event loop.
 */
#include "ui/newver.h"

#include "services/servicesettings.h"
#include "ui/appicons.h"
#include "ui/clickable.h"
#include "ui/desktop.h"
#include "ui/windowdrag.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace ornivex::ui {

namespace {

constexpr int kClientWidth = 320;
constexpr int kClientHeight = 68;

QFont tahoma(int points, bool bold = false, bool underline = false) {
    QFont font(QStringLiteral("Tahoma"), points);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

// The timer comes back stopped and repeating, so a handler that should run once has to stop it
// itself.
QTimer* newTimer(const char* name, int intervalMs, QObject* parent) {
    auto* timer = new QTimer(parent);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(intervalMs);
    return timer;
}

// Only a web address is opened; anything else the service sent gives way to the maker's home page.
QUrl linkTarget(const QString& announcedUrl) {
    // StrictMode makes a malformed address invalid instead of repairing it. An address without a
    // scheme, or with one such as ftp or file, fails the test below as well.
    const QUrl url(announcedUrl, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!announcedUrl.isEmpty() && url.isValid() && (scheme == u"http" || scheme == u"https"))
        return url;
    return QUrl(services::MakerHomePage());
}

} // namespace

// WithSecond(200) gives a close tick of 200 ms and 20 ms each for the link check and the effect.
// Below 10 the integer division yields 0, which switches the effect off.
NewVerTiming NewVerTiming::WithSecond(int secondMs) {
    return {1, secondMs, secondMs / 10, secondMs / 10};
}

TNewVer::TNewVer(const QString& productName, const QString& announcedVersion, const QString& announcedUrl,
                 Desktop& desktop, QWidget* mainWindow, const NewVerTiming& timing)
    : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_desktop(desktop),
      m_mainWindow(mainWindow), m_announcedUrl(announcedUrl), m_timing(timing), m_drag(new WindowDrag(this)) {
    setObjectName(QStringLiteral("NewVer"));
    // close() deletes the object, so it must be created with new, and a caller must not use its
    // pointer after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    // The notice never takes the keyboard away from the main window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(tahoma(8));
    setCursor(Qt::ArrowCursor);
    setFixedSize(kClientWidth, kClientHeight);

    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1 = frame;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Panel1);
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);

    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(60, 60);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(AppIcon().pixmap(48, 48));
    row->addSpacing(3);
    row->addWidget(Image1);
    row->addSpacing(3);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    Label1 = new QLabel(Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(tahoma(10, true));
    Label2 = new ClickLabel(Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    // The text holds names and a version passed in from outside; as plain text, any markup in them
    // is shown literally.
    Label2->setTextFormat(Qt::PlainText);
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setWordWrap(true);
    Label2->setFont(tahoma(10, false, true));
    Label2->setCursor(Qt::PointingHandCursor);
    Label2->setAttribute(Qt::WA_TranslucentBackground);
    texts->addWidget(Label1);
    texts->addWidget(Label2, 1);
    // The texts take the width that is left: 320 less margins of 1 + 1, spacings of 3 + 3, the
    // image's 60 and the close column's 22 makes 230.
    row->addLayout(texts, 1);

    auto* closeColumn = new QWidget(Panel1);
    closeColumn->setObjectName(QStringLiteral("CloseColumn"));
    closeColumn->setFixedWidth(22);
    auto* column = new QVBoxLayout(closeColumn);
    column->setContentsMargins(0, 0, 0, 0);
    Button1 = new QPushButton(closeColumn);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFixedSize(22, 22);
    Button1->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    Button1->setCursor(Qt::PointingHandCursor);
    Button1->setFocusPolicy(Qt::NoFocus);
    column->addWidget(Button1);
    column->addStretch();
    row->addWidget(closeColumn);

    // Label2 and Button1 are left out because they take clicks of their own.
    for (QWidget* handle : {static_cast<QWidget*>(this), Panel1, static_cast<QWidget*>(Image1),
                            static_cast<QWidget*>(Label1), closeColumn})
        m_drag->watch(handle);

    // Creation: icon, place, texts.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(NoticeTopLeft(screen->geometry(), kClientWidth));
    Label1->setText(tr("UPDATE AVAILABLE"));
    Label2->setText(tr("Click to download %1").arg(productName + u' ' + announcedVersion));

    TimerStart = newTimer("TimerStart", m_timing.startMs, this);
    TimerClose = newTimer("TimerClose", m_timing.closeMs, this);
    TimerLink = newTimer("TimerLink", m_timing.linkMs, this);
    connect(TimerStart, &QTimer::timeout, this, &TNewVer::TimerStartTimer);
    connect(TimerClose, &QTimer::timeout, this, &TNewVer::TimerCloseTimer);
    connect(TimerLink, &QTimer::timeout, this, &TNewVer::TimerLinkTimer);
    Label2->onClick = [this] {
        Label2Click();
    };
    connect(Button1, &QPushButton::clicked, this, &TNewVer::Button1Click);
    TimerStart->start();
    // The countdown runs from construction, not from the moment the window appears.
    TimerClose->start();
    TimerLink->start();
}

// A 320 wide notice on a 1920 wide screen starting at x = 0 goes to x = 1920 - 320 - 5 = 1595, y =
// 5. Adding the screen's own origin keeps this right on a screen that does not start at 0.
QPoint TNewVer::NoticeTopLeft(const QRect& screen, int clientWidth) {
    return {screen.x() + screen.width() - clientWidth - 5, screen.y() + 5};
}

bool TNewVer::dragging() const {
    return m_drag->dragging();
}

void TNewVer::TimerStartTimer() {
    TimerStart->stop();
    show();
    // This has to follow show(), since animate() skips the effect for a hidden window.
    animate(true, {});
    if (m_mainWindow)
        m_mainWindow->activateWindow();
}

void TNewVer::TimerCloseTimer() {
    // Once the count is at 0, further calls do nothing, so the closing effect is not started
    // twice.
    if (m_closeCountdown <= 0)
        return;
    // From 11, ten ticks bring the count to 1 and the eleventh to 0: about 11 seconds at the
    // default 1000 ms.
    if (--m_closeCountdown > 0)
        return;
    TimerClose->stop();
    animate(false, [this] { close(); });
}

void TNewVer::TimerLinkTimer() {
    const bool over = Label2->rect().contains(Label2->mapFromGlobal(QCursor::pos()));
    // Colours are read afresh at each tick, so the link follows a change of the application's
    // palette.
    const QPalette colours = QApplication::palette();
    QPalette palette = Label2->palette();
    palette.setColor(QPalette::WindowText, colours.color(over ? QPalette::Highlight : QPalette::WindowText));
    Label2->setPalette(palette);
}

void TNewVer::Label2Click() {
    m_desktop.openUrl(linkTarget(m_announcedUrl));
    close();
}

void TNewVer::Button1Click() {
    close();
}

void TNewVer::animate(bool open, std::function<void()> done) {
    if (m_animation) {
        // Stopping an effect midway does not emit finished, so the done of the interrupted one is
        // dropped.
        m_animation->stop();
        delete m_animation;
        m_animation = nullptr;
    }
    // Without an effect, done runs before animate() returns.
    if (m_timing.animationMs <= 0 || !isVisible()) {
        clearMask();
        if (done)
            done();
        return;
    }
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(m_timing.animationMs);
    m_animation->setStartValue(open ? 0.0 : 1.0);
    m_animation->setEndValue(open ? 1.0 : 0.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double f = value.toDouble();
        // At f = 0.5 the 320 by 68 window shows its middle 160 by 34. The minimum of 1 matters at
        // f = 0: an empty region would count as no mask and show the whole window.
        QRect visible(0, 0, qMax(1, int(width() * f)), qMax(1, int(height() * f)));
        visible.moveCenter(rect().center());
        setMask(QRegion(visible));
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this, open, done] {
        // After closing, the mask stays, or the full window could flash up before done hides it.
        if (open)
            clearMask();
        if (done)
            done();
    });
    m_animation->start();
}

} // namespace ornivex::ui

/*
 * Builds a black dialog of fixed size whose controls sit at fixed pixel places, with letters
 * falling behind them. The rain model draws through a small canvas class into an off-screen image;
 * a 50 ms timer advances it, and painting only copies that image to the window. The image is
 * replaced when the rain starts anew or the window's size changes, so it matches the client area.
 * The link and the menu's items hand their pages to the desktop object, and the menu opens only
 * after a guard has been asked.
 */
#include "ui/aboutbox.h"

#include "services/licensefile.h"
#include "services/servicesettings.h"
#include "ui/appicons.h"
#include "ui/clickable.h"
#include "ui/desktop.h"
#include "ui/screenplace.h"
#include "ui/windowdrag.h"

#include <QElapsedTimer>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

namespace ornivex::ui {

namespace {

// The panel of 350 x 291 pixels at (48, 42) leaves the margin in which the rain shows: 48 + 350 +
// 48 = 446 across, and 42 + 291 + 41 = 374 down. A change of the panel's place or size has to be
// matched here.
constexpr int kClientWidth = 446;
constexpr int kClientHeight = 374;

QFont tahoma(int points) {
    return QFont(QStringLiteral("Tahoma"), points);
}

// A control at a fixed place of its parent, as the window's layout gives it.
template <typename T> T* place(QWidget* parent, const char* name, const QRect& geometry) {
    // The parent owns the control and deletes it, so the members keep plain pointers.
    auto* control = new T(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(geometry);
    return control;
}

// The letters on the window's surface, in a fixed-width face 12 pixels high.
class SurfaceCanvas final : public services::RainCanvas {
public:
    // The painter stays open on the image as long as the canvas lives. A canvas is therefore made
    // for one drawing job, and the image must not be replaced before the canvas has gone.
    explicit SurfaceCanvas(QImage& surface) : m_painter(&surface) {
        QFont font(QStringLiteral("Monospace"));
        // The hint lets Qt choose another fixed-width face where no family has this name.
        font.setStyleHint(QFont::TypeWriter);
        font.setPixelSize(12);
        m_painter.setFont(font);
    }
    void fillBlack(const QRect& rect) override { m_painter.fillRect(rect, Qt::black); }
    void drawLetter(int x, int y, QChar letter, services::RainColor color) override {
        // The cell is blackened first, so that a new letter does not mix with the one it replaces.
        // It is as wide as the letter's own advance and as high as the font's 12 pixels.
        const QRect cell(x, y, m_painter.fontMetrics().horizontalAdvance(letter), 12);
        m_painter.fillRect(cell, Qt::black);
        m_painter.setPen(QColor(color.red, color.green, color.blue));
        m_painter.drawText(cell, Qt::AlignLeft | Qt::AlignTop, QString(letter));
    }

private:
    QPainter m_painter;
};

// The maker's logo: its name over a green rule, drawn at size x ratio pixels.
QPixmap makerLogo(const QSize& size, qreal ratio) {
    // At a ratio of 2, a size of 344 x 105 gives 688 x 210 real pixels. The ratio set on the
    // pixmap lets all the drawing below keep to logical units.
    QPixmap logo(size * ratio);
    logo.setDevicePixelRatio(ratio);
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area(0, 0, size.width(), size.height());
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(46);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    QPainterPath name;
    // The outline is made at the origin, measured, and then moved: centred across, with its lowest
    // edge at y = 62. Measuring the real outline keeps it centred whatever font stands in for the
    // one asked for.
    name.addText(0, 0, font, QStringLiteral("KESTRAL"));
    const QRectF box = name.boundingRect();
    name.translate(area.center().x() - box.center().x(), 62 - box.bottom());
    QLinearGradient shade(0, 10, 0, 62);
    shade.setColorAt(0, QColor(235, 255, 235));
    shade.setColorAt(1, QColor(40, 200, 70));
    p.fillPath(name, shade);
    p.fillRect(QRectF(40, 72, area.width() - 80, 3), QColor(40, 200, 70));
    QFont small(QStringLiteral("Tahoma"));
    small.setPixelSize(13);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    p.setFont(small);
    p.setPen(QColor(200, 200, 200));
    p.drawText(QRectF(0, 80, area.width(), 20), Qt::AlignCenter, QStringLiteral("SOFTWARE"));
    return logo;
}

// The small arrow of the "Info" button.
QIcon downArrow() {
    QPixmap arrow(10, 6);
    arrow.fill(Qt::transparent);
    QPainter p(&arrow);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(10, 0), QPointF(5, 6)}));
    return QIcon(arrow);
}

// Counts milliseconds from the first call, so only the difference of two ticks has a meaning. The
// cast to 32 bits wraps after 2^32 ms, about 49.7 days.
quint32 systemTick() {
    static QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return static_cast<quint32>(clock.elapsed());
}

} // namespace

// Builds the controls, connects them, and then starts the rain and fills in the texts. The
// identity is only read here, while the desktop is kept by reference and must outlive the window.
TAboutBox::TAboutBox(const services::AppIdentity& identity, const QString& executablePath, Desktop& desktop,
                     QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_executablePath(executablePath), m_desktop(desktop), m_drag(new WindowDrag(this)),
      m_menuRunner([](QMenu& menu, const QPoint& at) { menu.exec(at); }), m_tick(systemTick) {
    setObjectName(QStringLiteral("AboutBox"));
    setFixedSize(kClientWidth, kClientHeight);
    // Qt then leaves out erasing the background before each paint, which would flicker at 20
    // frames a second. In return paintEvent has to cover the whole client area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    setPalette(black);

    auto* panel = place<QFrame>(this, "Panel1", QRect(48, 42, 350, 291));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // A child widget lets its parent show through by default; without its own background the panel
    // would have the rain running behind its texts.
    panel->setAutoFillBackground(true);
    Panel1 = panel;
    Image2 = place<QLabel>(Panel1, "Image2", QRect(3, 2, 344, 105));
    Image2->setAttribute(Qt::WA_TranslucentBackground);
    auto* bevel = place<QFrame>(Panel1, "Bevel1", QRect(9, 122, 34, 34));
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1 = bevel;
    Image1 = place<QLabel>(Bevel1, "Image1", QRect(1, 1, 32, 32));
    Image1->setAlignment(Qt::AlignCenter);
    Label2 = place<QLabel>(Panel1, "Label2", QRect(49, 122, 290, 40));
    Label2->setWordWrap(true);
    // Plain text keeps a product name with characters such as "<" from being read as markup.
    Label2->setTextFormat(Qt::PlainText);
    Label2->setFont(tahoma(12));

    QPalette buttonColours = palette();
    buttonColours.setColor(QPalette::Button, QColor(40, 40, 40));
    buttonColours.setColor(QPalette::ButtonText, Qt::white);
    BitBtn1 = place<QPushButton>(Panel1, "BitBtn1", QRect(49, 224, 122, 33));
    BitBtn2 = place<QPushButton>(Panel1, "BitBtn2", QRect(177, 224, 122, 33));
    BitBtn2->setIcon(downArrow());
    // Right to left puts the arrow after the caption.
    BitBtn2->setLayoutDirection(Qt::RightToLeft);
    for (QPushButton* button : {BitBtn1, BitBtn2}) {
        button->setFont(tahoma(12));
        button->setPalette(buttonColours);
        // In a dialog an auto-default button becomes the default one when it gets the focus.
        // Switched off, Enter in the window stays with BitBtn1.
        button->setAutoDefault(false);
    }
    BitBtn1->setDefault(true);
    setTabOrder(BitBtn1, BitBtn2);

    // The top is the panel's height less 24, so y = 267; the label ends at 285, 6 pixels above the
    // panel's lower edge.
    Label5 = place<ClickLabel>(Panel1, "Label5", QRect(2, 291 - 24, 346, 18));
    Label5->setAlignment(Qt::AlignCenter);
    QFont link(QStringLiteral("MS Sans Serif"), 8);
    link.setUnderline(true);
    Label5->setFont(link);
    QPalette lime = Label5->palette();
    lime.setColor(QPalette::WindowText, QColor(0, 255, 0));
    Label5->setPalette(lime);
    Label5->setCursor(Qt::PointingHandCursor);
    Label5->setText(QUrl(services::MakerHomePage()).host());
    Label5->setToolTip(services::MakerHomePage());

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Credits1 = PopupMenu1->addAction(QString());
    Credits1->setObjectName(QStringLiteral("Credits1"));
    Howtouninstall1 = PopupMenu1->addAction(QString());
    Howtouninstall1->setObjectName(QStringLiteral("Howtouninstall1"));
    LicensePrivacyPolicy1 = PopupMenu1->addAction(QString());
    LicensePrivacyPolicy1->setObjectName(QStringLiteral("LicensePrivacyPolicy1"));

    tmTimer = new QTimer(this);
    tmTimer->setObjectName(QStringLiteral("tmTimer"));

    // The casts give the list a single element type. The buttons and the link are not handed to
    // the drag helper, so their clicks stay their own.
    for (QWidget* handle : {static_cast<QWidget*>(this), Panel1, static_cast<QWidget*>(Image1),
                            static_cast<QWidget*>(Label2), static_cast<QWidget*>(Image2)})
        m_drag->watch(handle);

    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &TAboutBox::BitBtn2Click);
    Label5->onClick = [this] {
        Label5Click();
    };
    connect(Credits1, &QAction::triggered, this, &TAboutBox::Credits1Click);
    connect(Howtouninstall1, &QAction::triggered, this, &TAboutBox::Howtouninstall1Click);
    connect(LicensePrivacyPolicy1, &QAction::triggered, this, &TAboutBox::LicensePrivacyPolicy1Click);
    connect(tmTimer, &QTimer::timeout, this, &TAboutBox::tmTimerTimer);

    // Creation: the rain, the texts, the logo.
    StartRain();
    setWindowTitle(tr("About %1").arg(identity.ProductName()));
    Image1->setPixmap(AppIcon().pixmap(32, 32));
    Label2->setText(identity.ProductName() + u' ' + identity.AppVersion);
    BitBtn1->setText(tr("OK"));
    BitBtn2->setText(tr("Info"));
    Credits1->setText(tr("Acknowledgements..."));
    Howtouninstall1->setText(tr("How to uninstall..."));
    LicensePrivacyPolicy1->setText(tr("License..."));
    // Drawn now with the density known before the window is shown; a later change of screen draws
    // it again.
    HighDPIImageYukle();
}

// The model gets the outer size, frame included, while the image has only the client size; the
// painter clips what falls outside it. The constructor calls this before there is a frame, and
// showEvent calls it again if the frame made a difference.
void TAboutBox::StartRain() {
    const QSize outer = frameGeometry().size();
    m_surface = QImage(size(), QImage::Format_RGB32);
    SurfaceCanvas canvas(m_surface);
    m_rain.StartRain(outer.width(), outer.height(), canvas);
    // Starting a running timer only restarts it, so a second call does not double the speed.
    tmTimer->start(50);
}

// The image is replaced before the canvas opens its painter on it. The timer is left alone and
// goes on with the new grid.
void TAboutBox::ResetRain() {
    m_surface = QImage(size(), QImage::Format_RGB32);
    SurfaceCanvas canvas(m_surface);
    m_rain.ResetRain(width(), height(), canvas);
    update();
}

void TAboutBox::tmTimerTimer() {
    {
        // The inner block closes the canvas, and with it the painter, before the repaint is asked
        // for.
        SurfaceCanvas canvas(m_surface);
        m_rain.RainStep(canvas);
    }
    update();
}

void TAboutBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_surface);
}

void TAboutBox::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // A resize event that brings the size the image already has must not start the rain afresh.
    if (m_surface.size() != size())
        ResetRain();
}

void TAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Later shows keep the place the user gave the window and the rain as it stands.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    CentreOnScreen(*this);
    // The grid is made from the window's outer size, known once it has its frame.
    if (frameGeometry().size() != QSize(m_rain.bitmapWidth, m_rain.bitmapHeight))
        StartRain();
    // The native window exists only once the dialog is being shown, so this connection cannot be
    // made in the constructor.
    if (QWindow* window = windowHandle())
        connect(window, &QWindow::screenChanged, this, &TAboutBox::HighDPIImageYukle, Qt::UniqueConnection);
}

void TAboutBox::HighDPIImageYukle() {
    Image2->clear();
    Image2->setPixmap(makerLogo(Image2->size(), devicePixelRatio()));
}

// The guard gets the time before opening and again after closing, so it can tell a click that has
// just closed the menu from a new one. The runner has to block until the menu has closed, or the
// second time would be wrong.
void TAboutBox::PopupBelow(QPushButton* button, QMenu* menu) {
    if (!m_popupGuard.ShouldOpen(button, menu, m_tick()))
        return;
    m_menuRunner(*menu, button->mapToGlobal(QPoint(0, button->height())));
    m_popupGuard.MenuClosed(button, menu, m_tick());
}

void TAboutBox::BitBtn2Click() {
    PopupBelow(BitBtn2, PopupMenu1);
}

void TAboutBox::Label5Click() {
    m_desktop.openUrl(QUrl(services::MakerHomePage()));
}

void TAboutBox::Credits1Click() {
    m_desktop.openUrl(QUrl(services::AcknowledgementsPage()));
}

void TAboutBox::Howtouninstall1Click() {
    m_desktop.openUrl(QUrl(services::UninstallHelpPage()));
}

void TAboutBox::LicensePrivacyPolicy1Click() {
    // Looked for at each click, so a file added or removed while the window is open counts.
    const QString license = services::FindLicenseFile(m_executablePath);
    if (license.isEmpty()) {
        m_desktop.message(this, Desktop::Icon::Error, tr("License"), tr("File not found!"));
        return;
    }
    m_desktop.openUrl(QUrl::fromLocalFile(license));
}

} // namespace ornivex::ui

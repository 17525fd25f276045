// The main window's keys, accessible names and drops.

#include "ui/appform.h"
#include "ui/runview.h"
#include "ui/urllistdrops.h"
#include "ui/visiblecaption.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTableView>

namespace ornivex::ui {

namespace {

// Alt pressed and released alone puts the keyboard into the menu bar, whatever the desktop's style
// prefers, as F10 does.
class AltKeyMenuBarStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_MenuBar_AltKeyNavigation)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

QLabel* RowLabelOf(QWidget* row) {
    return row->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

void TAppForm::buildAccess() {
    // Mnemonics that keep the visible captions. Alt+F, E, O and H belong to the menus, so the controls
    // take other letters, each once in the window. The start button changes its caption with the run's
    // phase and has F5 and Enter instead.
    const std::pair<QAbstractButton*, const char*> captions[] = {
        {Button1, QT_TRANSLATE_NOOP("ornivex::ui::TAppForm", "URL Gra&bber")},
        {Button6, QT_TRANSLATE_NOOP("ornivex::ui::TAppForm", "&Scheduler")},
        {Button4, QT_TRANSLATE_NOOP("ornivex::ui::TAppForm", "&Clear List")},
        {Button2, QT_TRANSLATE_NOOP("ornivex::ui::TAppForm", "Lo&ad List")},
        {Button3, QT_TRANSLATE_NOOP("ornivex::ui::TAppForm", "Save Lis&t")},
        {CheckBox2, QT_TRANSLATE_NOOP("ornivex::ui::TAppForm", "Full &URL")},
        {CheckBox3, QT_TRANSLATE_NOOP("ornivex::ui::TAppForm", "&Include Parameters")},
        {BitBtn2, QT_TRANSLATE_NOOP("ornivex::ui::TAppForm", "Bro&wse...")},
        {BitBtn4, QT_TRANSLATE_NOOP("ornivex::ui::TAppForm", "E&xplore")},
        {CheckBox4, QT_TRANSLATE_NOOP("ornivex::ui::TAppForm", "&Multi-Threaded")},
        {CheckBox5, QT_TRANSLATE_NOOP("ornivex::ui::TAppForm", "O&verwrite")},
        {CheckBox1, QT_TRANSLATE_NOOP("ornivex::ui::TAppForm", "Dis&play Errors")},
    };
    for (const auto& [button, caption] : captions)
        button->setText(tr(caption));
    PageControl1->setTabText(PageControl1->indexOf(Memo1), tr("URL &List"));
    PageControl1->setTabText(PageControl1->indexOf(Memo2), tr("Error Lo&g"));
    PageControl1->setTabText(PageControl1->indexOf(m_runView->transfersPage()), tr("Tra&nsfers"));
    const std::tuple<QWidget*, const char*, QWidget*> labelled[] = {
        {Panel4, QT_TRANSLATE_NOOP("ornivex::ui::TAppForm", "Use&r Agent:"), ComboBox1},
        {Panel2, QT_TRANSLATE_NOOP("ornivex::ui::TAppForm", "Save to Fol&der:"), Edit1},
    };
    for (const auto& [row, caption, field] : labelled) {
        QLabel* label = RowLabelOf(row);
        label->setText(tr(caption));
        label->setBuddy(field);
    }

    // F5 is the start button, whatever it shows, and only while it can be pressed.
    auto* start = new QShortcut(QKeySequence(Qt::Key_F5), this);
    start->setObjectName(QStringLiteral("StartKey"));
    connect(start, &QShortcut::activated, BitBtn1, [this] {
        if (BitBtn1->isEnabled() && BitBtn1->isVisible())
            BitBtn1->click();
    });
    // F10 opens the first menu; Left and Right go on to the others.
    auto* menus = new QShortcut(QKeySequence(Qt::Key_F10), this);
    menus->setObjectName(QStringLiteral("MenuKey"));
    connect(menus, &QShortcut::activated, menuBar(), [this] {
        if (!menuBar()->actions().isEmpty())
            menuBar()->setActiveAction(menuBar()->actions().constFirst());
    });
    if (!menuBar()->style()->styleHint(QStyle::SH_MenuBar_AltKeyNavigation, nullptr, menuBar())) {
        // Over the style the bar has, so that it looks as before.
        auto* style = new AltKeyMenuBarStyle(QStyleFactory::create(menuBar()->style()->name()));
        style->setParent(menuBar());
        menuBar()->setStyle(style);
    }

    // Names for screen readers where no caption gives one.
    const std::pair<QWidget*, const char*> names[] = {
        {Memo1, QT_TRANSLATE_NOOP("ornivex::ui::TAppForm", "URL List")},
        {Memo2, QT_TRANSLATE_NOOP("ornivex::ui::TAppForm", "Error Log")},
        {Edit1, QT_TRANSLATE_NOOP("ornivex::ui::TAppForm", "Save to Folder")},
        {ComboBox1, QT_TRANSLATE_NOOP("ornivex::ui::TAppForm", "User Agent")},
        {PageControl1, QT_TRANSLATE_NOOP("ornivex::ui::TAppForm", "Lists")},
        {ProgressBar1, QT_TRANSLATE_NOOP("ornivex::ui::TAppForm", "Download Progress")},
        {StatusBar1, QT_TRANSLATE_NOOP("ornivex::ui::TAppForm", "Status")},
        {menuBar(), QT_TRANSLATE_NOOP("ornivex::ui::TAppForm", "Menu Bar")},
        {Memo1->horizontalScrollBar(),
         QT_TRANSLATE_NOOP("ornivex::ui::TAppForm", "URL List Horizontal Scroll Bar")},
        {Memo1->verticalScrollBar(),
         QT_TRANSLATE_NOOP("ornivex::ui::TAppForm", "URL List Vertical Scroll Bar")},
        {Memo2->horizontalScrollBar(),
         QT_TRANSLATE_NOOP("ornivex::ui::TAppForm", "Error Log Horizontal Scroll Bar")},
        {Memo2->verticalScrollBar(),
         QT_TRANSLATE_NOOP("ornivex::ui::TAppForm", "Error Log Vertical Scroll Bar")},
    };
    for (const auto& [widget, name] : names)
        widget->setAccessibleName(tr(name));
    // The status bar's panels are read by their text, and a label without a fixed name tells screen
    // readers of each new text (a fixed name would replace the text and silence the change).
    for (QLabel* panel : StatusBar1->findChildren<QLabel*>())
        panel->setAccessibleName(QString());
    // A combo box reads out its value (on Linux its label is a relation): its field and list get the name.
    ComboBox1->lineEdit()->setAccessibleName(tr("User Agent"));
    ComboBox1->view()->setAccessibleName(tr("User Agents"));
    for (QAction* title : menuBar()->actions())
        if (title->menu())
            title->menu()->setAccessibleName(VisibleCaption(title->text()));
    BitBtn1->setAccessibleDescription(
        tr("Starts downloading every line of the URL list, or stops the run going on (F5)"));

    new UrlListDrops(Memo1);
}

} // namespace ornivex::ui

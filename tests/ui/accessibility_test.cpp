// Screen readers: every control of the main window and of the grabber window has a name, found by
// walking the accessibility tree as a reader does.

#include "app/expandranges.h"
#include "formfixture.h"
#include "ui/checklistdialog.h"
#include "ui/expandrangesview.h"
#include "ui/formurlgrabber.h"
#include "ui/statuspanel.h"

#include <QAccessible>
#include <QComboBox>
#include <QStatusBar>
#include <algorithm>

namespace ornivex::test {
namespace {

using AccessibilityTest = FormFixture;

// The controls a user can act on or read a value from.
bool Interactive(QAccessible::Role role) {
    static const QAccessible::Role roles[] = {
        QAccessible::PushButton,  QAccessible::CheckBox,     QAccessible::RadioButton,
        QAccessible::ComboBox,    QAccessible::EditableText, QAccessible::MenuBar,
        QAccessible::MenuItem,    QAccessible::PopupMenu,    QAccessible::PageTab,
        QAccessible::PageTabList, QAccessible::StatusBar,    QAccessible::ScrollBar,
        QAccessible::SpinBox,     QAccessible::Slider,       QAccessible::ButtonMenu,
        QAccessible::ProgressBar, QAccessible::List,         QAccessible::Table,
        QAccessible::Link,        QAccessible::ToolBar,
    };
    return std::find(std::begin(roles), std::end(roles), role) != std::end(roles);
}

// What a reader would announce without a name: the role and the object's name, for the failure message.
void CollectUnnamed(QAccessibleInterface* node, const QString& path, QStringList& unnamed, int& seen,
                    int depth = 0) {
    if (!node || !node->isValid() || depth > 30)
        return;
    ++seen;
    const QString name = node->text(QAccessible::Name);
    const QString here = path + u'/' + QString::number(node->role(), 16) +
                         (node->object() ? u':' + node->object()->objectName() : QString());
    if (Interactive(node->role()) && name.trimmed().isEmpty())
        unnamed << here;
    // A mnemonic's "&" is not read out.
    if (name.contains(u'&'))
        unnamed << here + QStringLiteral(" reads \"") + name + u'"';
    for (int i = 0; i < node->childCount(); ++i)
        CollectUnnamed(node->child(i), here, unnamed, seen, depth + 1);
}

TEST_F(AccessibilityTest, EveryControlOfTheWindowsHasAName) {
    ui::TAppForm& f = startForm();
    action("DisplaySettings1")->trigger(); // the rows that are hidden at first
    ui::TFormURLGrabber* grabber = ui::TFormURLGrabber::Open(f);
    app::ExpansionPreview preview;
    preview.add(u"http://127.0.0.1/[1-2]");
    preview.add(u"http://127.0.0.1/[a-9]"); // the list of lines left alone is shown
    ui::ExpandRangesView ranges(preview, &f);
    ranges.show();
    ui::CheckListDialog check({}, {}, f.desktop(), &f);
    check.show();
    for (QWidget* window : {static_cast<QWidget*>(&f), static_cast<QWidget*>(grabber),
                            static_cast<QWidget*>(&ranges), static_cast<QWidget*>(&check)}) {
        SCOPED_TRACE(window->objectName().toStdString());
        QStringList unnamed;
        int seen = 0;
        CollectUnnamed(QAccessible::queryAccessibleInterface(window), QString(), unnamed, seen);
        EXPECT_GT(seen, 10); // the walk reached the controls
        EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(u'\n').toStdString();
    }
}

TEST_F(AccessibilityTest, TheListsAndFieldsAreNamedAfterWhatTheyHold) {
    startForm();
    const std::pair<const char*, const char*> names[] = {
        {"Memo1", "URL List"},    {"Memo2", "Error Log"},   {"Edit1", "Save to Folder"},
        {"StatusBar1", "Status"}, {"BitBtn2", "Browse..."},
    };
    for (const auto& [object, name] : names) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget<QWidget>(object));
        ASSERT_NE(node, nullptr) << object;
        EXPECT_EQ(node->text(QAccessible::Name), name) << object;
    }
    // A combo box reads out its value; its field is the one named.
    QAccessibleInterface* agent =
        QAccessible::queryAccessibleInterface(widget<QComboBox>("ComboBox1")->lineEdit());
    EXPECT_EQ(agent->text(QAccessible::Name), "User Agent");
}

// What the status panels announce while it lives: each event's object and the name a screen reader
// gets for it at that moment. (Qt hands such events to screen readers only while one listens, which the
// offscreen platform never has, so the panels' own listener hears them.)
class Announcements {
public:
    Announcements() {
        ui::StatusPanel::setListener([this](QAccessibleEvent& event) {
            if (QAccessibleInterface* node = event.accessibleInterface())
                m_heard.emplace_back(event.object(), node->text(QAccessible::Name));
        });
    }
    ~Announcements() { ui::StatusPanel::setListener({}); }
    QStringList namesOf(const QObject* object) const {
        QStringList names;
        for (const auto& [from, name] : m_heard)
            if (from == object)
                names << name;
        return names;
    }

private:
    std::vector<std::pair<const QObject*, QString>> m_heard;
};

// A status panel reads out what it shows, and a reader hears each new text as it comes.
TEST_F(AccessibilityTest, TheStatusPanelsReadOutAndAnnounceTheirText) {
    ui::TAppForm& f = startForm();
    server.route("/page", [](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", "<p>none</p>"); });
    ui::TFormURLGrabber* grabber = ui::TFormURLGrabber::Open(f);
    const QString page = qs(server.url("/page"));
    struct Case {
        const char* what;
        QWidget* window;
        std::function<void()> change;
        QString shown; // a text the panel shows on the way
    };
    const Case cases[] = {
        {"main window", &f, [&] { f.ShowStatusText(QStringLiteral("12 new links added")); },
         QStringLiteral("12 new links added")},
        {"grabber window", grabber,
         [&] {
             grabber->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(page);
             grabber->Button1Click();
         },
         QStringLiteral("Loading: ") + page},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* panel = c.window->findChild<QStatusBar*>(QStringLiteral("StatusBar1"))
                          ->findChild<QLabel*>(QStringLiteral("StatusPanel"));
        ASSERT_NE(panel, nullptr);
        Announcements heard;
        c.change();
        EXPECT_TRUE(waitFor([&] { return heard.namesOf(panel).contains(c.shown); }))
            << heard.namesOf(panel).join(u'|').toStdString();
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(panel);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->text(QAccessible::Name), panel->text());
    }
    // The run's progress beside it too.
    auto* progress = f.findChild<QLabel*>(QStringLiteral("RunProgressPanel"));
    ASSERT_NE(progress, nullptr);
    progress->setText(QStringLiteral("1.00 KiB"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(progress)->text(QAccessible::Name), progress->text());
}

} // namespace
} // namespace ornivex::test

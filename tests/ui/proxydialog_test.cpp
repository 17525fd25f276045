// Options > "Proxy...": the choice goes to settings.ini without its password, the password to the key
// ring when asked to, and the runs go through the proxy; a password that neither the session nor the
// key ring has is asked once per session, and never shown.

#include "app/proxychoice.h"
#include "formfixture.h"
#include "testproxy.h"
#include "ui/proxydialog.h"

#include <QComboBox>
#include <QInputDialog>
#include <QRadioButton>
#include <QSpinBox>

using namespace ornivex;
using namespace ornivex::test;

namespace {

// The tests look for its tail, "s3cret", in settings.ini and in the window's texts. A new value
// must keep that part, or those checks pass whatever is leaked.
const QString kSecret = QStringLiteral("pw-s3cret");

class ProxyDialogTest : public FormFixture {
protected:
    ProxyDialogTest() {
        // The answer's body is the request's own target, so the content of a saved file tells
        // which address was fetched.
        server.route("/file/",
                     [](const Request& r, Connection& c) { c.respond("HTTP/1.1 200 OK", r.target); });
    }

    // Every text the window shows: the error log, the status bar, the list.
    QString windowTexts() { return errorLog()->toPlainText() + statusText() + urlList()->toPlainText(); }
};

TEST_F(ProxyDialogTest, TheChoiceIsKeptWithoutItsPasswordAndTheRunGoesThroughTheProxy) {
    TestProxy proxy(TestProxy::Kind::Socks5, "ann", kSecret.toStdString());
    startForm();
    // Stays false if the dialog never opens, so the check after the trigger covers that too.
    bool startedAtNone = false;
    desktop.onModal = [&](QDialog& dialog) {
        auto& d = dynamic_cast<ui::ProxyDialog&>(dialog);
        startedAtNone = d.findChild<QRadioButton*>("NoProxy")->isChecked();
        // Screen readers: every field has a name; the keyboard: every caption a letter of its own.
        for (QWidget* field : d.findChildren<QWidget*>()) {
            // Only the dialog's direct children count: a spin box holds a line edit of its own,
            // which would be found here as well and has no name to check.
            if (field->parentWidget() == &d &&
                (qobject_cast<QLineEdit*>(field) || qobject_cast<QSpinBox*>(field) ||
                 qobject_cast<QComboBox*>(field))) {
                EXPECT_FALSE(field->accessibleName().isEmpty()) << field->objectName().toStdString();
            }
        }
        QStringList captions;
        for (QAbstractButton* button : d.findChildren<QAbstractButton*>())
            captions << button->text();
        for (QLabel* label : d.findChildren<QLabel*>())
            captions << label->text();
        QStringList letters;
        // A caption without an ampersand, or with one at its very end, adds no letter: "&Host"
        // gives "h", "Host" gives nothing.
        for (const QString& caption : captions)
            if (const qsizetype at = caption.indexOf(u'&'); at >= 0 && at + 1 < caption.size())
                letters << caption.at(at + 1).toLower();
        // The count catches a caption that lost its letter, which the comparison of the set with
        // the list below would miss.
        EXPECT_EQ(letters.size(), 9) << captions.join(", ").toStdString();
        EXPECT_EQ(QSet<QString>(letters.begin(), letters.end()).size(), letters.size())
            << letters.join("").toStdString();
        d.findChild<QRadioButton*>("ManualProxy")->setChecked(true);
        d.findChild<QComboBox*>("ProxyType")->setCurrentText("SOCKS5");
        d.findChild<QLineEdit*>("ProxyHost")->setText("127.0.0.1");
        d.findChild<QSpinBox*>("ProxyPort")->setValue(proxy.port());
        d.findChild<QLineEdit*>("ProxyUser")->setText("ann");
        d.findChild<QLineEdit*>("ProxyPassword")->setText(kSecret);
        d.findChild<QCheckBox*>("RememberProxyPassword")->setChecked(true);
        d.accept();
    };
    action("Proxy1")->trigger();
    // The handler holds references to this test's locals and would also run for a dialog opened
    // during the download.
    desktop.onModal = nullptr;
    EXPECT_TRUE(startedAtNone);

    EXPECT_EQ(setting("ProxyMode"), "manual");
    EXPECT_EQ(setting("ProxyType"), "socks5");
    EXPECT_EQ(setting("ProxyHost"), "127.0.0.1");
    EXPECT_EQ(setting("ProxyPort"), QString::number(proxy.port()));
    EXPECT_EQ(setting("ProxyUser"), "ann");
    QFile ini(settingsPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The raw bytes of the whole file are searched, so the password is found under whatever key it
    // was written.
    EXPECT_FALSE(ini.readAll().contains("s3cret"));
    EXPECT_EQ(secrets->secrets[app::ProxySecretKey(form().session().proxy())], kSecret);

    prepareRun({qs(server.url("/file/a.txt"))}, false);
    // The desktop counts a dialog even with no handler set, so a password question during the run
    // would still raise this number.
    const int modals = desktop.modalCount;
    QTest::mouseClick(startButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_EQ(desktop.modalCount, modals); // the password is known: nothing asked
    EXPECT_EQ(saveDir.read("a.txt"), "/file/a.txt");
    // The file alone proves little, as the server would give the same answer to a direct request;
    // the proxy's own count shows the way it took.
    EXPECT_EQ(proxy.passedOn(), 1);
    EXPECT_FALSE(windowTexts().contains("s3cret"));
}

TEST_F(ProxyDialogTest, AHostThatIsNotOneIsRefusedInTheDialog) {
    startForm();
    // Starts as true so that the test fails if the dialog never opens and the handler never runs.
    bool closed = true;
    desktop.onModal = [&](QDialog& dialog) {
        auto& d = dynamic_cast<ui::ProxyDialog&>(dialog);
        d.findChild<QRadioButton*>("ManualProxy")->setChecked(true);
        d.findChild<QLineEdit*>("ProxyHost")->setText("user@evil.example/x");
        d.accept();
        closed = d.result() == QDialog::Accepted;
        // The recording desktop runs the handler without showing the dialog, and isVisible() is
        // false for children of a window that is not shown; isHidden() reads the label's own
        // state.
        EXPECT_FALSE(d.findChild<QLabel*>("ProxyProblem")->isHidden());
        d.reject();
    };
    action("Proxy1")->trigger();
    desktop.onModal = nullptr;
    EXPECT_FALSE(closed);
    EXPECT_EQ(setting("ProxyMode"), "<none>");
}

TEST_F(ProxyDialogTest, APasswordNotInTheKeyRingIsAskedOncePerSession) {
    TestProxy proxy(TestProxy::Kind::Http, "ann", kSecret.toStdString());
    // Written before the form starts, with a user but no password, so that the window begins with
    // a proxy whose password is still to be found.
    program.write("settings.ini",
                  "[Settings]\nProxyMode=manual\nProxyType=http\nProxyHost=127.0.0.1\nProxyPort=" +
                      QByteArray::number(proxy.port()) + "\nProxyUser=ann\n");
    startForm();
    EXPECT_EQ(secrets->lookups, 1); // at start-up, for the grabber and the maker services
    QStringList asked;
    desktop.onModal = [&](QDialog& dialog) {
        // A cast to a reference throws on a mismatch, so a dialog of another kind cannot pass for
        // the password question.
        auto& input = dynamic_cast<QInputDialog&>(dialog);
        asked << input.labelText();
        EXPECT_EQ(input.textEchoMode(), QLineEdit::Password);
        input.setTextValue(kSecret);
        input.accept();
    };
    prepareRun({qs(server.url("/file/a.txt"))}, false);
    // Both runs fetch the same address with the handler still set: a second question would add a
    // second entry to the list compared below.
    for (int run = 0; run < 2; ++run) {
        QTest::mouseClick(startButton(), Qt::LeftButton);
        ASSERT_TRUE(waitForRunEnd());
    }
    desktop.onModal = nullptr;
    EXPECT_EQ(asked, QStringList{"Password for the proxy http://ann@127.0.0.1:" +
                                 QString::number(proxy.port()) + ":"});
    EXPECT_EQ(proxy.passedOn(), 2);
    EXPECT_EQ(errorLog()->toPlainText(), "");
    EXPECT_TRUE(secrets->secrets.empty()); // kept only when the dialog's box asks for it
    EXPECT_FALSE(windowTexts().contains("s3cret"));
}

} // namespace

// The feedback window opened from the main window, sending to a local HTTPS stand-in of the maker's
// feedback service.

#include "formfixture.h"
#include "ui/feedbackform.h"

#include <QApplication>
#include <QUrl>

namespace ornivex::test {
namespace {

// Drives the feedback window inside a real main window and checks what it shows, what it posts and
// how it ends. Each test hands a lambda to withFeedback, which starts the main window, triggers
// the menu action and runs the lambda while the dialog is up. The dialog's posts go to service,
// whose recorded requests sentFields decodes, while desktop records beeps and message boxes.
// Service settings must be in place before startForm, which copies them into the window's
// environment.
class FeedbackFormTest : public FormFixture {
protected:
    FeedbackFormTest() : service(TestCa::instance().serverCert, TestCa::instance().serverKey) {
        // Replaces the base constructor's host, a port where nothing listens. The port is already
        // known here because the member service is initialised before this body runs.
        makerServices.host = QStringLiteral("127.0.0.1:%1").arg(service.port());
        makerServices.caFile = QString::fromStdString(TestCa::instance().caFile);
        answer("OK");
    }

    // The handler keeps its own copy of body, since it runs long after this call returns. A test
    // may call this again to change the reply for the next send; the status stays 200, so only the
    // body tells success from failure.
    void answer(const std::string& body) {
        service.route("/php/feedback.php",
                      [body](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", body); });
    }

    // Opens the window from the menu and runs test while it is open; the window's result afterwards.
    int withFeedback(const std::function<void(ui::TFeedbackForm&)>& test) {
        startForm();
        int result = -1;
        // The handler holds references to result and test, so it has to run inside trigger()
        // below, before this method returns.
        desktop.onModal = [&](QDialog& dialog) {
            auto* feedback = qobject_cast<ui::TFeedbackForm*>(&dialog);
            ASSERT_NE(feedback, nullptr);
            feedback->show();
            test(*feedback);
            // A QDialog that has not finished reports 0, the same value as Rejected, so visibility
            // is asked first. The -1 therefore means that the window is still open, or that the
            // handler never got this far.
            result = feedback->isVisible() ? -1 : feedback->result();
        };
        action("SendFeedback1")->trigger();
        return result;
    }

    template <typename T> static T* child(ui::TFeedbackForm& f, const char* name) {
        T* found = f.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static void send(ui::TFeedbackForm& f) { child<QPushButton>(f, "BitBtn1")->click(); }
    static void click(QWidget* w) {
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    }

    QStringList sentFields(int i = 0) {
        QStringList fields;
        // Order matters here: splitting before decoding keeps an encoded ampersand inside its
        // field, and turning plus signs into spaces first keeps an encoded plus. For example
        // "a%2Bb+c" becomes "a%2Bb c" and then "a+b c".
        for (const QString& pair : QString::fromStdString(service.requests().at(i).body).split(u'&'))
            fields << QUrl::fromPercentEncoding(QString(pair).replace(u'+', u' ').toUtf8());
        return fields;
    }

    TestServer service;
};

TEST_F(FeedbackFormTest, ItOpensEmptyWithItsTextsAndLimits) {
    withFeedback([&](ui::TFeedbackForm& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Ornivex feedback"));
        EXPECT_EQ(f.size(), QSize(525, 326));
        EXPECT_EQ(child<QLabel>(f, "Label1")->text(),
                  QStringLiteral("We would really appreciate your feedback."));
        EXPECT_EQ(child<QLabel>(f, "Label2")->text(), QStringLiteral("What did you like or dislike?"));
        EXPECT_EQ(child<QLabel>(f, "Label3")->text(), QStringLiteral("Include my e-mail:"));
        EXPECT_EQ(child<QPushButton>(f, "BitBtn1")->text(), QStringLiteral("Send"));
        EXPECT_TRUE(child<QPushButton>(f, "BitBtn1")->isDefault());
        EXPECT_EQ(f.FeedbackMood(), services::FeedbackMood::None);
        EXPECT_EQ(child<QLineEdit>(f, "Edit1")->maxLength(), 100);

        auto* memo = child<QPlainTextEdit>(f, "Memo1");
        memo->setFocus();
        memo->insertPlainText(QString(9990, u'a'));
        // Only ten of these 16 characters fit: 9990 + 10 reaches the limit of 10000. The insertion
        // is cut there, not refused as a whole.
        memo->insertPlainText(QStringLiteral("0123456789abcdef"));
        EXPECT_EQ(memo->toPlainText(), QString(9990, u'a') + QStringLiteral("0123456789"));
    });
}

TEST_F(FeedbackFormTest, TheChosenMoodPanelLooksPressedAndThereIsNoWayBackToNone) {
    withFeedback([&](ui::TFeedbackForm& f) {
        auto* like = child<QFrame>(f, "Panel4");
        auto* dislike = child<QFrame>(f, "Panel5");
        const QPalette colours = QApplication::palette();
        auto chosen = [&](QFrame* panel) {
            return panel->palette().color(QPalette::Window) == colours.color(QPalette::Highlight) &&
                   panel->palette().color(QPalette::WindowText) == colours.color(QPalette::HighlightedText) &&
                   panel->frameShadow() == QFrame::Sunken;
        };
        auto unchosen = [&](QFrame* panel) {
            return panel->palette().color(QPalette::Window) == colours.color(QPalette::Button) &&
                   panel->frameShadow() == QFrame::Raised;
        };
        EXPECT_TRUE(unchosen(like) && unchosen(dislike));
        click(child<QLabel>(f, "Image1")); // the icon passes its click to its panel
        EXPECT_EQ(f.FeedbackMood(), services::FeedbackMood::Like);
        EXPECT_TRUE(chosen(like) && unchosen(dislike));
        click(dislike);
        EXPECT_EQ(f.FeedbackMood(), services::FeedbackMood::Dislike);
        EXPECT_TRUE(unchosen(like) && chosen(dislike));
        // A second click on the chosen panel must not toggle it off.
        click(dislike);
        EXPECT_EQ(f.FeedbackMood(), services::FeedbackMood::Dislike);
    });
}

TEST_F(FeedbackFormTest, NothingToSayBeepsAndABadAddressIsRefusedBeforeAnythingIsSent) {
    const int result = withFeedback([&](ui::TFeedbackForm& f) {
        // Text of nothing but white space, with no mood chosen, counts as nothing to say: one beep
        // and no message box.
        child<QPlainTextEdit>(f, "Memo1")->setPlainText(QStringLiteral(" \n\t\n"));
        send(f);
        EXPECT_EQ(desktop.beeps, 1);
        EXPECT_TRUE(desktop.messages().empty());

        child<QPlainTextEdit>(f, "Memo1")->setPlainText(QStringLiteral("Nice."));
        // The domain has no dot, which is enough for the address to be refused.
        child<QLineEdit>(f, "Edit1")->setText(QStringLiteral("me@examplecom"));
        send(f);
        ASSERT_EQ(desktop.messages().size(), 1u);
        EXPECT_EQ(desktop.messages()[0].icon, ui::Desktop::Icon::Error);
        EXPECT_EQ(desktop.messages()[0].caption, QStringLiteral("Failure"));
        EXPECT_EQ(desktop.messages()[0].text, QStringLiteral("Invalid e-mail address!"));
        EXPECT_EQ(child<QLineEdit>(f, "Edit1")->text(), QStringLiteral("me@examplecom"));
        EXPECT_EQ(service.requestCount(), 0);
    });
    EXPECT_EQ(result, -1); // still open
}

TEST_F(FeedbackFormTest, ALikeWithoutTextOrAddressIsSentAsFourLinesAndConfirmed) {
    // A line break after OK is still accepted as success.
    answer("OK\r\n");
    const int result = withFeedback([&](ui::TFeedbackForm& f) {
        click(child<QFrame>(f, "Panel4"));
        send(f);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_EQ(service.requestCount(), 1);
    EXPECT_EQ(service.requests()[0].target, "/php/feedback.php");
    // An empty address leaves out the email field altogether, and the mood's sentence keeps its
    // closing carriage return even with no text after it.
    EXPECT_EQ(sentFields(),
              QStringList({QStringLiteral("cmd=feedback"), QStringLiteral("appname=KESTRAL - Ornivex"),
                           QStringLiteral("version=3.3"), QStringLiteral("feedback=I like it!\r")}));
    ASSERT_EQ(desktop.messages().size(), 1u);
    EXPECT_EQ(desktop.messages()[0].icon, ui::Desktop::Icon::Information);
    EXPECT_EQ(desktop.messages()[0].caption, QStringLiteral("Success"));
    EXPECT_EQ(desktop.messages()[0].text, QStringLiteral("Your feedback is received.\r\rThank you!"));
}

TEST_F(FeedbackFormTest, AReplyOtherThanOkKeepsTheWindowOpenForAnotherTry) {
    // A reply that merely begins with OK is a failure, and so is the lower-case "ok" further down.
    answer("OK\nmore");
    const int result = withFeedback([&](ui::TFeedbackForm& f) {
        click(child<QFrame>(f, "Panel5"));
        // Outer white space is dropped from the sent text while the blank line in the middle
        // stays. The address is trimmed for sending too, but its field keeps the spaces as typed.
        child<QPlainTextEdit>(f, "Memo1")->setPlainText(QStringLiteral("\n  Too slow.\n\nPlease fix.  \n"));
        child<QLineEdit>(f, "Edit1")->setText(QStringLiteral(" me@example.com "));
        send(f);
        ASSERT_EQ(desktop.messages().size(), 1u);
        EXPECT_EQ(desktop.messages()[0].caption, QStringLiteral("Failure"));
        EXPECT_EQ(desktop.messages()[0].text,
                  QStringLiteral("Something went wrong. Your feedback could not be delivered.\r\r"
                                 "Please try again later."));
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(child<QLineEdit>(f, "Edit1")->text(), QStringLiteral(" me@example.com "));

        answer("ok");
        send(f);
        EXPECT_EQ(desktop.messages().back().caption, QStringLiteral("Failure"));
        answer("OK");
        send(f);
        EXPECT_EQ(desktop.messages().back().caption, QStringLiteral("Success"));
    });
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_EQ(service.requestCount(), 3);
    // Index 2 is the third post, the one that succeeded, and mid(3) skips cmd, appname and
    // version. It shows that the two failed tries left the input intact.
    EXPECT_EQ(sentFields(2).mid(3),
              QStringList({QStringLiteral("feedback=I dislike it!\rToo slow.\n\nPlease fix."),
                           QStringLiteral("email=me@example.com")}));
}

TEST_F(FeedbackFormTest, EscapeInTheMemoTheAddressOrOnSendCloses) {
    for (const char* name : {"Memo1", "Edit1", "BitBtn1"}) {
        const int result = withFeedback([&](ui::TFeedbackForm& f) {
            QWidget* target = child<QWidget>(f, name);
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Escape);
        });
        // Rejected differs from the -1 of a window still open, so this proves that the key closed
        // it. Each pass gets a fresh main window, because withFeedback calls startForm.
        EXPECT_EQ(result, QDialog::Rejected) << name;
    }
    EXPECT_EQ(service.requestCount(), 0);
}

} // namespace
} // namespace ornivex::test

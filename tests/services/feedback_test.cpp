// The feedback sender without its window: the message, the address check, the fields and what counts as
// the service's confirmation.

#include "servicefixture.h"
#include "services/feedback.h"

namespace ornivex::test {
namespace {

using services::FeedbackMood;

// The mood line ends in a lone carriage return, which stays even when the memo is empty. The
// trimming therefore has to happen on the memo before the two are joined; trimming the finished
// message would remove that character.
TEST(FeedbackMessageTest, TheMoodLineComesFirstAndTheMemoIsTrimmedAtBothEndsOnly) {
    EXPECT_EQ(services::FeedbackMessage(FeedbackMood::Like, QString()), QStringLiteral("I like it!\r"));
    EXPECT_EQ(services::FeedbackMessage(FeedbackMood::Dislike, QStringLiteral("slow")),
              QStringLiteral("I dislike it!\rslow"));
    EXPECT_EQ(services::FeedbackMessage(FeedbackMood::None, QStringLiteral("\n\n  first\n\nsecond \t\n\n")),
              QStringLiteral("first\n\nsecond"));
    // With no mood and a memo of white space alone, the message is empty.
    EXPECT_EQ(services::FeedbackMessage(FeedbackMood::None, QStringLiteral(" \n\t ")), QString());
}

// The part before the at sign may hold dots, plus signs, hyphens and underscores. The part after
// it needs a dot and refuses underscores, and letters outside ASCII such as "ü" are refused.
TEST(IsValidEmailTest, TheExpressionDecides) {
    struct Case {
        const char* address;
        bool valid;
    } cases[] = {
        {"user@example.com", true},
        {"first.last+tag@mail-host.example.co", true},
        {"a_b@c.d1", true},
        {"x@y.a-b.c", true},
        {"user@examplecom", false},   // no dot after the at sign
        {"user@example.com-", false}, // ends in a hyphen
        {"user@example.com.", false}, // ends in a dot
        {"user@example.", false},
        {"@example.com", false},
        {"user@@example.com", false},
        {"user name@example.com", false},
        {"user@exa_mple.com", false},
        {"üser@example.com", false},
        {"user@sub.example.com", true},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(services::IsValidEmail(QString::fromUtf8(c.address)), c.valid) << c.address;
}

TEST(FeedbackFieldsTest, TheAddressLineIsThereOnlyWhenAnAddressWasGiven) {
    const QStringList common = {QStringLiteral("cmd=feedback"), QStringLiteral("appname=KESTRAL - Ornivex"),
                                QStringLiteral("version=3.3"), QStringLiteral("feedback=I like it!\rgreat")};
    const QString message = QStringLiteral("I like it!\rgreat");
    // An address of white space alone counts as none. The lists are compared in order, so the
    // sequence of the fields is fixed too.
    EXPECT_EQ(services::FeedbackFields(QStringLiteral("KESTRAL - Ornivex"), QStringLiteral("3.3"), message,
                                       QStringLiteral("  \t")),
              common);
    // The address is trimmed and its field comes last, after the four common ones.
    EXPECT_EQ(services::FeedbackFields(QStringLiteral("KESTRAL - Ornivex"), QStringLiteral("3.3"), message,
                                       QStringLiteral(" me@example.com ")),
              common + QStringList{QStringLiteral("email=me@example.com")});
}

using FeedbackSendTest = ServiceFixture;

// The reply is trimmed and then compared as a whole, with its case: "  OK  " passes, while "ok"
// and "OK\nmore" do not.
TEST_F(FeedbackSendTest, OnlyAnOkReplyConfirmsTheFeedback) {
    struct Case {
        std::string status;
        std::string body;
        bool accepted;
    } cases[] = {
        {"HTTP/1.1 200 OK", "OK", true},
        {"HTTP/1.1 200 OK", "OK\r\n", true},
        {"HTTP/1.1 200 OK", "  OK  ", true},
        {"HTTP/1.1 200 OK", "ok", false},
        {"HTTP/1.1 200 OK", "OK\nmore", false},
        {"HTTP/1.1 200 OK", "", false},
        {"HTTP/1.1 500 Internal Server Error", "OK", true}, // the status is not examined
        {"HTTP/1.1 503 Service Unavailable", "busy", false},
    };
    const QStringList fields =
        services::FeedbackFields(QStringLiteral("KESTRAL - Ornivex"), QStringLiteral("3.3"),
                                 QStringLiteral("I like it!\r"), QString());
    for (const Case& c : cases) {
        // Sets the answer for the coming send, so it has to precede the call.
        answer("/php/feedback.php", c.body, c.status);
        EXPECT_EQ(services::SendFeedback(service(), fields), c.accepted) << c.status << " " << c.body;
    }
    // The sends all post the same fields, so the first recorded request can speak for them.
    const Request r = server.requests().at(0);
    EXPECT_EQ(r.target, "/php/feedback.php");
    EXPECT_EQ(formFields(r.body), fields);
    // The address given above was null, so there is no fifth field for it.
    EXPECT_EQ(fields.size(), 4);
}

TEST_F(FeedbackSendTest, NoServiceIsAFailure) {
    // Sleeps three seconds and sends nothing, so the failure comes from a missing answer and not
    // from a body other than OK.
    server.route("/php/feedback.php", [](const Request&, Connection& c) { c.sleepMs(3000); });
    EXPECT_FALSE(services::SendFeedback(service(200), {QStringLiteral("cmd=feedback")}));
}

} // namespace
} // namespace ornivex::test

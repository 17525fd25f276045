/*
 * Builds the lines of the feedback form, posts them and judges the answer. The text from
 * FeedbackMessage is meant for FeedbackFields, whose list SendFeedback posts through PostForm.
 * IsValidEmail stands apart: neither FeedbackFields nor SendFeedback calls it, so a caller that
 * wants the address checked does so first.
 */
#include "services/feedback.h"

#include "services/checker.h"
#include "text/trim.h"

#include <QRegularExpression>

namespace ornivex::services {

QString FeedbackMessage(FeedbackMood mood, const QString& memoText) {
    QString message;
    if (mood == FeedbackMood::Like)
        message = QStringLiteral("I like it!\r");
    else if (mood == FeedbackMood::Dislike)
        message = QStringLiteral("I dislike it!\r");
    return message + text::TrimControl(memoText);
}

bool IsValidEmail(const QString& text) {
    static const QRegularExpression expression(
        QStringLiteral("^[a-zA-Z0-9_.+-]+@[a-zA-Z0-9-]+\\.[a-zA-Z0-9-.]*[a-zA-Z0-9]+$"));
    return expression.match(text).hasMatch();
}

QStringList FeedbackFields(const QString& appCaption, const QString& appVersion, const QString& message,
                           const QString& email) {
    QStringList fields = CommonRequestFields(QStringLiteral("feedback"), appCaption, appVersion);
    fields << QStringLiteral("feedback=") + message;
    const QString address = text::TrimControl(email);
    if (!address.isEmpty())
        fields << QStringLiteral("email=") + address;
    return fields;
}

bool FeedbackAccepted(const PostResult& reply) {
    // The text has to be compared as well, because PostForm also sets ok for the body of an error
    // page.
    return reply.ok && text::TrimControl(reply.reply) == u"OK";
}

bool SendFeedback(const ServiceSettings& service, const QStringList& fields) {
    // Only https, as the update check: the form carries the user's e-mail address.
    return FeedbackAccepted(PostForm(QStringLiteral("https://") + FeedbackServiceEndpoint(service), fields,
                                     service.feedbackTimeoutMs, service.caFile, service.proxy));
}

} // namespace ornivex::services

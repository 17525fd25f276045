#pragma once

#include "services/postform.h"
#include "services/servicesettings.h"

#include <QString>
#include <QStringList>

namespace ornivex::services {

enum class FeedbackMood { None, Like, Dislike };

// "I like it!" or "I dislike it!" and a CR for a chosen mood, then the memo's text trimmed of blanks and
// control characters at both ends.
QString FeedbackMessage(FeedbackMood mood, const QString& memoText);

// Whether the whole text is an e-mail address by the feedback window's expression.
bool IsValidEmail(const QString& text);

// The request lines; "email=" only when the trimmed address is not empty.
QStringList FeedbackFields(const QString& appCaption, const QString& appVersion, const QString& message,
                           const QString& email);

// A reply of "OK", give or take blanks and control characters around it.
bool FeedbackAccepted(const PostResult& reply);

// Posts the fields to the feedback service over https; true when the service confirmed them.
bool SendFeedback(const ServiceSettings& service, const QStringList& fields);

} // namespace ornivex::services

#pragma once

#include "services/appidentity.h"
#include "services/feedback.h"
#include "services/servicesettings.h"
#include "ui/clickable.h"

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ornivex::ui {

class Desktop;

// The feedback window: a like or dislike choice, a message and an optional e-mail address, sent to the
// maker's feedback service with "Send". Nothing of it is kept after it closes.
class TFeedbackForm final : public QDialog {
    Q_OBJECT

public:
    TFeedbackForm(const services::AppIdentity& identity, const services::ServiceSettings& service,
                  Desktop& desktop, QWidget* parent = nullptr);

    void Image1Click(); // like
    void Image2Click(); // dislike
    void BitBtn1Click();
    services::FeedbackMood FeedbackMood() const { return m_mood; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void showMood();
    void limitMemo();

    const services::AppIdentity& m_identity;
    services::ServiceSettings m_service;
    Desktop& m_desktop;
    services::FeedbackMood m_mood = services::FeedbackMood::None;
    bool m_shownOnce = false;

    ClickPanel* Panel4;
    QLabel* Image1;
    QLabel* m_likeText;
    ClickPanel* Panel5;
    QLabel* Image2;
    QLabel* m_dislikeText;
    QLabel* Label1;
    QLabel* Label2;
    QPlainTextEdit* Memo1;
    QLabel* Label3;
    QLineEdit* Edit1;
    QPushButton* BitBtn1;
};

} // namespace ornivex::ui

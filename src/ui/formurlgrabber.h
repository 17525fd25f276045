#pragma once

#include "grabber/grabjob.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;

namespace ornivex::grabber {
class GrabberJobs;
}

namespace ornivex::ui {

class Desktop;
class StatusPanel;
class TAppForm;

// The URL grabber window: its fields, its START/STOP button and its status bar, bound to the GrabJob of
// each START, which fetches the page given by address and hands the links on it that pass the window's
// scope and "Contains:" tests to the main window's URL list. Modeless; any number may be open and crawl
// at once. It is destroyed when it closes; a crawl still running then is stopped and touches it no more.
class TFormURLGrabber final : public QWidget {
    Q_OBJECT

public:
    // Creates a new window for the main window and shows it.
    static TFormURLGrabber* Open(TAppForm& form);

    // makerWebSite: the address the URL field starts with, a "/" added.
    TFormURLGrabber(grabber::GrabberJobs& jobs, Desktop& desktop, const QString& makerWebSite,
                    QWidget* parent);
    ~TFormURLGrabber() override;

    // START, STOP, or nothing while stopping.
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildLayout(const QString& startAddress);
    grabber::GrabFields fields() const;
    void showState(grabber::GrabJob::State state);
    void setStatusText(const QString& text);
    void crawlEnded(const grabber::CrawlOutcome& outcome);

    grabber::GrabberJobs& m_jobs;
    Desktop& m_desktop;
    QPointer<grabber::GrabJob> m_job; // of the latest START
    bool m_firstShow = true;
    QPointer<QWidget> m_previous; // the grabber window opened before, placed against on the first show

    QLabel* Label2;
    QLineEdit* Edit1;
    QLabel* Label1;
    QLineEdit* Edit2;
    QLabel* Label3;
    QRadioButton* RadioButton3;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QPushButton* Button1;
    QPushButton* Button2;
    QStatusBar* StatusBar1;
    StatusPanel* m_statusText;
};

} // namespace ornivex::ui

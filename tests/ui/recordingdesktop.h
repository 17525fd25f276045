#pragma once

// A desktop that opens nothing: it records every box, dialog, address, beep, restart and end, and answers
// with what the test set up.

#include "ui/desktop.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <vector>

namespace ornivex::test {

struct RecordedMessage {
    ui::Desktop::Icon icon;
    QString caption;
    QString text;
};

class RecordingDesktop final : public ui::Desktop {
public:
    void message(QWidget*, Icon icon, const QString& caption, const QString& text) override {
        const RecordedMessage shown{icon, caption, text};
        {
            std::lock_guard lock(m_mutex);
            m_messages.push_back(shown);
        }
        if (onMessage)
            onMessage(shown);
    }
    bool askYesNo(QWidget* parent, const QString& caption, const QString& text) override {
        std::lock_guard lock(m_mutex);
        m_questions.push_back(caption + u'|' + text);
        questionParent = parent;
        return answerYes;
    }
    QString chooseFolder(QWidget*, const QString& title, const QString& start) override {
        folderDialogs.push_back(title + u'|' + start);
        return chosenFolder;
    }
    std::optional<ui::ListFileChoice> openListFile(QWidget*) override { return openChoice; }
    std::optional<ui::ListFileChoice> saveListFile(QWidget*) override { return saveChoice; }
    QString saveFileName(QWidget*, const QString&, const QString&) override { return saveFileChoice; }
    int execModal(QDialog& dialog) override {
        ++modalCount;
        // The test drives the window as a user would while it is "open", then it closes.
        if (onModal)
            onModal(dialog);
        return dialog.result();
    }
    void openUrl(const QUrl& url) override { openedUrls.push_back(url); }
    void notify(const QString& title, const QString& text, const QString& folder) override {
        notifications.push_back(title + u'|' + text + u'|' + folder);
    }
    void beep() override { ++beeps; }
    bool startProgram(const QString& executablePath) override {
        startedPrograms.push_back(executablePath);
        return true;
    }
    void endProcessNow() override { ++processEnds; }

    std::vector<RecordedMessage> messages() const {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }
    QStringList questions() const {
        std::lock_guard lock(m_mutex);
        return m_questions;
    }
    void clear() {
        std::lock_guard lock(m_mutex);
        m_messages.clear();
        m_questions.clear();
    }

    bool answerYes = false;
    QString chosenFolder;
    std::optional<ui::ListFileChoice> openChoice;
    std::optional<ui::ListFileChoice> saveChoice;
    QString saveFileChoice;
    std::function<void(QDialog&)> onModal;
    // Runs while a box is "open" (on the thread that showed it).
    std::function<void(const RecordedMessage&)> onMessage;
    // For the drivers that run the windows outside a test: every box is printed to standard error.
    void printMessages() {
        onMessage = [](const RecordedMessage& m) {
            std::fprintf(stderr, "message: %s: %s\n", qPrintable(m.caption), qPrintable(m.text));
        };
    }

    QWidget* questionParent = nullptr; // of the latest question
    QStringList folderDialogs;
    std::vector<QUrl> openedUrls;
    QStringList notifications;
    QStringList startedPrograms;
    int modalCount = 0;
    std::atomic<int> beeps{0};
    std::atomic<int> processEnds{0};

private:
    mutable std::mutex m_mutex;
    std::vector<RecordedMessage> m_messages;
    QStringList m_questions;
};

// The desktop of the application object itself (its standard error box), installed by the test main.
RecordingDesktop& ApplicationDesktop();

} // namespace ornivex::test

#pragma once

// A main window on a program folder of its own (a link to this test executable, which carries the
// program's version record), a save folder, a local HTTP server and a recording desktop.

#include "app/session.h"
#include "app/settingsstore.h"
#include "fakesecretstore.h"
#include "qtprinters.h"
#include "recordingdesktop.h"
#include "services/checker.h"
#include "tempdir.h"
#include "testserver.h"
#include "ui/appform.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace ornivex::test {

class FormFixture : public ::testing::Test {
protected:
    FormFixture() {
        EXPECT_TRUE(
            QFile::link(QCoreApplication::applicationFilePath(), program.file(QStringLiteral("ornivex"))));
        // The update check keeps its store beside the test's program and asks a port where nothing
        // listens, unless a test gives it a service.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, program.path());
        makerServices.host = QStringLiteral("127.0.0.1:1");
        makerServices.checkTimeoutMs = 2000;
    }

    // No update check outlives the test: it may still write into the program's folder.
    ~FormFixture() override {
        closeForm();
        for (const auto& check : m_checks)
            EXPECT_TRUE(waitFor([&] { return check.expired(); }, 30000));
    }

    QString executable() const { return program.file(QStringLiteral("ornivex")); }

    // Creates and shows the main window, as start-up does.
    ui::TAppForm& startForm(int scheduleSecondMs = 1000) {
        closeForm();
        ui::AppFormEnvironment environment;
        environment.executablePath = executable();
        environment.desktop = &desktop;
        environment.network.connectTimeoutSec = 5;
        environment.network.stallTimeoutSec = 5;
        environment.scheduleSecondMs = scheduleSecondMs;
        environment.makerServices = makerServices;
        environment.makerSecondMs = makerSecondMs;
        environment.makerWebSite = makerWebSite;
        environment.secrets = secrets; // never the user's key ring
        m_form = std::make_unique<ui::TAppForm>(environment);
        m_form->show();
        m_form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_form.get(), 30000));
        return *m_form;
    }

    // Ends a run still going on, then destroys the window.
    void closeForm() {
        if (!m_form)
            return;
        if (m_form->session().run().going()) {
            m_form->session().run().state().StopRequested = true;
            waitFor([&] { return !m_form->session().run().going(); });
        }
        if (m_form->checker())
            m_checks.push_back(m_form->checker());
        m_form.reset();
    }

    ui::TAppForm& form() { return *m_form; }

    template <typename T> T* widget(const char* name) {
        T* found = m_form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QAction* action(const char* name) { return widget<QAction>(name); }
    QPushButton* startButton() { return widget<QPushButton>("BitBtn1"); }
    QCheckBox* checkBox(const char* name) { return widget<QCheckBox>(name); }
    QLineEdit* folderField() { return widget<QLineEdit>("Edit1"); }
    QPlainTextEdit* urlList() { return widget<QPlainTextEdit>("Memo1"); }
    QPlainTextEdit* errorLog() { return widget<QPlainTextEdit>("Memo2"); }
    QProgressBar* progressBar() { return widget<QProgressBar>("ProgressBar1"); }
    QString statusText() { return widget<QStatusBar>("StatusBar1")->findChild<QLabel*>()->text(); }

    // list.txt once it holds the editor's latest text (it is written once per pass of the event loop,
    // on a thread of its own).
    QByteArray keptListFile() {
        m_form->session().list().flush();
        return program.read(QStringLiteral("list.txt"));
    }

    QString settingsPath() const { return program.file(QStringLiteral("settings.ini")); }
    QString setting(const char* key) const {
        return app::SettingsStore(settingsPath())
            .ReadSetting(QString::fromLatin1(key), QStringLiteral("<none>"));
    }

    // Points the run at the save folder and fills the list.
    void prepareRun(const QStringList& urls, bool multiThreaded) {
        folderField()->setText(saveDir.path() + u'/');
        if (checkBox("CheckBox4")->isChecked() != multiThreaded)
            checkBox("CheckBox4")->click();
        urlList()->setPlainText(urls.join(u'\n'));
    }

    // The time-out only bounds a hang: a busy machine may take long for what is certain to come.
    template <typename Condition> static bool waitFor(Condition condition, int timeoutMs = 30000) {
        return QTest::qWaitFor(condition, timeoutMs);
    }
    bool waitForRunEnd() {
        return waitFor([&] { return !m_form->session().run().going(); });
    }

    TestServer server;
    TempDir program;
    TempDir saveDir;
    RecordingDesktop desktop;
    services::ServiceSettings makerServices;
    int makerSecondMs = 1000;
    QString makerWebSite; // empty: the build's
    std::shared_ptr<FakeSecretStore> secrets = std::make_shared<FakeSecretStore>();

private:
    std::unique_ptr<ui::TAppForm> m_form;
    std::vector<std::weak_ptr<const services::TChecker>> m_checks;
};

} // namespace ornivex::test

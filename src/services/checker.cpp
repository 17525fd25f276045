/*
 * Runs one update check: Execute reads the machine identifier, opens the store, posts the request
 * lines and hands the reply to readAnswer, which fills in the announced version, the address and
 * the notice flag. Caught failures go into one error record, and a failure recorded at any step
 * before the reply is read, even ahead of the request, keeps the reply from being used. The
 * results are plain members without a lock, so another thread must see CheckFinished() true before
 * it reads them.
 */
#include "services/checker.h"

#include "services/checkresponse.h"
#include "services/machineguid.h"
#include "services/postform.h"
#include "services/systeminfo.h"
#include "services/updatecheckstore.h"
#include "text/trim.h"

#include <QDate>
#include <cstdlib>
#include <cxxabi.h>
#include <thread>
#include <typeinfo>

namespace ornivex::services {

namespace {

// The name of an error's type as written in the source ("std::runtime_error").
QString typeName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, so free() has to release it, after the text
    // has been copied. On failure the pointer is null, which free() accepts, and the raw type name
    // is used.
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const QString text = QString::fromLatin1(status == 0 && name ? name : type.name());
    std::free(name);
    return text;
}

} // namespace

void CheckErrors::RecordCheckError(const QString& text) {
    if (text::TrimControl(text).isEmpty())
        return;
    m_flag = true;
    if (!m_log.isEmpty())
        m_log += QStringLiteral("\r\r");
    m_log += text;
}

void CheckErrors::ClearCheckErrors() {
    m_flag = false;
    m_log.clear();
}

QStringList CommonRequestFields(const QString& command, const QString& appCaption,
                                const QString& appVersion) {
    return {QStringLiteral("cmd=") + command, QStringLiteral("appname=") + appCaption,
            QStringLiteral("version=") + appVersion};
}

TChecker::TChecker(CheckSetup setup) : m_setup(std::move(setup)) {
}

TChecker::~TChecker() = default;

std::shared_ptr<TChecker> TChecker::Start(CheckSetup setup) {
    auto checker = std::make_shared<TChecker>(std::move(setup));
    std::thread([checker] { checker->Execute(); }).detach();
    return checker;
}

// Relies on Execute having read the machine identifier; without one the "guid=" line is still
// sent, with nothing after the equals sign.
QStringList TChecker::RequestFields() {
    QStringList fields = CommonRequestFields(QStringLiteral("check"), m_setup.appCaption, m_setup.appVersion);
    fields << QStringLiteral("os=") + OsDescription();
    try {
        fields << QStringLiteral("local=") + UserLocaleName(m_setup.locale);
    } catch (const std::exception&) {
        // The request goes out without its "local=" line, but the recorded error sets the flag, so
        // the answer is not evaluated.
        m_errors.RecordCheckError(QStringLiteral("Error: LocaleName2 problem!"));
    }
    fields << QStringLiteral("guid=") + m_machineGuid;
    return fields;
}

void TChecker::Execute() {
    m_checkFinished.store(false, std::memory_order_relaxed);
    m_errors.ClearCheckErrors();

    try {
        m_machineGuid = ReadMachineGuid(m_setup.machineIdFiles);
    } catch (const std::exception&) {
        m_machineGuid.clear();
        m_errors.RecordCheckError(QStringLiteral("Error: GUID generate problem!"));
    }

    m_store = std::make_unique<UpdateCheckStore>(m_setup.companyName, m_setup.productName);
    if (!m_store->isOpen())
        m_errors.RecordCheckError(QStringLiteral("Error: Registry open problem!"));
    m_showUpdate = m_store->ReadShowUpdate();

    // 0 suppresses the request altogether. A value other than 0 and 1 still fetches and stores the
    // announced version, but readAnswer raises a notice only for 1.
    if (m_showUpdate != 0) {
        try {
            const QStringList fields = RequestFields();
            // Only https: a plain-http answer could be forged on the way and would put a forged message
            // and download address before the user, and the request carries the machine's identifier.
            const PostResult answer =
                PostForm(QStringLiteral("https://") + UpdateServiceEndpoint(m_setup.service), fields,
                         m_setup.service.checkTimeoutMs, m_setup.service.caFile, m_setup.service.proxy);
            if (!answer.ok)
                m_errors.RecordCheckError(QStringLiteral("HTTPS Response:\r") + answer.error);
            // After a failed request the error flag is already set, so the empty text passed here
            // changes no result.
            readAnswer(answer.ok ? answer.reply : QString());
        } catch (const std::exception& error) {
            m_errors.RecordCheckError(typeName(typeid(error)) + QStringLiteral(" Error:\r") +
                                      QString::fromLocal8Bit(error.what()));
        }
    }

    m_checkFinished.store(true, std::memory_order_release);
}

void TChecker::readAnswer(const QString& response) {
    if (response.startsWith(QStringLiteral("ERROR")))
        m_errors.RecordCheckError(QStringLiteral("INVALIDSERVERRESPONSE"));
    const QStringList lines = ResponseLines(response);
    // Skipped once an error is recorded, so an "ERROR" reply is not logged as invalid a second
    // time.
    if (!m_errors.CheckErrorFlag()) {
        const QString result = ReadTaggedValue(ResponseLine(lines, 4), QStringLiteral("result"));
        if (result != u"0" && result != u"1")
            m_errors.RecordCheckError(QStringLiteral("INVALIDSERVERRESPONSE"));
    }
    if (m_errors.CheckErrorFlag())
        return;

    m_announcedVersion = ReadTaggedValue(ResponseLine(lines, 1), QStringLiteral("version"));
    m_store->Write(QStringLiteral("CurrentVersion"), m_announcedVersion);
    m_announcedUrl = ReadTaggedValue(ResponseLine(lines, 2), QStringLiteral("url"));
    const QString message = ReadTaggedValue(ResponseLine(lines, 6), QStringLiteral("important"));
    // Comes before the version comparison, so the message appears even when the program is up to
    // date. The call lasts until the user closes the box, and the check finishes only after that.
    if (!text::TrimControl(message).isEmpty() && m_setup.showImportant)
        m_setup.showImportant(message);

    if (m_announcedVersion == m_setup.appVersion)
        return;
    // Any differing version that is a whole number without its dots is announced, older ones as well.
    bool whole = false;
    // Works on a copy, so the announced version keeps its dots: "2.5.10" becomes 2510 and passes,
    // while "2.5b" or an empty version fails.
    QString(m_announcedVersion).remove(u'.').toInt(&whole, 10);
    if (!whole || m_showUpdate != 1)
        return;
    const QString today = m_setup.locale.toString(QDate::currentDate(), QLocale::ShortFormat);
    // The notice is due only if the date could be stored.
    if (m_store->Write(QStringLiteral("LastUpdateInform"), today))
        m_noticeDue = true;
}

// Changes the store alone; ShowUpdate() goes on returning the value the check read.
void TChecker::SetShowUpdate(bool on) {
    if (m_store)
        m_store->Write(QStringLiteral("ShowUpdate"), on ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace ornivex::services

#pragma once

#include <QByteArray>
#include <QString>

namespace ornivex::engine {

// The file name a Content-Disposition value gives: its filename* (RFC 5987, UTF-8 or ISO-8859-1) first,
// else its filename (UTF-8 when the bytes are UTF-8, else Latin-1); empty when it gives none (a name of
// nothing but white space is none). The name is as sent: it still has to go through the naming rules.
QString DispositionFileName(const QByteArray& contentDisposition);

// The name the server gives the file of its final reply: the Content-Disposition's, else the last path
// segment of the address the reply came from (after redirects), percent-decoded; empty when neither
// gives one. As sent, like DispositionFileName.
QString ServerFileName(const QByteArray& contentDisposition, const QString& finalAddress);

// ServerFileName through the naming rules, as a usable file name of the save folder. A name that leaves
// nothing but dots and spaces counts as none: the Content-Disposition's first, then the address's. Empty
// when neither gives one, and the line keeps its own name.
QString ServerOutputName(const QByteArray& contentDisposition, const QString& finalAddress, bool keepUnicode);

} // namespace ornivex::engine

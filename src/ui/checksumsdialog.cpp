/*
 * Sets up the shared file-option form for the checksums file: the constructor passes the base
 * class its option, texts and file filter, and refusal() judges a path by actually loading it.
 */
#include "ui/checksumsdialog.h"

#include "engine/checksums.h"

namespace ornivex::ui {

TChecksumsForm::TChecksumsForm(app::Session& session, Desktop& desktop, QWidget* parent)
    : TFileOptionForm(
          session, desktop, parent, app::Option::ChecksumsFile,
          {"ChecksumsForm", tr("Verify with Checksums"),
           tr("&Checksums file (as sha256sum, sha512sum, sha1sum or md5sum write it), read at the "
              "start of each run.\nEach file is checked by its name; one that does not match "
              "fails. Empty: no checking."),
           tr("Checksums file"),
           tr("Checksum files (*SUMS *sums *.sha256 *.sha512 *.sha1 *.md5 *.txt);;All files (*)")}) {
}

// An empty result means no objection; otherwise the reason LoadChecksums filled in becomes part of
// the message.
QString TChecksumsForm::refusal(const QString& path) const {
    QString reason;
    if (!engine::LoadChecksums(path, reason))
        return tr("Cannot read the checksums file %1: %2").arg(path, reason);
    return {};
}

} // namespace ornivex::ui

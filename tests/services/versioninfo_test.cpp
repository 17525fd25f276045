/*
 * Checks how the version record embedded in an ELF program is found, decoded and turned into the
 * program's caption and version, and which system error each kind of damage raises. Most tests go
 * through a path: a prepared file, or a copy that patched() has altered at an offset found by
 * recordAt(), is handed to ReadVersionData, LoadAppIdentity or FileVersionNumber. The last test
 * takes the section out of the file and calls the parser directly. Fields are filled with a marker
 * beforehand where a test must show that a read left them alone.
 */
#include "fixturepaths.h"
#include "services/appidentity.h"
#include "services/elfsection.h"
#include "services/versionerror.h"
#include "services/versioninfo.h"
#include "services/versionrecord.h"
#include "tempdir.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using namespace ornivex::services;
using ornivex::test::TempDir;

namespace {

const QString kMarker = QStringLiteral("untouched");

// A failed open is reported but does not stop the test, as a fatal assertion cannot be used in a
// function that returns a value. The caller then gets an empty array.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Where the record starts inside a file's bytes.
qsizetype recordAt(const QByteArray& bytes) {
    // The record begins with these eight characters, and the offsets used below count from here:
    // the size at 8 to 11, the format at 12.
    const qsizetype at = bytes.indexOf("ORNXVREC");
    EXPECT_GE(at, 0);
    return at;
}

// Writes the lowest byte first: 30 becomes 1E 00 00 00. The four bytes must already exist, since
// the array is not extended for them.
void putU32(QByteArray& bytes, qsizetype at, quint32 value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// The pointers lead into d and are valid only as long as it lives. A field added to the structure
// must be added here too, or the tests for untouched fields will pass over it.
QList<QString*> fieldsOf(TEXEVersionData& d) {
    return {&d.CompanyName,    &d.FileDescription, &d.FileVersion,      &d.InternalName,
            &d.LegalCopyright, &d.LegalTrademarks, &d.OriginalFileName, &d.ProductName,
            &d.ProductVersion, &d.Comments,        &d.PrivateBuild,     &d.SpecialBuild};
}

// Every field holds kMarker, so a test sees which ones a read wrote.
TEXEVersionData markedData() {
    TEXEVersionData data;
    for (QString* field : fieldsOf(data))
        *field = kMarker;
    return data;
}

struct IdentityCase {
    const char* file;
    const char* caption;
    const char* version;
};

// The caption is company, " - " and product, and a missing name leaves its side empty, as in " -
// Solo". The version is major and minor only. 65535.65535 is what 0xFFFFFFFF, the number for "no
// version", gives when split into two 16-bit halves.
const IdentityCase kIdentities[] = {
    {ORNIVEX_EXECUTABLE, "KESTRAL - Ornivex", "3.3"},
    // Two translations: only the first one's table counts; build and revision (3.3.7.1) do not.
    {VR_TWO_TRANSLATIONS, "First - One", "3.3"},
    {VR_NO_COMPANY, " - Solo", "10.0"},
    {VR_ALL_NAMES, "Co - Prod", "3.12"},
    {VR_ELF32LE, "Co - Prod", "3.12"},
    {VR_ELF32BE, "Co - Prod", "3.12"},
    {VR_ELF64BE, "Co - Prod", "3.12"},
    // A table under another key than the translation's, and no fixed version: not a failure.
    {VR_OTHER_KEY, " - ", "65535.65535"},
};

TEST(VersionInfo, IdentityOfEachFile) {
    for (const IdentityCase& c : kIdentities) {
        SCOPED_TRACE(c.file);
        const AppIdentity identity = LoadAppIdentity(QString::fromLocal8Bit(c.file));
        EXPECT_EQ(identity.AppCaption, QString::fromUtf8(c.caption));
        EXPECT_EQ(identity.AppVersion, QString::fromUtf8(c.version));
    }
}

TEST(VersionInfo, TheProgramNamesItsMakerAndProduct) {
    const AppIdentity identity = LoadAppIdentity(QStringLiteral(ORNIVEX_EXECUTABLE));
    EXPECT_EQ(identity.CompanyName(), QStringLiteral("KESTRAL"));
    EXPECT_EQ(identity.ProductName(), QStringLiteral("Ornivex"));
    // Major is in the upper 16 bits and minor in the lower, so 3.3 is 0x00030003.
    EXPECT_EQ(FileVersionNumber(QStringLiteral(ORNIVEX_EXECUTABLE)), 0x00030003u);
}

TEST(VersionInfo, EveryNameLandsInItsOwnField) {
    TEXEVersionData data;
    ReadVersionData(QStringLiteral(VR_ALL_NAMES), data);
    EXPECT_EQ(data.CompanyName, "Co");
    EXPECT_EQ(data.FileDescription, "Desc");
    EXPECT_EQ(data.FileVersion, "3.12.0.0");
    EXPECT_EQ(data.InternalName, "Internal");
    EXPECT_EQ(data.LegalCopyright, QString::fromUtf8("\u00a9 2024 Co"));
    EXPECT_EQ(data.LegalTrademarks, "Marks");
    EXPECT_EQ(data.OriginalFileName, "orig.exe");
    EXPECT_EQ(data.ProductName, "Prod");
    EXPECT_EQ(data.ProductVersion, "3.12");
    EXPECT_EQ(data.Comments, "Note#Tail");
    EXPECT_EQ(data.PrivateBuild, "Private");
    EXPECT_EQ(data.SpecialBuild, "Special");
}

TEST(VersionInfo, NamesTheRecordLacksKeepTheirValues) {
    TEXEVersionData data = markedData();
    ReadVersionData(QStringLiteral(VR_NO_COMPANY), data);
    EXPECT_EQ(data.ProductName, "Solo");
    EXPECT_EQ(data.FileVersion, "10.0");
    // The two names the record does hold were checked above. Putting the marker back lets one loop
    // cover the whole list.
    data.ProductName = kMarker;
    data.FileVersion = kMarker;
    for (QString* field : fieldsOf(data))
        EXPECT_EQ(*field, kMarker);
}

TEST(VersionInfo, TextEndsAtItsFirstNul) {
    TempDir dir;
    QByteArray bytes = fileBytes(QStringLiteral(VR_ALL_NAMES));
    // The search starts at the record so that the same characters earlier in the file cannot be
    // hit.
    const qsizetype at = bytes.indexOf("Note#Tail", recordAt(bytes));
    ASSERT_GE(at, 0);
    // Offset 4 is the "#". The stored length still covers nine characters, so "Note" can only come
    // from stopping at the NUL.
    bytes[at + 4] = '\0';
    dir.write("nul.o", bytes);
    TEXEVersionData data;
    ReadVersionData(dir.file("nul.o"), data);
    EXPECT_EQ(data.Comments, "Note");
}

TEST(VersionInfo, PathWithNonAsciiCharacters) {
    TempDir dir;
    const QString path = dir.file(QString::fromUtf8("Pr\u00f6gramme \u00fcnd Leerzeichen"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VR_NO_COMPANY), path));
    EXPECT_EQ(LoadAppIdentity(path).AppCaption, " - Solo");
}

struct FailureCase {
    const char* what;
    std::function<QString(const TempDir&)> make; // the path to read
    int error;
    // FileVersionNumber gives this value when it finds no version. The one case that overrides it
    // has a readable fixed part of 1.2, although its names cannot be read.
    quint32 version = 0xFFFFFFFF;
};

// A copy of a fixture, changed by edit.
QString patched(const TempDir& dir, const char* fixture, const std::function<void(QByteArray&)>& edit) {
    // The fixture itself is never changed. The copy has a fixed name, so a folder holds one at a
    // time and a second call would replace it.
    QByteArray bytes = fileBytes(QString::fromLocal8Bit(fixture));
    edit(bytes);
    dir.write("patched", bytes);
    return dir.file("patched");
}

QString fixture(const char* path) {
    return QString::fromLocal8Bit(path);
}

// ENOEXEC stands for a file that is no complete ELF program, ENODATA for one without a record or
// translation, and EBADMSG for a record that contradicts itself. The cut to 64 bytes leaves
// exactly a 64-bit ELF header, whose section table is then gone.
const FailureCase kFailures[] = {
    {"missing file", [](const TempDir& d) { return d.file("absent"); }, ENOENT},
    {"folder", [](const TempDir& d) { return d.path(); }, EISDIR},
    {"text file",
     [](const TempDir& d) {
         d.write("list.txt", "http://example.org/a.zip\r\n");
         return d.file("list.txt");
     },
     ENOEXEC},
    {"empty file",
     [](const TempDir& d) {
         d.write("empty", "");
         return d.file("empty");
     },
     ENOEXEC},
    {"program without a record", [](const TempDir&) { return fixture(VR_NONE); }, ENODATA},
    // The fixed part stands alone, as it does in a version resource.
    {"record without a translation", [](const TempDir&) { return fixture(VR_NO_TRANSLATION); }, ENODATA,
     0x00010002},
    {"ELF header only",
     [](const TempDir& d) { return patched(d, VR_NONE, [](QByteArray& b) { b.truncate(64); }); }, ENOEXEC},
    {"program cut inside the record",
     [](const TempDir& d) {
         return patched(d, VR_TWO_TRANSLATIONS, [](QByteArray& b) { b.truncate(recordAt(b) + 20); });
     },
     ENOEXEC},
    {"record longer than its section",
     [](const TempDir& d) {
         return patched(d, VR_TWO_TRANSLATIONS, [](QByteArray& b) {
             const qsizetype at = recordAt(b);
             // Claims that the record runs to the end of the file, which is further than its
             // section goes.
             putU32(b, at + 8, fileBytes(fixture(VR_TWO_TRANSLATIONS)).size() - at);
         });
     },
     EBADMSG},
    {"record size cut inside the translations",
     [](const TempDir& d) {
         return patched(d, VR_TWO_TRANSLATIONS, [](QByteArray& b) { putU32(b, recordAt(b) + 8, 30); });
     },
     EBADMSG},
    {"text length past the record's end",
     [](const TempDir& d) {
         return patched(d, VR_TWO_TRANSLATIONS, [](QByteArray& b) {
             // The two bytes before a text are its length. Setting both to FF gives 65535 in
             // either byte order, far past the record's end.
             const qsizetype at = b.indexOf("First", recordAt(b));
             b[at - 2] = '\xff';
             b[at - 1] = '\xff';
         });
     },
     EBADMSG},
    {"wrong record format",
     [](const TempDir& d) {
         return patched(d, VR_TWO_TRANSLATIONS, [](QByteArray& b) { b[recordAt(b) + 12] = 2; });
     },
     EBADMSG},
};

TEST(VersionInfo, FailuresRaiseTheSystemErrorBeforeFillingAnything) {
    for (const FailureCase& c : kFailures) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const QString path = c.make(dir);
        // Marked before the read, so a field filled ahead of the error would be noticed.
        TEXEVersionData data = markedData();
        try {
            ReadVersionData(path, data);
            // Not fatal, so the checks after the block still run for this case.
            ADD_FAILURE() << "no error raised";
        } catch (const VersionError& e) {
            EXPECT_EQ(e.code().value(), c.error);
            EXPECT_EQ(e.message(), QString::fromLocal8Bit(std::strerror(c.error)));
            EXPECT_EQ(e.path(), path);
        }
        for (QString* field : fieldsOf(data))
            EXPECT_EQ(*field, kMarker);
        // This function reports failure through its return value and does not throw, unlike the
        // other two.
        EXPECT_EQ(FileVersionNumber(path), c.version);
        EXPECT_THROW(LoadAppIdentity(path), VersionError);
    }
}

TEST(VersionRecord, EveryCutOfARecordIsRejected) {
    const ElfSection section = ReadElfSection(QStringLiteral(VR_ALL_NAMES), VersionRecord::kSectionName);
    ASSERT_EQ(section.error, 0);
    ASSERT_TRUE(VersionRecord::parse(section.data));
    // Padding after the record, as a linker may add, is not part of it.
    QByteArray padded = section.data + QByteArray(16, '\0');
    EXPECT_TRUE(VersionRecord::parse(padded));
    // The size now takes in the 16 zero bytes. The contents end before that, and a size that does
    // not match them exactly is refused.
    putU32(padded, 8, static_cast<quint32>(padded.size()));
    EXPECT_FALSE(VersionRecord::parse(padded)) << "a size that takes in bytes the record does not use";
    // Runs through each length from 0 up to one byte short of the whole. Below 12 bytes the size
    // field is not complete, so there is nothing to adjust and the cut is tried as it is.
    for (qsizetype n = 0; n < section.data.size(); ++n) {
        QByteArray cut = section.data.left(n);
        // A size field that agrees with the cut, so the cut must be found from the contents.
        if (n >= 12)
            putU32(cut, 8, static_cast<quint32>(n));
        EXPECT_FALSE(VersionRecord::parse(cut)) << "cut at " << n;
    }
}

} // namespace

/*
 * Checks profile export and import from both ends: archives written by the exporter are parsed by
 * a Python script, and archives assembled byte by byte here are fed to the importer. An archive is
 * a 21-byte signature followed by entries, each an 8-byte little-endian name length, the name, a
 * data length of the same form and a qCompress block. The small helpers build that layout and take
 * snapshots of folders, which the tests compare before and after a call to show what it wrote.
 * Tests that use profiles set up a ScopedDataHome before the ProfilesManager, and the data-driven
 * ones repeat this for each row.
 */
#include "PythonCheck.h"
#include "SqliteProbe.h"
#include "TestSupport.h"

#include "core/OperatorNotices.h"
#include "core/WholeFileWriter.h"
#include "profile/ProfileExport.h"
#include "profile/ProfilesManager.h"
#include "profile/ProfileDatabase.h"
#include "storage/PIRUNDatabase.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>

namespace {

// Gives an empty array both for an empty file and for one that cannot be opened, so a caller that
// must tell them apart checks existence separately.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed QVERIFY here returns only from this helper: the failure is recorded, but the calling
// test runs on. The QFile closes on return, so the content can be read back at once.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The length is signed and not checked, which lets rows write impossible values such as -5. A
// length of 4 becomes the bytes 04 00 00 00 00 00 00 00.
QByteArray lengthField(qint64 length)
{
    QByteArray field(8, '\0');
    qToLittleEndian<qint64>(length, field.data());
    return field;
}

// Expects data that is already a qCompress block and accepts any name. For "settings.json" with a
// 4-byte block the result is 8 + 13 + 8 + 4 = 33 bytes.
QByteArray entry(const QByteArray &name, const QByteArray &data)
{
    return lengthField(name.size()) + name + lengthField(data.size()) + data;
}

// Every file below a folder, relative path to content.
QMap<QString, QByteArray> tree(const QString &folder)
{
    // The map sorts by path, so two snapshots compare equal whatever order the directory was
    // walked in. Folders are not recorded: an empty one left behind does not show in a comparison.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), readAll(path));
    }
    return files;
}

// Reads the format with struct and zlib instead of the Qt code, so a mistake shared by exporter
// and importer would still show. Each entry comes back as name, name length, block length,
// announced size and real unpacked size. Announced size zero skips zlib, because qCompress turns
// empty input into four zero bytes with no stream after them.
const char *kParser = R"(
import json, sys, struct, zlib
path = json.load(sys.stdin)["v"]
data = open(path, "rb").read()
out = {"signature": data[:21].decode("ascii"), "entries": []}
pos = 21
while pos < len(data):
    (name_len,) = struct.unpack_from("<q", data, pos); pos += 8
    name = data[pos:pos + name_len].decode("utf-8"); pos += name_len
    (data_len,) = struct.unpack_from("<q", data, pos); pos += 8
    block = data[pos:pos + data_len]; pos += data_len
    (size,) = struct.unpack_from(">I", block, 0)
    content = zlib.decompress(block[4:]) if size else b""
    out["entries"].append([name, name_len, data_len, size, len(content)])
print(json.dumps({"v": out}))
)";

} // namespace

// Qt Test runs a slot that has a matching _data slot once per row, so the QFETCH names and types
// must agree with the columns declared there.
class TestProfileExport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void exportReadsIndependentlyAndImportsByteForByte();
    void exportRefusals();
    void hostileFilesAreRefused_data();
    void hostileFilesAreRefused();
    void exportRefusedByDiskKeepsOldFile_data();
    void exportRefusedByDiskKeepsOldFile();
    void refusedImportSaysWhy_data();
    void refusedImportSaysWhy();
    void entriesAreCapped();
};

void TestProfileExport::initTestCase()
{
    // Turns off the whole category for the process, its warnings included, so these messages can
    // neither satisfy ignoreMessage nor trip failOnWarning in the tests below.
    QLoggingCategory::setFilterRules(QStringLiteral("dravin.sql=false"));
}

void TestProfileExport::exportReadsIndependentlyAndImportsByteForByte()
{
    // Declared first so that it is destroyed last, after the manager and the database that work
    // with it.
    TestSupport::ScopedDataHome home;
    ProfilesManager profiles(QString(), nullptr);
    ProfileDatabase database(profiles);
    Station station;
    station.phone = "+79990001122";
    station.name = QString::fromUtf8("Склад");
    QVERIFY(database.addStation(station));  // committed, maybe still in the write-ahead journal
    const QString folder = profiles.profilesRoot().filePath("default");
    // An empty file covers the block that has a size prefix and no compressed stream.
    writeFile(folder + "/settings.json", "");

    QTemporaryDir out;
    const QString exportPath = out.filePath("default.dgsm-profile");
    QVERIFY(profiles.exportProfile("default", QUrl::fromLocalFile(exportPath).toString()));

    const QJsonObject parsed = TestSupport::runPythonCheck(QString::fromLatin1(kParser), exportPath).toObject();
    // The signature is spelled out instead of taken from the constant, so changing the constant
    // alone fails here.
    QCOMPARE(parsed.value("signature").toString(), QString("DRAVIN_PIRUN_PROFILE#"));
    QMap<QString, QJsonArray> entries;
    for (const QJsonValue &value : parsed.value("entries").toArray())
        entries.insert(value.toArray().at(0).toString(), value.toArray());
    QVERIFY(entries.contains(ProfilesManager::databaseFileName()));
    QCOMPARE(entries.value("settings.json").at(1).toInt(), 13);  // bytes of the name
    QCOMPARE(entries.value("settings.json").at(2).toInt(), 4);   // an empty file: four zero bytes
    const QJsonArray db = entries.value(ProfilesManager::databaseFileName());
    // Column 3 is the size the block announces and column 4 what it really unpacks to.
    QCOMPARE(db.at(3).toInt(), db.at(4).toInt());
    QCOMPARE(qint64(db.at(4).toInt()), QFileInfo(folder + "/" + ProfilesManager::databaseFileName()).size());

    // The spy has to exist before the import, since it records only signals emitted after its
    // construction.
    QSignalSpy changed(&profiles, &ProfilesManager::profilesChanged);
    QVERIFY(profiles.importProfile(QUrl::fromLocalFile(exportPath), "copy"));
    QCOMPARE(changed.size(), 1);
    QVERIFY(profiles.profiles().size() == 2);
    const QMap<QString, QByteArray> original = tree(folder);
    const QMap<QString, QByteArray> imported = tree(profiles.profilesRoot().filePath("copy"));
    // Names are compared first because value() gives an empty array for a missing name, which
    // would pass as equal to the empty settings.json.
    QCOMPARE(imported.keys(), original.keys());
    for (const QString &name : original.keys())
        QVERIFY2(imported.value(name) == original.value(name), qPrintable(name));

    // The station is in the imported database, read without the journal.
    ProfilesManager copy(QStringLiteral("copy"));
    ProfileDatabase copied(copy);
    // A failed QCOMPARE leaves the test, so first() below is not reached with an empty list.
    QCOMPARE(copied.getStations().size(), 1);
    QCOMPARE(copied.getStations().first().name, station.name);

    QVERIFY(!profiles.importProfile(QUrl::fromLocalFile(exportPath), "copy"));  // already a profile
}

void TestProfileExport::exportRefusals()
{
    TestSupport::ScopedDataHome home;
    ProfilesManager profiles(QString(), nullptr);
    QTemporaryDir out;
    // The target is a plain path here and a file URL in the other tests; exportProfile has to take
    // both.
    QVERIFY(!profiles.exportProfile("nobody", out.filePath("x")));
    QVERIFY(!QFile::exists(out.filePath("x")));
    QVERIFY(profiles.exportProfile(QString(), out.filePath("y")));  // empty: "default"
    QVERIFY(readAll(out.filePath("y")).startsWith(ProfileExport::kSignature));

    // A file of the profile that cannot be read fails the export and leaves no file.
    const QString settings = profiles.profilesRoot().filePath("default/settings.json");
    writeFile(settings, "{}");
    // Removes every permission. Some accounts, such as root, can read the file regardless, so the
    // next line tries it and skips the rest of the test if the open succeeds.
    QFile::setPermissions(settings, QFileDevice::Permissions());
    if (QFile(settings).open(QIODevice::ReadOnly))
        QSKIP("running with rights that read any file");
    // Must be registered before the call that warns. It also makes the warning compulsory: the
    // test fails if no such message arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Can not read .*settings.json"));
    QVERIFY(!profiles.exportProfile("default", out.filePath("z")));
    QVERIFY(!QFile::exists(out.filePath("z")));
}

void TestProfileExport::hostileFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("warning"); // a pattern; empty when the refusal is silent
    const QByteArray sig = ProfileExport::kSignature;
    const QByteArray good = entry("settings.json", qCompress(QByteArray("{}"), 9));
    // Anchored at both ends, with %1 replaced by the entry name, so a warning about another entry
    // does not match.
    const QString damaged = QStringLiteral("^Profile import: the entry \"%1\" is damaged or larger than it says$");
    QTest::newRow("signature only") << sig << true << QString();
    QTest::newRow("one entry") << sig + good << true << QString();
    // As long as the real signature and different only in its last character, so the comparison
    // has to cover all 21 bytes.
    QTest::newRow("wrong signature") << QByteArray("DRAVIN_PIRUN_PROFILEX") + good << false << QString();
    QTest::newRow("short file") << sig.left(10) << false << QString();
    // In this row and the next four the block itself is valid, leaving the name as the only ground
    // for refusal.
    QTest::newRow("parent name") << sig + entry("../x", qCompress("x", 9)) << false << QString();
    QTest::newRow("separator") << sig + entry("a/b", qCompress("x", 9)) << false << QString();
    QTest::newRow("backslash") << sig + entry("a\\b", qCompress("x", 9)) << false << QString();
    QTest::newRow("dot dot") << sig + entry("..", qCompress("x", 9)) << false << QString();
    QTest::newRow("empty name") << sig + entry("", qCompress("x", 9)) << false << QString();
    // A complete entry precedes the cut one, so the snapshot comparison also shows that nothing
    // from the first entry stays behind.
    QTest::newRow("truncated entry") << sig + good + good.left(good.size() - 3) << false << QString();
    QTest::newRow("short length field") << sig + good + QByteArray(5, '\x01') << false << QString();
    QTest::newRow("negative name length") << sig + lengthField(-5) + QByteArray(40, 'a') << false << QString();
    // 2^62 is a valid positive value in the signed field, so a check for negative lengths lets it
    // through; only comparing it with the four bytes that remain reveals it.
    QTest::newRow("huge data length") << sig + lengthField(3) + "abc" + lengthField(qint64(1) << 62) + "xxxx" << false
                                      << QString();
    QByteArray bomb(4, '\0');
    // The prefix announces 4026531840 bytes in front of 16 bytes of filler. The value is above
    // 2^31, so it would turn negative in a signed 32-bit integer.
    qToBigEndian<quint32>(0xF0000000u, bomb.data());
    QTest::newRow("huge uncompressed size") << sig + entry("big", bomb + QByteArray(16, 'x')) << false << QString();
    QByteArray corrupt = qCompress(QByteArray(1000, 'a'), 9);
    // Bytes 0 to 3 are the size prefix and 4 and 5 the zlib header, so these two flips land in the
    // compressed data. All lengths stay right and the damage appears only on unpacking.
    corrupt[10] = char(corrupt[10] ^ 0x55);
    corrupt[12] = char(corrupt[12] ^ 0x55);
    QTest::newRow("corrupt block") << sig + good + entry("db", corrupt) << false << damaged.arg("db");

    // Entries within the limit each that together announce more than the whole may unpack to:
    // refused from their headers, before anything is unpacked.
    QByteArray nearlyGiB(4, '\0');
    // Each heavy entry announces 1073741823 bytes. The 2 bytes of the good entry plus two heavy
    // ones make exactly 2147483648, which is still not more than the limit; the third one exceeds
    // it.
    qToBigEndian<quint32>(quint32((1u << 30) - 1), nearlyGiB.data());
    const QByteArray heavy = nearlyGiB + qCompress(QByteArray("x"), 9).mid(4);
    QTest::newRow("total beyond the limit")
        << sig + good + entry("a", heavy) + entry("b", heavy) + entry("c", heavy) << false
        << QStringLiteral("^Profile import: the file unpacks to more than 2147483648 bytes$");
    // A stream that unpacks to far more than it announces is cut off after the announced size.
    QByteArray understated = qCompress(QByteArray(16 << 20, '\0'), 9);
    // The stream holds 16 MiB of zeros, but the prefix now says 1000.
    qToBigEndian<quint32>(1000u, understated.data());
    QTest::newRow("bomb under a small size") << sig + good + entry("db", understated) << false << damaged.arg("db");
    QByteArray overstated = qCompress(QByteArray("abc"), 9);
    // The opposite case: 10 bytes announced, 3 delivered.
    qToBigEndian<quint32>(10u, overstated.data());
    QTest::newRow("less than announced") << sig + entry("db", overstated) << false << damaged.arg("db");
}

void TestProfileExport::hostileFilesAreRefused()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, accepted);
    QFETCH(QString, warning);
    TestSupport::ScopedDataHome home;
    ProfilesManager profiles(QString(), nullptr);
    QTemporaryDir out;
    writeFile(out.filePath("in.dgsm-profile"), content);
    // Taken after the manager is built, so anything it sets up on construction counts as already
    // there. The input file lies in a separate temporary folder.
    const QMap<QString, QByteArray> before = tree(home.path());

    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    // Matches any non-empty warning, while one expected through ignoreMessage is consumed first.
    // Rows with an empty pattern therefore prove that the refusal is silent.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    const bool ok = profiles.importProfile(QUrl::fromLocalFile(out.filePath("in.dgsm-profile")), "imported");
    QCOMPARE(ok, accepted);
    if (accepted) {
        // A signature without entries is accepted too, so only the folder is checked, not its
        // content.
        QVERIFY(QDir(profiles.profilesRoot().filePath("imported")).exists());
        return;
    }
    // Needed beside the snapshot comparison, which would miss an empty folder.
    QVERIFY(!QFileInfo::exists(profiles.profilesRoot().filePath("imported")));
    QCOMPARE(tree(home.path()), before);  // nothing written anywhere
}

void TestProfileExport::exportRefusedByDiskKeepsOldFile_data()
{
    QTest::addColumn<int>("stage");
    QTest::newRow("open") << int(WholeFileWriter::Stage::Open);
    QTest::newRow("write") << int(WholeFileWriter::Stage::Write);
    QTest::newRow("commit") << int(WholeFileWriter::Stage::Commit);
}

// A full disk: the export fails, a file that was there stays as it was, the operator is told.
void TestProfileExport::exportRefusedByDiskKeepsOldFile()
{
    QFETCH(int, stage);
    TestSupport::ScopedDataHome home;
    ProfilesManager profiles(QString(), nullptr);
    QTemporaryDir out;
    const QString target = out.filePath("old.dgsm-profile");
    writeFile(target, "previous export");

    OperatorNotices &notices = OperatorNotices::instance();
    notices.attach();
    QSignalSpy told(&notices, &OperatorNotices::posted);
    WholeFileWriter::failForTesting(WholeFileWriter::Stage(stage));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Не удалось записать файл экспорта профиля «.*old.dgsm-profile»"));
    const bool exported = profiles.exportProfile("default", QUrl::fromLocalFile(target).toString());
    // The forced failure and the notices are undone before the first check, because a failing
    // QVERIFY returns at once and would leave both active for later tests.
    WholeFileWriter::failForTesting(WholeFileWriter::Stage::None);
    notices.detach();
    QVERIFY(!exported);
    QCOMPARE(told.size(), 1);
    QCOMPARE(readAll(target), QByteArray("previous export"));
    // Hidden files are listed as well, so a leftover temporary file would show even under a dot
    // name.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.dgsm-profile"});
}

void TestProfileExport::refusedImportSaysWhy_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("reason");
    const QByteArray sig = ProfileExport::kSignature;
    const QByteArray good = entry("settings.json", qCompress(QByteArray("{}"), 9));
    QTest::newRow("name taken") << sig + good << "default" << "Профиль «default» уже существует";
    // The space after \x04 ends the escape; without it the letter a would be read as another hex
    // digit.
    QTest::newRow("not a profile file") << QByteArray("PK\x03\x04 a zip, say") << "new" << "Файл не является файлом профиля";
    // The data length still counts the two bytes cut off, so the entry runs past the end of the
    // file.
    QTest::newRow("damaged") << sig + good.left(good.size() - 2) << "new" << "Файл профиля повреждён";
    QTest::newRow("a name twice") << sig + good + good << "new" << "Файл профиля повреждён";
    // The new folder exists already (not a profile) and holds a folder of the entry's name.
    QTest::newRow("cannot write") << sig + good << "blocked" << "Не удалось записать файл «settings.json»";
}

void TestProfileExport::refusedImportSaysWhy()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, profile);
    QFETCH(QString, reason);
    TestSupport::ScopedDataHome home;
    ProfilesManager profiles(QString(), nullptr);
    // Made for every row, though only "blocked" uses it: a directory named settings.json stops a
    // file of that name from being created.
    QVERIFY(QDir().mkpath(profiles.profilesRoot().filePath("blocked/settings.json")));
    QTemporaryDir out;
    writeFile(out.filePath("in.dgsm-profile"), content);
    const QMap<QString, QByteArray> before = tree(home.path());
    QVERIFY(!profiles.importProfile(QUrl::fromLocalFile(out.filePath("in.dgsm-profile")), profile));
    QVERIFY2(profiles.importError().startsWith(reason), qPrintable(profiles.importError()));
    QCOMPARE(tree(home.path()), before);
}

// A file of many tiny entries is refused from its headers, before a file is written; up to the
// cap it is taken.
void TestProfileExport::entriesAreCapped()
{
    TestSupport::ScopedDataHome home;
    ProfilesManager profiles(QString(), nullptr);
    QTemporaryDir out;
    const QByteArray data = qCompress(QByteArray("{}"), 9);
    QByteArray atCap = ProfileExport::kSignature;
    // Names run from "0" to the cap minus one, so they are all distinct and none is refused as a
    // duplicate.
    for (int i = 0; i < ProfilesManager::kMaxImportEntries; ++i)
        atCap += entry(QByteArray::number(i), data);
    writeFile(out.filePath("cap.dgsm-profile"), atCap);
    writeFile(out.filePath("over.dgsm-profile"), atCap + entry("settings.json", data));
    const QMap<QString, QByteArray> before = tree(home.path());

    QVERIFY(!profiles.importProfile(QUrl::fromLocalFile(out.filePath("over.dgsm-profile")), "over"));
    // The text holds the number 10000, and the last check below relies on a file named 9999. Both
    // have to change together with kMaxImportEntries.
    QCOMPARE(profiles.importError(), QString("В файле больше 10000 записей: это не файл профиля"));
    QCOMPARE(tree(home.path()), before);

    QVERIFY(profiles.importProfile(QUrl::fromLocalFile(out.filePath("cap.dgsm-profile")), "cap"));
    // The refused import above left an error text, so this shows that a successful one clears it.
    QCOMPARE(profiles.importError(), QString());
    QCOMPARE(QDir(profiles.profilesRoot().filePath("cap")).entryList(QDir::Files).size(),
             ProfilesManager::kMaxImportEntries);
    // Octal modes: the folder and its files are open to their owner only.
    QCOMPARE(TestSupport::accessMode(profiles.profilesRoot().filePath("cap")), 0700);
    QCOMPARE(TestSupport::accessMode(profiles.profilesRoot().filePath("cap/9999")), 0600);
}

// Creates a QCoreApplication, so the test needs no display. The class is declared in this source
// file, which is why the moc output is included after it.
QTEST_GUILESS_MAIN(TestProfileExport)
#include "tst_profileexport.moc"

// A profile file of 100,000 tiny entries given to the import: it must be refused (or taken)
// within 2 s. The reference reads the same file and walks its length fields, the least any
// import has to do.
#include "BenchFigures.h"
#include "BenchProcess.h"
#include "TestSupport.h"

#include "profile/ProfileExport.h"
#include "profile/ProfilesManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>

#include <algorithm>
#include <vector>

namespace {

// Eight bytes, lowest first: a length of 3 becomes 03 followed by seven zero bytes. walkEntries()
// reads the same layout back.
QByteArray lengthField(qint64 length)
{
    QByteArray field(8, '\0');
    qToLittleEndian<qint64>(length, field.data());
    return field;
}

// After the signature each entry is name length, name, data length, data. Names are the numbers
// from 0 up, so no two are alike, while all entries share one compressed byte as data.
QByteArray profileFile(int entries)
{
    const QByteArray data = qCompress(QByteArray("x"), 9);
    QByteArray file = ProfileExport::kSignature;
    for (int i = 0; i < entries; ++i) {
        const QByteArray name = QByteArray::number(i);
        file += lengthField(name.size()) + name + lengthField(data.size()) + data;
    }
    return file;
}

// Reads the file and steps over every entry by its two length fields.
qint64 walkEntries(const QString &path)
{
    QFile file(path);
    // The -1 can never equal the expected count, so main() stops on it.
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    // Skips the signature without comparing it.
    qint64 pos = ProfileExport::kSignature.size();
    qint64 entries = 0;
    while (pos + 8 <= bytes.size()) {
        pos += 8 + qFromLittleEndian<qint64>(bytes.constData() + pos);
        // A name with no room left for its data length is not counted as an entry.
        if (pos + 8 > bytes.size())
            break;
        pos += 8 + qFromLittleEndian<qint64>(bytes.constData() + pos);
        ++entries;
    }
    return entries;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    quietLikeTheProgram();
    // Set up before the profiles manager and, being declared first, destroyed after it.
    TestSupport::ScopedDataHome home;
    ProfilesManager profiles(QString(), nullptr);
    QTemporaryDir out;
    const QString path = out.filePath("many.dgsm-profile");
    {
        // The inner scope closes the file, which flushes it to disk before the first read.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(profileFile(100000)) <= 0)
            return 1;
    }

    std::vector<double> imports;
    std::vector<double> walks;
    // Stays true only if every run refuses the file; one successful import clears it for good.
    bool refused = true;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        // Checks the generated file as well as timing the walk: any other count ends the benchmark
        // with status 1.
        if (walkEntries(path) != 100000)
            return 1;
        walks.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        // The import must stay on the left of &&. With the operands swapped, an accepted import
        // would make later runs skip the call and record times near zero.
        refused = !profiles.importProfile(QUrl::fromLocalFile(path), QStringLiteral("many%1").arg(run)) && refused;
        imports.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const double import = median(imports);
    const double walk = median(walks);
    std::printf("profile import of 100,000 entries: %s\n", refused ? "refused" : "imported");
    printFigure("profile import of 100,000 entries, against reading its entries", import, "ms", walk,
                "reading the file and its length fields");
    // Milliseconds over the 2000 ms budget: 500 ms gives 0.25 against a target of 1.0. Only this
    // result sets the exit status; the comparison with the walk is just printed.
    const bool met = printTargetFigure("profile import of 100,000 entries, against its budget", import, "ms",
                                       import / 2000.0, "2 s", 1.0);
    return met ? 0 : 1;
}

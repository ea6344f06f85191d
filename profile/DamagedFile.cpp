/*
 * Reads a file holding a JSON object and guards its content when that fails. A file that does not
 * parse is copied aside at once; one that cannot be read is only remembered, and copying is tried
 * before the next overwrite. m_path names the file still to be kept and is empty when nothing is
 * owed; m_readError is set only for the unreadable case. While a copy is owed and cannot be made,
 * writeOver() refuses to write.
 */
#include "profile/DamagedFile.h"

#include "core/OperatorNotices.h"
#include "core/WholeFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("DamagedFile", text);
}

// The whole content of file; false when it cannot be opened or a read failed on the way.
bool readWhole(QFile &file, QByteArray *content)
{
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *content = file.readAll();
    // readAll() returns what it got even when reading breaks off, so only the error state tells a
    // partial content from a whole one.
    return file.error() == QFileDevice::NoError;
}

// Anything by that name, a link that leads nowhere included.
bool taken(const QString &path)
{
    const QFileInfo entry(path);
    // exists() follows links and is false for a dangling one, hence the second test.
    return entry.exists() || entry.isSymLink();
}

} // namespace

DamagedFile::DamagedFile(QString what)
    : m_what(std::move(what))
{
}

QVariantMap DamagedFile::read(const QString &path)
{
    m_path.clear();
    m_readError.clear();
    QFile file(path);
    // A missing file is no damage: the result is empty, with no notice and nothing to keep.
    if (!file.exists())
        return {};
    QByteArray text;
    if (!readWhole(file, &text)) {
        unreadable(path, file.errorString());
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(text);
    // An empty file or a JSON array also ends up here, not just broken syntax.
    if (!document.isObject()) {
        found(path);
        return {};
    }
    return document.object().toVariantMap();
}

void DamagedFile::unreadable(const QString &path, const QString &reason)
{
    m_path = path;
    m_readError = tr("%1 «%2» не удалось прочитать: %3. Используются значения по умолчанию; файл не будет "
                     "перезаписан, пока его не удастся прочитать")
                      .arg(m_what, QDir::toNativeSeparators(path), reason);
    OperatorNotices::warn(m_readError);
}

void DamagedFile::found(const QString &path)
{
    m_path = path;
    QString error;
    // On failure m_path stays set, so keepBeforeOverwrite() tries the copy again.
    if (keep(&error))
        return;
    OperatorNotices::warn(tr("%1 «%2» повреждён, используются значения по умолчанию. Сохранить его копию не удалось: "
                             "%3. Файл не будет перезаписан, пока копия не сохранена")
                              .arg(m_what, QDir::toNativeSeparators(path), error));
}

bool DamagedFile::keepBeforeOverwrite(QString *error)
{
    return m_path.isEmpty() || keep(error);
}

bool DamagedFile::writeOver(const QString &path, const QByteArray &data, QString *error)
{
    // The order matters: the old content must be copied before the write replaces it.
    return keepBeforeOverwrite(error)
        && WholeFileWriter::writeFile(path, data, WholeFileWriter::Access::OwnerOnly, error);
}

bool DamagedFile::keep(QString *error)
{
    QFile original(m_path);
    QByteArray content;
    // Read afresh, as a file that was unreadable earlier may be readable by now, and the copy
    // should hold what is about to be replaced.
    if (!readWhole(original, &content)) {
        if (!original.exists()) {
            // Gone meanwhile: nothing left to keep.
            m_path.clear();
            m_readError.clear();
            return true;
        }
        if (error)
            *error = tr("файл не читается (%1) и не будет перезаписан, пока его не удастся прочитать")
                         .arg(original.errorString());
        return false;
    }
    bool keptBefore = false;
    const QString copy = copyPath(m_path, content, &keptBefore);
    if (!keptBefore && !WholeFileWriter::writeFile(copy, content, WholeFileWriter::Access::OwnerOnly, error))
        return false;
    // m_readError picks the wording, so it may be cleared only after this.
    const QString told = m_readError.isEmpty()
        ? tr("%1 «%2» повреждён, используются значения по умолчанию. Его копия сохранена как «%3»")
        : tr("%1 «%2», который не удалось прочитать, перед перезаписью сохранён как «%3»");
    OperatorNotices::warn(told.arg(m_what, QDir::toNativeSeparators(m_path), QDir::toNativeSeparators(copy)));
    m_path.clear();
    m_readError.clear();
    return true;
}

QString DamagedFile::copyPath(const QString &path, const QByteArray &content, bool *keptBefore)
{
    const QString first = path + QStringLiteral(".damaged");
    QString copy = first;
    // For a.json the names tried are a.json.damaged, a.json.damaged-1, a.json.damaged-2 and so on.
    // A taken name is never reused for other content, but a copy with the same bytes ends the
    // search, so reading one damaged file repeatedly does not pile up copies.
    for (int number = 1; taken(copy); ++number) {
        QFile kept(copy);
        QByteArray keptContent;
        if (readWhole(kept, &keptContent) && keptContent == content) {
            *keptBefore = true;
            return copy;
        }
        copy = first + QLatin1Char('-') + QString::number(number);
    }
    *keptBefore = false;
    return copy;
}

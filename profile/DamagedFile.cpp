#include "profile/DamagedFile.h"

#include "core/OperatorNotices.h"
#include "core/WholeFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("DamagedFile", text);
}

} // namespace

DamagedFile::DamagedFile(QString what)
    : m_what(std::move(what))
{
}

void DamagedFile::found(const QString &path)
{
    m_path = path;
    QString error;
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
    return keepBeforeOverwrite(error)
        && WholeFileWriter::writeFile(path, data, WholeFileWriter::Access::OwnerOnly, error);
}

bool DamagedFile::keep(QString *error)
{
    QFile original(m_path);
    if (!original.open(QIODevice::ReadOnly)) {
        if (!original.exists()) {
            m_path.clear(); // gone meanwhile: nothing left to keep
            return true;
        }
        if (error)
            *error = original.errorString();
        return false;
    }
    const QString copy = copyPath(m_path);
    if (!WholeFileWriter::writeFile(copy, original.readAll(), WholeFileWriter::Access::OwnerOnly, error))
        return false;
    OperatorNotices::warn(tr("%1 «%2» повреждён, используются значения по умолчанию. Его копия сохранена как «%3»")
                              .arg(m_what, QDir::toNativeSeparators(m_path), QDir::toNativeSeparators(copy)));
    m_path.clear();
    return true;
}

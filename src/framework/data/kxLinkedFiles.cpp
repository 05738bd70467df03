/*
 * Builds and checks paths below the open company's linked-files root, and opens or removes the
 * folders there. A relative folder is split into levels whose text is checked, joined to the root
 * and then compared with it once symbolic links are resolved; the second check catches a link that
 * the text cannot reveal. Opening and removing start from the same path builder, so a refused name
 * stops them before the disk is changed. Product pictures are apart: their path is put together
 * from a folder the caller gives, without looking at the disk.
 */
#include "framework/data/kxLinkedFiles.h"

#include "framework/data/kxExecut.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString LinkedFilesRoot()
{
    // A blank parameter falls back to a folder beside the program, for company 3 one ending in
    // Vinculos/3. cleanPath below drops a trailing slash, and the functions that join levels with
    // "/" rely on that.
    QString root = CompanyOptions().CarpetaVinculos.trimmed();
    if (root.isEmpty())
        root = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Vinculos/") +
                                                                    QString::number(CurrentCompany()));
    root = QDir::cleanPath(QDir::fromNativeSeparators(root));
    return root;
}

bool IsSafeLinkName(const QString& name)
{
    if (name.trimmed().isEmpty()) return false;
    if (name == QLatin1String(".") || name == QLatin1String("..")) return false;
    for (const QChar ch : name) {
        if (ch == QLatin1Char('/') || ch == QLatin1Char('\\')) return false;
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F) return false;
    }
    return true;
}

namespace {

// Being noreturn, it lets callers carry on after the check as if the name were valid.
[[noreturn]] void RefuseName(const QString& text)
{
    RaiseStop(QStringLiteral("El nombre \"%1\" no es válido para una carpeta o un archivo vinculado.").arg(text));
}

// The absolute form of the path with its existing part resolved through
// symbolic links: the canonical path of the deepest existing ancestor
// followed by the levels that do not exist yet.
QString ResolvedPath(const QString& path)
{
    QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    while (!current.isEmpty()) {
        const QFileInfo info(current);
        // exists() follows links and is false for a dangling one; without isSymLink() such a link
        // would pass for a level still to be created.
        if (info.exists() || info.isSymLink()) {
            QString canonical = info.canonicalFilePath();
            if (canonical.isEmpty()) return QString();  // a dangling link
            // missing was filled from the deepest level up, hence the reverse walk. For /v/2024/7
            // with only /v on disk it holds 7, 2024, and the result is the canonical form of /v
            // followed by /2024/7.
            for (auto it = missing.crbegin(); it != missing.crend(); ++it) canonical += QLatin1Char('/') + *it;
            return QDir::cleanPath(canonical);
        }
        const int slash = current.lastIndexOf(QLatin1Char('/'));
        if (slash < 0) break;
        missing << current.mid(slash + 1);
        // left(0) would give an empty path and end the loop without trying the root.
        if (slash == 0) {
            current = QStringLiteral("/");
            if (QFileInfo(current).exists()) continue;
            break;
        }
        current = current.left(slash);
    }
    return QDir::cleanPath(path);
}

}  // namespace

bool IsUnderFolder(const QString& root, const QString& path)
{
    const QString r = ResolvedPath(root);
    const QString p = ResolvedPath(path);
    // ResolvedPath gives an empty path for a dangling link, whose place cannot be told, so the
    // answer is no.
    if (r.isEmpty() || p.isEmpty()) return false;
    if (p == r) return true;
    // The slash keeps sibling folders apart: with root /v/1, the path /v/10 starts with /v/1 but
    // not with /v/1/.
    const QString prefix = r.endsWith(QLatin1Char('/')) ? r : r + QLatin1Char('/');
    return p.startsWith(prefix);
}

QStringList LinkedFolderLevels(const QString& relativeFolder)
{
    QStringList levels;
    QString text = relativeFolder;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (text.trimmed().isEmpty()) return levels;
    // A relative folder never starts at a root or a drive.
    if (text.startsWith(QLatin1Char('/')) || (text.size() >= 2 && text[1] == QLatin1Char(':'))) RefuseName(relativeFolder);
    const QStringList parts = text.split(QLatin1Char('/'));
    for (int i = 0; i < parts.size(); ++i) {
        // One trailing separator is allowed ("ZEVAsientos\2024\").
        if (parts[i].isEmpty() && i == parts.size() - 1 && i > 0) break;
        // Empty parts other than the last one arrive here, so a doubled separator inside the
        // folder is refused.
        if (!IsSafeLinkName(parts[i])) RefuseName(parts[i]);
        levels << parts[i];
    }
    return levels;
}

QString LinkedFolderPath(const QString& relativeFolder)
{
    const QString root = LinkedFilesRoot();
    const QStringList levels = LinkedFolderLevels(relativeFolder);
    const QString path = levels.isEmpty() ? root : root + QLatin1Char('/') + levels.join(QLatin1Char('/'));
    if (!IsUnderFolder(root, path)) RefuseName(relativeFolder);
    return path;
}

QString LinkedFilePath(const QString& relativeFolder, const QString& fileName)
{
    if (!IsSafeLinkName(fileName)) RefuseName(fileName);
    const QString root = LinkedFilesRoot();
    const QString path = LinkedFolderPath(relativeFolder) + QLatin1Char('/') + fileName;
    // The folder has passed its own check; this one covers a file that is itself a link leading
    // elsewhere.
    if (!IsUnderFolder(root, path)) RefuseName(fileName);
    return path;
}

QString LinkedFolderMissingQuestion(const QString& relativeFolder)
{
    return QStringLiteral("La carpeta \"") + relativeFolder +
           QStringLiteral("\" para guardar los archivos vinculados no existe. ¿Desea Crearla?");
}

const QString& LinkedFilesNotEmptyMessage()
{
    static const QString text = QStringLiteral(
        "Debe borrar manualmente todos los archivos vinculados antes de poder seguir con el borrado de este registro "
        "de la base de datos");
    return text;
}

void ExploreLinkedFilesFolder(const QString& relativeFolder)
{
    const QString folder = LinkedFolderPath(relativeFolder);
    if (!QFileInfo(folder).isDir()) {
        if (!ConfirmYesNo(LinkedFolderMissingQuestion(relativeFolder))) return;
        if (!QDir().mkpath(folder)) RaiseStop(QStringLiteral("No se pudo crear la carpeta ") + folder);
    }
    ShellExecuteChecked(QStringLiteral("explore"), folder, QString(), true, 1);
}

void RemoveLinkedFilesFolder(const QString& relativeFolder)
{
    const QString folder = LinkedFolderPath(relativeFolder);
    const QFileInfo info(folder);
    if (!info.exists()) return;
    if (folder == LinkedFilesRoot()) return;  // never the root itself
    // rmdir deletes an empty directory only, so no linked file is lost here; its failure becomes
    // the stop that keeps the record.
    if (!QDir().rmdir(folder)) RaiseStop(LinkedFilesNotEmptyMessage());
}

QString ProductImagePath(const QString& imagesFolder, const QString& name)
{
    if (name.trimmed().isEmpty() || imagesFolder.trimmed().isEmpty()) return QString();
    // Replacing the separators keeps the picture directly in the images folder: AB/12 with C:/Img/
    // gives C:/Img/AB_12.jpg.
    QString fileName = name;
    fileName.replace(QLatin1Char('/'), QLatin1Char('_'));
    fileName.replace(QLatin1Char('\\'), QLatin1Char('_'));
    QString folder = QDir::fromNativeSeparators(imagesFolder.trimmed());
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    return folder + QLatin1Char('/') + fileName + QStringLiteral(".jpg");
}

const QString& ImagesFolderMissingMessage()
{
    static const QString text = QStringLiteral(
        "No esta definida la carpeta donde se almacenan las imagenes.\nPara definir la carpeta vaya a los datos de la "
        "empresa y en el apartado de \"Almacen / Productos\" podrá indicar la carpeta para almacenar las imagenes");
    return text;
}

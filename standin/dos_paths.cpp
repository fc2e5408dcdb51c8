#include "standin/dos_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <utility>

namespace ks::standin {

DriveMap DriveMap::standard() {
    DriveMap m;
    m.roots[QLatin1Char('c')] = QStringLiteral("/");
    return m;
}

DriveMap DriveMap::parse(const QString& list) {
    DriveMap m;
    for (const QString& entry : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        const QString letter = entry.left(eq).trimmed();
        const QString dir = entry.mid(eq + 1).trimmed();
        if (letter.size() != 1 || !letter[0].isLetter() || letter[0].unicode() > 0x7F) continue;
        if (!dir.startsWith(QLatin1Char('/'))) continue;
        m.roots[letter[0].toLower()] = QDir::cleanPath(dir);
    }
    return m;
}

DriveMap DriveMap::fromEnvironment() {
    const QString drives = qEnvironmentVariable("KSWRITE_DRIVES");
    return drives.trimmed().isEmpty() ? standard() : parse(drives);
}

DosPaths::DosPaths(DriveMap drives, const QString& currentDir) : drives_(std::move(drives)) {
    setCurrentDir(currentDir);
}

void DosPaths::setCurrentDir(const QString& hostDir) {
    current_ = QDir::cleanPath(QDir(hostDir).absolutePath());
}

bool DosPaths::looksDos(const QString& path) {
    return path.contains(QLatin1Char('\\')) ||
           (path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].isLetter());
}

static bool under(const QString& path, const QString& root) {
    return root == QLatin1String("/") || path == root || path.startsWith(root + QLatin1Char('/'));
}

QChar DosPaths::driveOf(const QString& hostPath) const {
    QChar best;
    qsizetype bestLen = -1;
    for (const auto& [letter, root] : drives_.roots) {
        if (under(hostPath, root) && root.size() > bestLen) {
            best = letter;
            bestLen = root.size();
        }
    }
    return best;
}

// The entry of dir named name, exactly or else ignoring case; name itself when none is.
static QString onDisk(const QString& dir, const QString& name) {
    const QString base = dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
    QString exact = base + name;
    if (QFileInfo::exists(exact)) return exact;
    const QStringList entries = QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return base + e;
    return exact;
}

PathResult DosPaths::resolve(const QString& typed) const {
    QString s = typed.trimmed();
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QChar drive;
    if (s.size() >= 2 && s[1] == QLatin1Char(':') && s[0].isLetter()) {
        drive = s[0].toLower();
        s = s.mid(2);
    }
    const QChar currentDrive = driveOf(current_);
    if (drive.isNull()) drive = currentDrive;
    if (drive.isNull()) {
        // The current directory lies on no drive: plain host semantics.
        return {QDir::cleanPath(s.startsWith(QLatin1Char('/')) ? s : current_ + QLatin1Char('/') + s), {}};
    }
    const auto it = drives_.roots.find(drive);
    const QString letter = QString(drive.toUpper()) + QLatin1Char(':');
    if (it == drives_.roots.end()) return {{}, QStringLiteral("drive %1 not available").arg(letter)};
    const QString root = it->second;
    if (!QFileInfo(root).isDir()) return {{}, QStringLiteral("drive %1 not ready").arg(letter)};

    QStringList parts;
    if (!s.startsWith(QLatin1Char('/')) && drive == currentDrive) {
        const QString rel = current_.mid(root == QLatin1String("/") ? 1 : root.size() + 1);
        parts = rel.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    }
    for (const QString& part : s.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty()) parts.removeLast();
            continue;
        }
        parts << part;
    }
    QString path = root;
    for (const QString& part : parts) path = onDisk(path, part);
    return {QDir::cleanPath(path), {}};
}

QString DosPaths::dosName(const QString& hostPath) const {
    QString clean = QDir::cleanPath(hostPath);
    const QChar drive = driveOf(clean);
    if (drive.isNull()) return clean;
    const QString root = drives_.roots.at(drive);
    QString rel = clean.mid(root == QLatin1String("/") ? 1 : root.size() + 1);
    rel.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return QString(drive.toUpper()) + QStringLiteral(":\\") + rel;
}

}  // namespace ks::standin

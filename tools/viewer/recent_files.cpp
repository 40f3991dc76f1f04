/*
 * Each call opens the settings afresh and reads or writes one string list under a fixed key, so
 * Add, Remove and Clear always start from what is stored.
 */
#include "recent_files.h"

#include <QFileInfo>
#include <QSettings>

namespace {
const char kOrganisation[] = "Quenta";
const char kApplication[] = "ombrina-viewer";
const char kKey[] = "recentFiles";
}  // namespace

QStringList RecentFiles::Paths() const {
    QSettings settings(kOrganisation, kApplication);
    QStringList paths = settings.value(kKey).toStringList();
    // Empty entries are dropped, and at most kKept (8) are returned.
    paths.removeAll(QString());
    return paths.mid(0, kKept);
}

void RecentFiles::Add(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList paths = Paths();
    paths.removeAll(absolute);
    paths.prepend(absolute);
    Store(paths.mid(0, kKept));
}

void RecentFiles::Remove(const QString& path) {
    QStringList paths = Paths();
    // Both the absolute and the given form are removed, since Add stores the absolute one.
    paths.removeAll(QFileInfo(path).absoluteFilePath());
    paths.removeAll(path);
    Store(paths);
}

void RecentFiles::Clear() { Store({}); }

void RecentFiles::Store(const QStringList& paths) {
    QSettings settings(kOrganisation, kApplication);
    settings.setValue(kKey, paths);
}

// The files opened lately, newest first, kept in the viewer's settings (organisation "Quenta",
// application "ombrina-viewer") so that they are offered again after a restart.
#pragma once

#include <QStringList>

class RecentFiles {
public:
    static constexpr int kKept = 8;

    QStringList Paths() const;
    // Puts `path` (made absolute) first; the oldest beyond kKept are forgotten.
    void Add(const QString& path);
    void Remove(const QString& path);
    void Clear();

private:
    void Store(const QStringList& paths);
};

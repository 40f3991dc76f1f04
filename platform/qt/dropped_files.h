// The dropped-files handle handed to a window's parent: the paths of the files dropped and the point
// of the drop. It lives as long as the message that carries it is being handled.
#pragma once

#include <QPoint>
#include <QStringList>

#include <cstdint>

struct DroppedFiles {
    QStringList paths;  // local paths, in the order the drop listed them
    QPoint point;       // in the client coordinates of the window dropped on
};

inline std::uintptr_t ToHandle(const DroppedFiles* files) { return reinterpret_cast<std::uintptr_t>(files); }
inline const DroppedFiles* DroppedFilesFromHandle(std::uintptr_t handle) {
    return reinterpret_cast<const DroppedFiles*>(handle);
}

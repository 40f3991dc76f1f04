// The file dialog that names a document file (.pan) to open or to save to; tests hand in their own.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace oskerra {

enum class DocumentFileAction { kOpen, kSave };

// Returns the chosen path, or an empty string when the user cancelled. `suggested` is the current
// document's path (empty for none).
using DocumentFileDialog =
    std::function<QString(QWidget* parent, DocumentFileAction action, const QString& suggested)>;

// The real dialog, showing .pan files; a chosen save name without an extension gets ".pan".
QString RunDocumentFileDialog(QWidget* parent, DocumentFileAction action, const QString& suggested);

// True when the path names a document file by its extension (in any case).
bool IsDocumentFileName(const QString& path);

}  // namespace oskerra

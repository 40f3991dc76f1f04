/*
 * Shows the platform's open or save dialog filtered to .pan files, and tests paths by their suffix
 * alone.
 */
#include "document_file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace oskerra {

QString RunDocumentFileDialog(QWidget* parent, DocumentFileAction action, const QString& suggested) {
    const QString filter = QStringLiteral("Ombrina２ ドキュメント (*.pan);;すべてのファイル (*)");
    if (action == DocumentFileAction::kOpen)
        return QFileDialog::getOpenFileName(parent, QStringLiteral("開く"), suggested, filter);
    QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("名前を付けて保存"), suggested, filter);
    // An empty path means the dialog was cancelled and is returned unchanged.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pan");
    return path;
}

bool IsDocumentFileName(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("pan"), Qt::CaseInsensitive) == 0;
}

}  // namespace oskerra

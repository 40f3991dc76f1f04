/*
 * A white widget builds the document's screen picture at its own size and logical resolution and
 * paints it at its top-left corner. Each resize builds it again.
 */
#include "document_area.h"

#include "document/oskerra_doc.h"
#include "document_image.h"

#include <QPainter>

namespace oskerra {

CDocumentArea::CDocumentArea(COskerraDoc& document, QWidget* parent) : QWidget(parent), document_(document) {
    // Filled white so that an empty picture shows only the background.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
}

void CDocumentArea::Rebuild() {
    BuildScreenAt(document_, size(), logicalDpiX(), logicalDpiY());
    update();
}

void CDocumentArea::paintEvent(QPaintEvent*) {
    const QImage picture = ScreenImage(document_);
    if (picture.isNull()) return;  // the white background is all there is
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), picture);
}

void CDocumentArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Rebuild();
}

}  // namespace oskerra

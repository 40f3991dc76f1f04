// The main window's white client area, showing a still picture of the document at the area's size.
// Motion and navigation belong to the view that will replace it.
#pragma once

#include <QWidget>

class COskerraDoc;

namespace oskerra {

class CDocumentArea : public QWidget {
    Q_OBJECT
public:
    CDocumentArea(COskerraDoc& document, QWidget* parent);

    // Builds the document's screen picture anew at the area's size and repaints.
    void Rebuild();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    COskerraDoc& document_;
};

}  // namespace oskerra

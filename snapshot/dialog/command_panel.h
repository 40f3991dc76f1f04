// The command panel: link-like labels for print, copy, save, close and cancel-all, in three groups
// separated by rules. A chosen command goes to the dialog as `commandChosen` with its control id.
#pragma once

#include <QFrame>
#include <QLabel>

namespace snapshot {

// A label that acts like a hyperlink: underlined on hover, a pointing hand, and chosen with a click
// or, once it has the focus, with Enter or Space.
class CommandLink final : public QLabel {
    Q_OBJECT
public:
    CommandLink(const QString& text, int id, QWidget* parent);

signals:
    void chosen(int id);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Underline(bool on);
    int id_;
};

class CommandPanel final : public QFrame {
    Q_OBJECT
public:
    explicit CommandPanel(QWidget* dialog);

signals:
    void commandChosen(int id);
};

}  // namespace snapshot

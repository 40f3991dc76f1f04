// The small "読み込み中..." window shown over the owner while a snapshot dialog is prepared; the
// preparation runs on the user-interface thread, so the note is painted once before it starts.
#pragma once

#include <QWidget>

class QLabel;

namespace snapshot {

class LoadingNote final : public QWidget {
    Q_OBJECT
public:
    // `message` is the text to show (the source's quoted name and what is being done).
    LoadingNote(QWidget* owner, const QString& message);

    QString Message() const;
    // Shows the note centred over the owner (or the screen) and paints it before returning.
    void ShowNow();

private:
    QWidget* owner_;
    QLabel* text_;
};

}  // namespace snapshot

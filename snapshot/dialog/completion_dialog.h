// "処理の完了": told after a successful copy, print or save. The user either goes on working in the
// snapshot dialog or closes it.
#pragma once

#include <QDialog>

namespace snapshot {

class CompletionDialog final : public QDialog {
    Q_OBJECT
public:
    CompletionDialog(QWidget* parent, const QString& message);

    // Runs the dialog; true when the user chose to close the snapshot dialog.
    bool AskToClose();
};

}  // namespace snapshot

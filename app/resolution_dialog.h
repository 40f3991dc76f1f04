// The dialog that chooses the resolution of saved and copied pictures. A choice counts as soon as it
// is made: however the dialog is closed (OK, Esc, the window's close box), the document takes the
// last choice and the setting "Resolution" remembers it.
#pragma once

#include <QDialog>

class COskerraDoc;
class QComboBox;

namespace oskerra {

inline constexpr int kResolutionDialogId = 185;
inline constexpr int kResolutionComboId = 1016;

class CResolutionDlg : public QDialog {
    Q_OBJECT
public:
    CResolutionDlg(COskerraDoc& document, QWidget* parent = nullptr);

    QComboBox* Combo() const { return combo_; }
    void done(int result) override;

private:
    COskerraDoc& document_;
    QComboBox* combo_ = nullptr;
    int selection_ = 0;
};

// A resolution as the list shows it: right-aligned in three characters.
QString ResolutionEntryText(int dotsPerInch);

}  // namespace oskerra

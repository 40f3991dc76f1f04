// The About box: the version text and the logo, which opens the maker's page when clicked.
#pragma once

#include <QDialog>
#include <QLabel>

namespace oskerra {

// The logo, composited over the window's face colour once, and again whenever the colours change.
class AboutLogo : public QLabel {
    Q_OBJECT
public:
    explicit AboutLogo(QWidget* parent);

signals:
    void clicked();

protected:
    void changeEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Recomposite();
};

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    // `version` is the program's version text ("0.1.0"); when empty, the label keeps its plain text.
    CAboutDlg(const QString& version, QWidget* parent);

    QString VersionText() const { return versionLabel_->text(); }
    AboutLogo* Logo() const { return logo_; }

private:
    QLabel* versionLabel_ = nullptr;
    AboutLogo* logo_ = nullptr;
};

}  // namespace oskerra

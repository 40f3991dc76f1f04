/*
 * Builds the About box: a clickable logo above a version label and a close button, stacked in a
 * centred vertical layout. AboutLogo draws the vector logo at the widget's device pixel ratio and
 * flattens it onto the window colour, because the label shows an opaque pixmap. It repeats this
 * whenever the palette or style changes. A left-button release inside the logo emits clicked,
 * which the dialog turns into opening the maker's page through QDesktopServices.
 */
#include "about_dialog.h"

#include "about_logo.h"
#include "oskerra_strings.h"
#include "panorama_control_bar.h"

#include <QDesktopServices>
#include <QEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace oskerra {

AboutLogo::AboutLogo(QWidget* parent) : QLabel(parent) {
    setObjectName("AboutLogo");
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kAboutLogoSize);
    Recomposite();
}

void AboutLogo::Recomposite() {
    // The picture is drawn at devicePixelRatioF, so it stays sharp on high-density screens while
    // the widget keeps its fixed logical size.
    const QImage logo = DrawAboutLogo(kAboutLogoSize, devicePixelRatioF());
    setPixmap(QPixmap::fromImage(CompositeOverFace(logo, palette().color(QPalette::Window))));
}

void AboutLogo::changeEvent(QEvent* event) {
    // The window colour is baked into the pixmap, so a new palette or style would otherwise leave
    // a box of the old colour around the logo.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) Recomposite();
    QLabel::changeEvent(event);
}

void AboutLogo::mouseReleaseEvent(QMouseEvent* event) {
    // The release must still fall inside the label, so a press that is dragged off and released
    // elsewhere does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
    QLabel::mouseReleaseEvent(event);
}

CAboutDlg::CAboutDlg(const QString& version, QWidget* parent) : QDialog(parent) {
    setWindowTitle("バージョン情報");
    auto* layout = new QVBoxLayout(this);
    logo_ = new AboutLogo(this);
    layout->addWidget(logo_, 0, Qt::AlignHCenter);
    versionLabel_ = new QLabel("Ombrina２", this);
    versionLabel_->setObjectName("VersionLabel");
    if (!version.isEmpty())
        versionLabel_->setText(QString("%1 %2").arg(OskerraStrings().Text(oskerra_string::kAboutVersionWord), version));
    layout->addWidget(versionLabel_, 0, Qt::AlignHCenter);
    auto* close = new QPushButton("閉じる(&C)", this);
    // As the default button, Enter closes the dialog.
    close->setDefault(true);
    layout->addWidget(close, 0, Qt::AlignHCenter);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(logo_, &AboutLogo::clicked, this, [] { QDesktopServices::openUrl(QUrl(kMakerPage)); });
}

}  // namespace oskerra

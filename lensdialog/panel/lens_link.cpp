/*
 * Styles a label as a link (blue, underlined, plain text) and opens a page address through a
 * replaceable opener. SetLens sets the text and hand pointer only when an address is given. A
 * left-button release inside the label passes the address, parsed as user input, to the opener.
 */
#include "lens_link.h"

#include "corvato_strings.h"

#include <QDesktopServices>
#include <QMouseEvent>

namespace corvato {

LensLink::LensLink(QWidget* parent) : QLabel(parent), opener_([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, QColor(0, 0, 255));
    setPalette(colours);
    setTextFormat(Qt::PlainText);
}

void LensLink::SetLens(const QString& lensName, const QString& url) {
    url_ = url;
    if (url_.isEmpty()) {
        clear();
        unsetCursor();
        return;
    }
    setText(lensName + CorvatoStrings().Text(corvato_string::kAboutLens));
    setCursor(Qt::PointingHandCursor);
}

void LensLink::mouseReleaseEvent(QMouseEvent* event) {
    // A release with another button, with no address, or outside the label (a press dragged off)
    // goes to QLabel, so nothing is opened.
    if (event->button() != Qt::LeftButton || url_.isEmpty() || !rect().contains(event->position().toPoint()))
        return QLabel::mouseReleaseEvent(event);
    if (opener_) opener_(QUrl::fromUserInput(url_));
    event->accept();
}

}  // namespace corvato

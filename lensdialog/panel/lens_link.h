// The link under the lens list to the lens maker's web page: the lens name and " について..." in
// blue, underlined, with the hand pointer; a click opens the page with the system's handler. A
// lens without a page leaves the link empty and inert.
#pragma once

#include <QLabel>
#include <QString>
#include <QUrl>

#include <functional>

namespace corvato {

class LensLink : public QLabel {
    Q_OBJECT
public:
    explicit LensLink(QWidget* parent = nullptr);

    void SetLens(const QString& lensName, const QString& url);
    const QString& Url() const { return url_; }

    // What opens the page; QDesktopServices::openUrl unless replaced (tests observe it here).
    using Opener = std::function<void(const QUrl&)>;
    void SetOpener(Opener opener) { opener_ = std::move(opener); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString url_;
    Opener opener_;
};

}  // namespace corvato

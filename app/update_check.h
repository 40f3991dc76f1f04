// The update check: updates come with the system's package manager, so the program only tells the
// user its version and remembers when it last looked ("LastUpdateCheck"). It never uses the network.
#pragma once

#include <QDate>
#include <QString>

class QWidget;

namespace oskerra {

// The weekly check: when no check is recorded, the record cannot be read, or it is seven days or
// more before `today` (or after it), records `today` as "MM/DD/YYYY". True when it recorded.
bool RunWeeklyUpdateCheck(const QDate& today);

// The menu's check: shows the version and where updates come from.
void ShowUpdateNotice(QWidget* parent, const QString& version);

}  // namespace oskerra

#include "update_check.h"

#include "oskerra_settings.h"
#include "oskerra_strings.h"

namespace oskerra {

namespace {
constexpr char kDateFormat[] = "MM/dd/yyyy";
}

bool RunWeeklyUpdateCheck(const QDate& today) {
    const QDate last = QDate::fromString(QString::fromStdString(ReadLastUpdateCheck()), kDateFormat);
    // A date in the future means the clock was wrong then or now; checking again puts it right.
    if (last.isValid() && last <= today && last.daysTo(today) < 7) return false;
    return WriteLastUpdateCheck(today.toString(kDateFormat).toStdString());
}

void ShowUpdateNotice(QWidget* parent, const QString& version) {
    ShowMessage(parent, OskerraStrings().Text(oskerra_string::kUpdateByPackages).arg(version),
                MessageIcon::kInformation);
}

}  // namespace oskerra

// Registering the program with the user's desktop: a launcher entry with its icon, the panorama file
// type for "*.pan" and a thumbnailer entry, all in the user's XDG data folder.
#pragma once

#include <QString>
#include <QStringList>

namespace oskerra {

inline constexpr char kPanoramaMimeType[] = "application/x-ombrina-panorama";

// $XDG_DATA_HOME when it is set and absolute, else ~/.local/share.
QString UserDataFolder();

// The files below `dataFolder`, in the order they are written: the entry, the file type, the
// thumbnailer, and the icon as SVG and PNG.
QStringList RegistrationFiles(const QString& dataFolder);

QString DesktopEntryText(const QString& programPath);
QString MimeTypeText();
QString ThumbnailerText(const QString& programPath);

// Writes the files for the program at `programPath`; false when any could not be written
// (those that could are kept).
bool WriteDesktopRegistration(const QString& dataFolder, const QString& programPath);
// Removes the files; missing ones are fine. False when one stays behind.
bool RemoveDesktopRegistration(const QString& dataFolder);

}  // namespace oskerra

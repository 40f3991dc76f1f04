// The main program's string table, its command ids, and the one way its windows show a message.
#pragma once

#include "message_box.h"
#include "string_table.h"

#include <QString>

#include <functional>

class QWidget;

namespace oskerra_string {
inline constexpr int kAboutVersionWord = 200;        // バージョン
inline constexpr int kUpdateByPackages = 201;        // the update menu's notice, with the version as %1
inline constexpr int kSampleFolder = 61457;          // サンプル素材\サンプル画像, below the program's folder
inline constexpr int kPanoramaInitFailed = 61451;
inline constexpr int kPanoramaConversionFailed = 61452;
inline constexpr int kPictureCopied = 101;            // 画像をクリップボードにコピーしました。
inline constexpr int kPictureSaveFilter = 57612;      // "text|patterns|…||", JPEG then BMP
inline constexpr int kPictureSaveTitle = 57613;
inline constexpr int kPictureSaveName = 57614;        // the suggested file name
}  // namespace oskerra_string

// Command ids shared by the menus, the control bar and the application's routing.
namespace oskerra_command {
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileSave = 57603;
inline constexpr int kFileSaveAs = 57604;
inline constexpr int kFileUpdate = 57610;
inline constexpr int kFileSaveCopyAs = 57611;
inline constexpr int kFilePrint = 57607;
inline constexpr int kFilePrintPreview = 57609;
inline constexpr int kFilePrintSetup = 57606;
inline constexpr int kAppExit = 57665;
inline constexpr int kAppAbout = 57664;
inline constexpr int kResolution = 32786;
inline constexpr int kUpdateCheck = 32787;
}  // namespace oskerra_command

const StringTable& OskerraStrings();

namespace oskerra {

// Messages go through the platform layer's message box (message_box.h).
using ::MessageBoxHook;
using ::MessageIcon;
using ::SetMessageBoxHook;
using ::ShowMessage;

}  // namespace oskerra

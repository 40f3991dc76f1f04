// The lens-file dialog's string table and the one way its windows show a message to the user.
#pragma once

#include "message_box.h"
#include "string_table.h"

#include <QString>

#include <functional>

class QWidget;

namespace corvato_string {
inline constexpr int kTabPhoto = 104;             // 撮影画像
inline constexpr int kTabPanoramaPreview = 105;   // パノラマプレビュー
inline constexpr int kZoomAutomatic = 106;        // 自動調節
inline constexpr int kFileFilter = 107;           // the file-type list, "label|patterns|…||"
inline constexpr int kAcceptButton = 109;         // 配置
inline constexpr int kAboutLens = 110;            // " について..." after the lens name
inline constexpr int kTakeInFailed = 10001;
inline constexpr int kNoPhotoChosen = 10009;
inline constexpr int kFileMissing = 10010;        // with the path as %s
inline constexpr int kLensFilesUnreadable = 10011;
}  // namespace corvato_string

const StringTable& CorvatoStrings();

namespace corvato {

// Messages go through the platform layer's message box (message_box.h).
using ::MessageBoxHook;
using ::MessageIcon;
using ::SetMessageBoxHook;
using ::ShowMessage;

}  // namespace corvato

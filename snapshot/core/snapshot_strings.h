// The snapshot library's string table, its ids, the fixed texts of its dialog templates, and the
// one way its windows show a message to the user.
#pragma once

#include "message_box.h"
#include "string_table.h"

#include <QString>

namespace snapshot_string {
// Paper names, 101–110 (in the paper table's order: A3 101, B4 105, A4 102, ...).
inline constexpr int kPaperA3 = 101;
inline constexpr int kPaperLegal = 110;
inline constexpr int kPreviewScaleAutomatic = 201;  // "%d%% (自動調節)"
inline constexpr int kUnitCentimetre = 301;
inline constexpr int kUnitInch = 302;
inline constexpr int kUnitPixel = 303;
inline constexpr int kResolutionLabel = 304;        // "pixels/%s"
inline constexpr int kUnitShortCentimetre = 305;
inline constexpr int kUnitShortInch = 306;
inline constexpr int kUnitShortPixel = 307;
inline constexpr int kDirectionInfo = 401;          // three angles, each %s
inline constexpr int kFieldOfViewInfo = 402;        // two angles, each %s
inline constexpr int kLoadingFile = 501;            // "%s" then "を読み込んでいます..."
inline constexpr int kPrintDocumentName = 503;      // "%s - パノラマ印刷"
inline constexpr int kSaveFilter = 601;             // "label|patterns|...|"
inline constexpr int kDefaultSaveName = 602;        // "%sのスナップ"
inline constexpr int kCopied = 1001;
inline constexpr int kPrinted = 1002;
inline constexpr int kSaved = 1003;
inline constexpr int kPreparationFailed = 10001;
inline constexpr int kCopyPictureFailed = 10002;
inline constexpr int kClipboardFailed = 10003;
inline constexpr int kSavePictureFailed = 10004;
inline constexpr int kSaveFailed = 10005;
inline constexpr int kPrintPictureFailed = 10006;
inline constexpr int kPrintFailed = 10007;
inline constexpr int kPrinterNotFound = 10008;
inline constexpr int kNoDefaultPrinter = 10009;
inline constexpr int kPrintDialogError = 10010;     // with the error code as %d
inline constexpr int kPrintMemory = 10011;
inline constexpr int kPictureReduced = 10016;       // information, not stop
inline constexpr int kCopyMemory = 10017;
inline constexpr int kSaveMemory = 10018;
}  // namespace snapshot_string

// The library's numbered texts.
const StringTable& SnapshotStrings();

// The fixed texts of the dialog templates (UTF-8).
namespace snapshot_text {
inline constexpr const char* kDialogTitle = "パノラマ 印刷・コピー";
inline constexpr const char* kPaperLabel = "用紙:";
inline constexpr const char* kOrientationLabel = "用紙の方向:";
inline constexpr const char* kLandscape = "横";
inline constexpr const char* kPortrait = "縦";
inline constexpr const char* kPreviewScaleLabel = "プレビュー倍率:";
inline constexpr const char* kWidthLabel = "幅:";
inline constexpr const char* kHeightLabel = "高さ:";
inline constexpr const char* kResolutionComboLabel = "スクリーン解像度:";
inline constexpr const char* kDpi = "dpi";
inline constexpr const char* kPrintResolutionNote = "※印刷時は 300dpi 固定";
inline constexpr const char* kUnitLabel = "単位:";
inline constexpr const char* kSharpen = "画像をシャープにする";
inline constexpr const char* kWideView = "ワイドビューにする";
inline constexpr const char* kLensAdjust = "レンズ位置の調整...";
inline constexpr const char* kPrintCommand = "プリンタに印刷...";
inline constexpr const char* kCopyCommand = "クリップボードにコピー";
inline constexpr const char* kSaveCommand = "画像ファイルに保存...";
inline constexpr const char* kCloseCommand = "画面を閉じる";
inline constexpr const char* kCancelAllCommand = "全てキャンセルする";
inline constexpr const char* kLoadingNote = "読み込み中...";
inline constexpr const char* kCompletionTitle = "処理の完了";
inline constexpr const char* kContinueButton = "作業を続行する(&O)";
inline constexpr const char* kCloseDialogButton = "印刷・コピー画面を閉じる(&C)";
// The developer texts of failed window creation.
inline constexpr const char* kPainterFailed = "BGPaint initialization failed.";
inline constexpr const char* kChildFailed = "Child dialog initialization failed.(%d)";
inline constexpr const char* kPreviewFailed = "Paper preview window creation failed.";
}  // namespace snapshot_text

namespace snapshot {

// Messages go through the platform layer's message box (message_box.h).
using ::MessageBoxHook;
using ::MessageIcon;
using ::SetMessageBoxHook;
using ::ShowMessage;

// The text of `id` (empty for an unknown id).
QString SnapshotText(int id);

}  // namespace snapshot

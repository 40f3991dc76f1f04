// The numbers the snapshot dialog and its children share: control ids (each widget's objectName is
// its id, so that tests and the dialog find controls the way the templates numbered them), the
// private messages children post to the dialog and the dialog's end codes.
#pragma once

namespace snapshot {

// Templates.
inline constexpr int kMainDialogId = 3002;
inline constexpr int kPaperBarId = 3003;
inline constexpr int kSizePanelId = 2002;
inline constexpr int kOptionsPanelId = 2003;
inline constexpr int kCommandPanelId = 3004;
inline constexpr int kLoadingNoteId = 3019;
inline constexpr int kCompletionDialogId = 3050;

// Paper bar.
inline constexpr int kPaperComboId = 2010;
inline constexpr int kLandscapeRadioId = 2018;
inline constexpr int kPortraitRadioId = 2019;
inline constexpr int kPreviewScaleComboId = 3000;
// Size panel.
inline constexpr int kWidthEditId = 2000;
inline constexpr int kWidthSpinId = 2001;
inline constexpr int kHeightEditId = 2002;  // shares its number with the panel's template
inline constexpr int kHeightSpinId = 2003;
inline constexpr int kWidthUnitLabelId = 2007;
inline constexpr int kHeightUnitLabelId = 2008;
inline constexpr int kUnitComboId = 2009;
inline constexpr int kResolutionComboId = 2011;
inline constexpr int kResolutionLabelId = 3001;
// Options.
inline constexpr int kWideViewCheckId = 2015;
inline constexpr int kSharpenCheckId = 2016;
// Command panel.
inline constexpr int kPrintLinkId = 3019;
inline constexpr int kCopyLinkId = 3020;
inline constexpr int kSaveLinkId = 3021;
inline constexpr int kCloseLinkId = 3022;
inline constexpr int kCancelAllLinkId = 3023;
// Completion dialog buttons.
inline constexpr int kContinueButtonId = 2;
inline constexpr int kCloseDialogButtonId = 1;

// Private messages (WM_USER + n) posted to the dialog.
inline constexpr unsigned kPaperChangedMessage = 33769;
inline constexpr unsigned kFrameResizedMessage = 33770;
inline constexpr unsigned kTurnLeftMessage = 33859;   // horizontal +30
inline constexpr unsigned kTurnRightMessage = 33860;  // horizontal −30
inline constexpr unsigned kTurnUpMessage = 33861;     // vertical +30
inline constexpr unsigned kTurnDownMessage = 33862;   // vertical −30
inline constexpr unsigned kZoomInMessage = 33863;     // zoom +1
inline constexpr unsigned kZoomOutMessage = 33864;    // zoom −1

// End codes of the dialog and results of the exports.
inline constexpr int kEndClosed = 2;
inline constexpr int kEndCancelledAll = 1000;
inline constexpr int kEndPrinted = 1001;
inline constexpr int kEndCopied = 1002;
inline constexpr int kEndSaved = 1003;

}  // namespace snapshot

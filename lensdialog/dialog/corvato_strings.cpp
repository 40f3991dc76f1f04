/*
 * Builds the dialog's numbered strings once, as a function-local static. Every user message goes
 * through an installed hook or, when none is set, a Qt message box chosen by the icon.
 */
#include "corvato_strings.h"

#include <QMessageBox>

#include <utility>

const StringTable& CorvatoStrings() {
    static const StringTable table{
        {104, "撮影画像"},
        {105, "パノラマプレビュー"},
        {106, "自動調節"},
        {107, "レンズ画像(*.jpg;*.jpeg)|*.jpg;*.jpeg|全てのファイル(*.*)|*.*||"},
        {109, "配置"},
        {110, " について..."},
        {10001, "画像変換処理の初期化に失敗しました。"},
        {10009, "レンズ画像が選択されていません。"},
        {10010, "指定されたファイルは存在しません。存在するファイル名を選択してください。\n\n%s"},
        {10011, "レンズ情報ファイル(IVL)が読み込めません。"},
    };
    return table;
}

namespace corvato {

namespace {

// Only the user-interface thread shows messages, so the hook needs no lock.
MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}

}  // namespace

void ShowMessage(QWidget* parent, const QString& text, MessageIcon icon) {
    // An empty hook, the state before any hook is set, falls through to the Qt boxes.
    if (Hook()) {
        Hook()(parent, text, icon);
        return;
    }
    switch (icon) {
        case MessageIcon::kStop: QMessageBox::critical(parent, QString(), text); break;
        case MessageIcon::kInformation: QMessageBox::information(parent, QString(), text); break;
        // QMessageBox has no static function for a box without an icon, so one is built and run
        // modally.
        case MessageIcon::kNone: QMessageBox(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, parent).exec(); break;
    }
}

// Returns the hook that was installed, so a caller can put it back; installing an empty function
// restores the Qt boxes.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) { return std::exchange(Hook(), std::move(hook)); }

}  // namespace corvato

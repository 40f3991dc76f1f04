/*
 * Holds the main program's string table, built once, and the single way its windows show a
 * message. ShowMessage hands each message to the installed hook when there is one; otherwise it
 * opens a Qt box with an empty title. The box is critical for kStop and informational for every
 * other icon.
 */
#include "oskerra_strings.h"

#include <QMessageBox>

#include <utility>

const StringTable& OskerraStrings() {
    // A function-local static is built on the first call, and every later call returns the same
    // table.
    static const StringTable table{
        {128, "Ombrina２\n\nパノラマ\nﾊﾟﾉﾗﾏ ﾌｧｲﾙ (*.pan)\n.pan\nOskerra.Document\nパノラマ"},
        {200, "バージョン"},
        {201, "Ombrina２ バージョン %1\n\nこのプログラムの更新はシステムのパッケージ マネージャから提供されます。"},
        {1004, "下に回転します"},
        {1005, "左に回転します"},
        {1006, "上に回転します"},
        {1007, "右に回転します"},
        {1008, "ズームインします"},
        {1009, "ズームアウトします"},
        {1011, "変換した画像を設定します"},
        {1012, "画像を変換して配置します"},
        {1013, "ワイドモードを切り替えます"},
        {1016, "画像を保存します"},
        {1017, "画像をクリップボードにコピーします"},
        {1018, "解像度を設定します"},
        {32786, "画像を保存またはコピーする際の解像度を設定\n解像度設定"},
        {61451, "パノラマの初期化に失敗しました。画像ファイルが壊れている可能性があります。"},
        {61452, "パノラマ変換に失敗しました。"},
        {61457, "サンプル素材\\サンプル画像"},
    };
    return table;
}

namespace oskerra {

namespace {

// Only the user-interface thread shows messages, so the hook needs no lock.
MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}

}  // namespace

void ShowMessage(QWidget* parent, const QString& text, MessageIcon icon) {
    // A set hook takes the message entirely, and no Qt box appears.
    if (Hook()) {
        Hook()(parent, text, icon);
        return;
    }
    if (icon == MessageIcon::kStop)
        QMessageBox::critical(parent, QString(), text);
    else
        QMessageBox::information(parent, QString(), text);
}

// Returns the previous hook so the caller can put it back; an empty function brings back the Qt
// boxes.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) { return std::exchange(Hook(), std::move(hook)); }

}  // namespace oskerra

// The main window's menus as one table: each entry names its menu, its text and its command id.
#pragma once

#include <array>
#include <functional>

class QMenuBar;

namespace oskerra {

struct MenuEntry {
    const char* menu;      // the top-level menu it belongs to
    const char* text;      // empty for a separator
    int commandId;         // 0 for a separator
    const char* shortcut;  // empty for none
};

inline constexpr std::array<MenuEntry, 11> kMainMenu{{
    {"ﾌｧｲﾙ(&F)", "開く(&O)...", 57601, "Ctrl+O"},
    {"ﾌｧｲﾙ(&F)", "上書き保存(&S)", 57603, "Ctrl+S"},
    {"ﾌｧｲﾙ(&F)", "名前を付けて保存(&A)...", 57604, ""},
    {"ﾌｧｲﾙ(&F)", "", 0, ""},
    {"ﾌｧｲﾙ(&F)", "印刷(&P)...", 57607, "Ctrl+P"},
    {"ﾌｧｲﾙ(&F)", "印刷ﾌﾟﾚﾋﾞｭｰ(&V)", 57609, ""},
    {"ﾌｧｲﾙ(&F)", "", 0, ""},
    {"ﾌｧｲﾙ(&F)", "ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)", 57665, ""},
    {"ﾂｰﾙ(&T)", "解像度設定(&R)...", 32786, ""},
    {"ﾂｰﾙ(&T)", "アップデート...", 32787, ""},
    {"ﾍﾙﾌﾟ(&H)", "Ombrina２のﾊﾞｰｼﾞｮﾝ情報(&A)...", 57664, ""},
}};

// Fills `bar` from the table, in order; each action carries its command id as data and calls
// `route(id)` when triggered.
void BuildMenus(QMenuBar* bar, const std::function<void(int commandId)>& route);

}  // namespace oskerra

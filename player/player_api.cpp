// The library's exported surface: the abstract class's special members and the two factories.
#include "player.h"
#include "player_impl.h"

namespace Player {

CPlayer::CPlayer() = default;
CPlayer::CPlayer(const CPlayer&) = default;
CPlayer& CPlayer::operator=(const CPlayer&) = default;
CPlayer::~CPlayer() = default;

CPlayer* CreatePlayer(QWidget* parent, long x, long y, long width, long height) {
    return PlayerImpl::Create(parent, x, y, width, height);
}

void DestroyPlayer(CPlayer* player) { delete player; }

}  // namespace Player

#pragma once
// The flags the falling and switching props share across every copy of their kind,
// kept for the whole run of the app (map pieces made again and scene loads keep them).

namespace duskhouse {

namespace EventPropFlags {
// What a full retry and the ending do before a new game: the fire is lit again, the
// fish bowl stands with a live fish, the frame hangs. The television keeps its state.
void ResetForNewGame();
}  // namespace EventPropFlags

}  // namespace duskhouse

// Anchors the game library; the game's components register themselves from their
// own translation units.
namespace duskhouse {
int gameModuleAnchor = 0;
}

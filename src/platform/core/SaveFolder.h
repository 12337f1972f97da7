#pragma once
// Said after a stored file in the data directory is written. The browser build keeps
// that folder in memory and copies it to IndexedDB here, so a reload finds it;
// elsewhere the file is already on disk and nothing happens.

namespace engine {

void SaveFolderChanged();

}  // namespace engine

// Runs before the game's main(): the save folder is IndexedDB's copy, read in first,
// and written through after every stored change (the game calls Module.dhPersist).
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('save-folder');
  FS.syncfs(true, function (err) {
    if (err) console.warn('duskhouse: the saved game could not be read from this browser (' + err + ')');
    removeRunDependency('save-folder');
  });
});

(function () {
  var busy = false, again = false;
  // One copy at a time; a change during a copy is copied right after it.
  Module.dhPersist = function () {
    if (busy) {
      again = true;
      return;
    }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) console.warn('duskhouse: the game could not be saved in this browser (' + err + ')');
      if (Module.onSaved) Module.onSaved(err);
      if (again) {
        again = false;
        Module.dhPersist();
      }
    });
  };
})();

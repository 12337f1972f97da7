// Functions of the browser's runtime the game replaces.
addToLibrary({
  // SDL sizes the canvas's pixels by this ratio. A phone at 3x would draw its small
  // window at four to seven times the pixels of the game's 1280x720 screen and lose
  // frames, so the ratio stops where the canvas reaches that size (never below 1).
  emscripten_get_device_pixel_ratio: () => {
    var ratio = window.devicePixelRatio || 1.0;
    var box = Module.canvas && Module.canvas.getBoundingClientRect();
    if (!box || !(box.width > 0) || !(box.height > 0)) return ratio;
    return Math.min(ratio, Math.max(1.0, Math.min(1280 / box.width, 720 / box.height)));
  },
});

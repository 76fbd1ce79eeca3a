// The page-side functions the C++ of the browser build calls (declared in
// src/platform/render/WebInput.h, extern "C"). Linked with --js-library.
mergeInto(LibraryManager.library, {
  // Whether the program runs in a page with its canvas (under node it has none and runs headless).
  rc_web_has_canvas: function () {
    return (typeof document !== 'undefined' && !!document.getElementById('canvas')) ? 1 : 0;
  },

  // Opens an address in a new tab, without a hold on this page; 1 when the browser took it.
  rc_web_open_url: function (url) {
    if (typeof window === 'undefined') return 0;
    return window.open(UTF8ToString(url), '_blank', 'noopener') ? 1 : 0;
  },

  // Hands the saved-progress folder on to the browser's storage (web/roadcrew-pre.js).
  rc_web_flush_save: function (folder) {
    if (Module.rcFlushSave) Module.rcFlushSave(UTF8ToString(folder));
  },

  // The latest devicemotion reading is kept by a listener of our own: emscripten's devicemotion callback
  // turns missing fields into zeros, which would read as a phone held flat.
  rc_web_listen_motion: function () {
    if (typeof window === 'undefined' || Module.rcMotionListening) return;
    Module.rcMotionListening = true;
    window.addEventListener('devicemotion', function (e) {
      var a = e.accelerationIncludingGravity;
      if (!a || a.x === null || a.y === null || a.z === null) return;
      Module.rcMotion = [a.x, a.y, a.z];
    });
  },

  // When a reading came since the last call: 1, and out[0..3] = the reading (m/s², device axes) and the
  // screen's orientation angle (degrees). Else 0.
  rc_web_take_motion: function (out) {
    var m = Module.rcMotion;
    if (!m) return 0;
    Module.rcMotion = null;
    var angle = 0;
    if (typeof screen !== 'undefined' && screen.orientation && typeof screen.orientation.angle === 'number') {
      angle = screen.orientation.angle;
    } else if (typeof window !== 'undefined' && typeof window.orientation === 'number') {
      angle = window.orientation;
    }
    HEAPF64[(out >> 3) + 0] = m[0];
    HEAPF64[(out >> 3) + 1] = m[1];
    HEAPF64[(out >> 3) + 2] = m[2];
    HEAPF64[(out >> 3) + 3] = angle;
    return 1;
  },

  // 1 when the page asked for motion access (web/page.js, on the first tap) and was refused.
  rc_web_motion_denied: function () {
    var state = Module.rcMotionPermission;
    return (state !== undefined && state !== 'granted') ? 1 : 0;
  },
});

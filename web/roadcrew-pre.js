// Road Crew's program in a page or under node: what runs before main().
//
// In a page the saved progress lives in /save, an IndexedDB-backed folder: it
// is read from the browser's storage before the program starts, and the store
// hands it back (Module.rcFlushSave) after each persist, which the store does
// at each save, when the page is hidden and at quit. Every flush writes all
// files of the folder in one IndexedDB transaction; flushes never overlap
// (one asked for while another runs follows it).
//
// Under node (tests, benchmarks) the host's file system is mounted at /host,
// so `--trace /host/tmp/t.jsonl` or `--data-dir /host/...` reach real files.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  if (ENVIRONMENT_IS_NODE) {
    FS.mkdir('/host');
    FS.mount(NODEFS, { root: '/' }, '/host');
    return;
  }
  FS.mkdir('/save');
  if (typeof indexedDB === 'undefined') {
    console.warn('roadcrew: this browser has no IndexedDB; progress is kept only until the page closes');
    return;
  }
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('rc-save');
  FS.syncfs(true, function (err) {
    if (err) console.warn('roadcrew: the saved progress could not be read: ' + err);
    removeRunDependency('rc-save');
  });
});

(function () {
  var running = false;
  var again = false;
  var lastStamp = 0;
  function flush(folder) {
    if (running) {
      again = true;
      return;
    }
    running = true;
    // IndexedDB takes a file when its time differs from the stored one: stamp every file anew, later than
    // the last flush, so two persists within one millisecond both reach the storage.
    var stamp = Math.max(Date.now(), lastStamp + 1);
    lastStamp = stamp;
    try {
      FS.readdir(folder).forEach(function (name) {
        if (name === '.' || name === '..') return;
        FS.utime(folder + '/' + name, stamp, stamp);
      });
    } catch (e) {
      console.warn('roadcrew: cannot stamp ' + folder + ': ' + e);
    }
    FS.syncfs(false, function (err) {
      running = false;
      if (err) console.warn('roadcrew: the progress could not be written to the browser storage: ' + err);
      else out('roadcrew: progress kept in the browser storage');
      if (again) {
        again = false;
        flush(folder);
      }
    });
  }
  Module.rcFlushSave = function (folder) {
    if (ENVIRONMENT_IS_NODE || typeof IDBFS === 'undefined' || folder.indexOf('/save') !== 0) return;
    flush('/save');
  };
})();

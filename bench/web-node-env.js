// Pre-script of the benchmarks built for node (bench/CMakeLists.txt): hands the
// shell's switches (FRAMES, PARTS, NOSLEEP, FRAME_LOG) to the program's getenv,
// which otherwise sees only emscripten's own environment. The host's file
// system is mounted at /host, and FRAME_LOG names the host's file there (a
// relative name from node's working folder), so the frame log lands where it
// does for the native program instead of in the program's in-memory files.
Module['preRun'] = [function () {
  for (var name of ['FRAMES', 'PARTS', 'NOSLEEP']) {
    if (process.env[name] !== undefined) ENV[name] = process.env[name];
  }
  FS.mkdir('/host');
  FS.mount(NODEFS, { root: '/' }, '/host');
  if (process.env.FRAME_LOG) ENV.FRAME_LOG = '/host' + require('path').resolve(process.env.FRAME_LOG);
}];

// Pre-script of the benchmarks built for node (bench/CMakeLists.txt): hands the
// shell's switches (FRAMES, PARTS, NOSLEEP) to the program's getenv, which
// otherwise sees only emscripten's own environment.
Module['preRun'] = [function () {
  for (var name of ['FRAMES', 'PARTS', 'NOSLEEP']) {
    if (process.env[name] !== undefined) ENV[name] = process.env[name];
  }
}];

// Road Crew's page: checks for WebGL 2, shows a loading bar while the program
// and its files load, keeps the canvas at the size of the screen (in device
// pixels, at most two per CSS pixel), and on each tap does what browsers allow
// only in answer to one: sound on, the motion sensor's permission, fullscreen
// in landscape.
//
// Query parameters (for testing and trying things):
//   arg=...        one program option per arg (e.g. ?arg=--trace-events&arg=all)
//   fullscreen=0   taps do not ask for fullscreen
(function () {
  'use strict';
  var canvas = document.getElementById('canvas');
  var cover = document.getElementById('cover');
  var fill = document.getElementById('fill');
  var statusLine = document.getElementById('status');
  var params = new URLSearchParams(window.location.search);

  function fail(text) {
    cover.classList.remove('hidden');
    cover.classList.add('failed');
    statusLine.textContent = text;
  }

  // WebGL 2 first: without it the game cannot draw, so say so instead of a blank page.
  var probe = document.createElement('canvas').getContext('webgl2');
  if (!probe) {
    fail('Road Crew needs WebGL 2, which this browser does not offer (or has switched off). ' +
      'Open the page in a current Chrome, Firefox, Safari or Edge, and check that hardware acceleration is on.');
    return;
  }
  var lose = probe.getExtension('WEBGL_lose_context');
  if (lose) lose.loseContext();

  function sizeCanvas() {
    var ratio = Math.min(window.devicePixelRatio || 1, 2);
    var w = Math.max(1, Math.round(canvas.clientWidth * ratio));
    var h = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width !== w) canvas.width = w;
    if (canvas.height !== h) canvas.height = h;
  }
  sizeCanvas();
  window.addEventListener('resize', sizeCanvas);
  window.addEventListener('orientationchange', function () { setTimeout(sizeCanvas, 100); });

  // --- each tap: sound, motion permission, fullscreen in landscape
  var wantFullscreen = params.get('fullscreen') !== '0';
  var motionAsked = false;
  function onGesture() {
    if (typeof AL !== 'undefined' && AL.contexts) {
      for (var id in AL.contexts) {
        var c = AL.contexts[id];
        if (c && c.audioCtx && c.audioCtx.state === 'suspended') c.audioCtx.resume();
      }
    }
    if (!motionAsked && typeof DeviceMotionEvent !== 'undefined' &&
        typeof DeviceMotionEvent.requestPermission === 'function') {
      motionAsked = true;
      DeviceMotionEvent.requestPermission().then(function (state) {
        Module.rcMotionPermission = state;
        if (state !== 'granted') console.warn('roadcrew: motion sensor permission ' + state + '; tilt steering is off');
      }).catch(function (e) {
        Module.rcMotionPermission = 'denied';
        console.warn('roadcrew: motion sensor permission failed: ' + e);
      });
    }
    var root = document.documentElement;
    var coarse = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
    if (wantFullscreen && coarse && !document.fullscreenElement && root.requestFullscreen) {
      root.requestFullscreen({ navigationUI: 'hide' }).then(function () {
        if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('landscape');
      }).catch(function () { /* the browser said no: the game plays as it is */ });
    }
  }
  canvas.addEventListener('touchend', onGesture, true);
  canvas.addEventListener('click', onGesture, true);
  window.addEventListener('keydown', onGesture, true);

  // --- the program
  var args = params.getAll('arg');
  var lines = [];
  function progress(done) {
    fill.style.width = Math.round(Math.max(0, Math.min(1, done)) * 100) + '%';
  }
  window.Module = {
    canvas: canvas,
    arguments: args,
    print: function (text) {
      console.log(text);
    },
    printErr: function (text) {
      console.warn(text);
      lines.push(text);
    },
    setStatus: function (text) {
      var m = /\((\d+)\/(\d+)\)/.exec(text || '');
      if (m && Number(m[2]) > 0) {
        progress(Number(m[1]) / Number(m[2]));
        statusLine.textContent = 'Loading… ' + Math.round(Number(m[1]) / 1048576) + ' of ' +
          Math.round(Number(m[2]) / 1048576) + ' MB';
      } else if (text) {
        statusLine.textContent = text === 'Running...' ? 'Starting…' : text;
      }
    },
    onAbort: function (what) {
      fail('Road Crew stopped with an error: ' + what);
    },
    postRun: [function () {
      progress(1);
      requestAnimationFrame(function () { cover.classList.add('hidden'); });
    }],
    onExit: function (code) {
      if (code !== 0) fail('Road Crew stopped (exit code ' + code + '): ' + (lines[lines.length - 1] || ''));
    }
  };

  var script = document.createElement('script');
  script.src = 'roadcrew.js';
  script.onerror = function () { fail('The game could not be loaded. Check the connection and reload the page.'); };
  document.body.appendChild(script);
})();

// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The page's worker: compiles the module once and runs it once per file
// (convert.js), a fresh instance each time.
'use strict';
importScripts('convert.js', 'pixshift-module.js');

// A server that does not say application/wasm gets the slower way.
const compiled = WebAssembly.compileStreaming(fetch('pixshift-module.wasm')).catch(() =>
  fetch('pixshift-module.wasm').then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b)));
pixshiftServe(self, compiled.then((wasm) => ({
  create: createPixshift,
  instantiate(imports, receive) {
    WebAssembly.instantiate(wasm, imports).then(receive);
    return {};
  },
})));

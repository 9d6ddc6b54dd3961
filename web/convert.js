// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// One conversion: a fresh instance of the PIXSHIFT module runs its main once
// over one file, in a folder of its own, and hands back what it printed, its
// exit status and the files it wrote. Shared by the worker (worker.js) and
// by the page when it has to run the module itself (a page opened from
// file://).
//
// The dropped file is mounted read-only with WORKERFS where that exists (a
// worker: the file is read as the program reads it, never copied whole) and
// written into memory otherwise. Either way it appears in the run's folder
// /run under its internal name, so the program's messages name it as a
// command line in that folder would.
'use strict';

// job: {file: Blob, name: internal name, args: arguments after the name}
// engine: {create: the module factory, instantiate: optional
// instantiateWasm hook (a compiled module reused across runs)}
async function pixshiftConvert(engine, job) {
  const messages = [];  // [stream, line]
  const options = {
    print: (line) => messages.push(['out', line]),
    printErr: (line) => messages.push(['err', line]),
    noInitialRun: true,
  };
  if (engine.instantiate) options.instantiateWasm = engine.instantiate;
  const module = await engine.create(options);
  const FS = module.FS;
  FS.mkdir('/run');
  if (typeof FileReaderSync !== 'undefined') {
    readAhead(FS.filesystems.WORKERFS);
    FS.mkdir('/input');
    FS.mount(FS.filesystems.WORKERFS, {blobs: [{name: job.name, data: job.file}]}, '/input');
    FS.symlink('/input/' + job.name, '/run/' + job.name);
  } else {
    FS.writeFile('/run/' + job.name, new Uint8Array(await job.file.arrayBuffer()));
  }
  FS.chdir('/run');
  const started = performance.now();
  let status;
  try {
    status = module.callMain([job.name, ...job.args]);
  } catch (e) {
    // An abort (out of memory, say) is no exit of the program's own.
    messages.push(['err', 'The converter stopped: ' + (e && e.message ? e.message : e)]);
    status = -1;
  }
  const milliseconds = performance.now() - started;
  const outputs = [];
  for (const entry of FS.readdir('/run')) {
    if (entry === '.' || entry === '..' || entry === job.name) continue;
    const path = '/run/' + entry;
    if (!FS.isFile(FS.stat(path).mode)) continue;
    outputs.push({name: entry, bytes: FS.readFile(path)});
  }
  const memoryBytes = module.HEAP8 ? module.HEAP8.buffer.byteLength : 0;
  return {status, messages, outputs, milliseconds, memoryBytes};
}

// WORKERFS reads the file anew for every read of the program's 8 KiB
// stream buffer, and each such read costs the browser far more than its
// bytes: a 30 MB picture took ten times as long as from memory. Reads go
// through a window of a few megabytes instead, one per open file, so the
// file is still never held whole.
function readAhead(workerfs) {
  const READ_AHEAD_BYTES = 4 << 20;
  workerfs.stream_ops.read = (stream, buffer, offset, length, position) => {
    const blob = stream.node.contents;
    if (position >= blob.size) return 0;
    const wanted = Math.min(length, blob.size - position);
    let window = stream.readAheadWindow;
    if (!window || position < window.start || position + wanted > window.start + window.bytes.length) {
      const end = Math.min(blob.size, position + Math.max(wanted, READ_AHEAD_BYTES));
      window = stream.readAheadWindow = {
        start: position,
        bytes: new Uint8Array(new FileReaderSync().readAsArrayBuffer(blob.slice(position, end))),
      };
    }
    const from = position - window.start;
    buffer.set(window.bytes.subarray(from, from + wanted), offset);
    return wanted;
  };
}

// In a worker, answer the page's jobs one at a time. The worker's script
// defines the engine before this runs (worker.js, or the page's blob).
function pixshiftServe(scope, enginePromise) {
  let queue = Promise.resolve();
  scope.onmessage = (event) => {
    const {id, job} = event.data;
    queue = queue.then(async () => {
      try {
        const result = await pixshiftConvert(await enginePromise, job);
        scope.postMessage({id, result}, result.outputs.map((o) => o.bytes.buffer));
      } catch (e) {
        scope.postMessage({id, error: String(e && e.message ? e.message : e)});
      }
    });
  };
  enginePromise.then(() => scope.postMessage({ready: true}),
                     (e) => scope.postMessage({ready: false, error: String(e)}));
}

// This file's functions as the source of a worker made from a blob, for a
// page opened from file://, which cannot start worker.js.
function pixshiftWorkerSource() {
  return [readAhead, pixshiftConvert, pixshiftServe].join('\n');
}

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

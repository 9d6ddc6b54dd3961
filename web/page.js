// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The page: takes the dropped or chosen files, has the converter run once
// per file with the switches the settings stand for, and shows each file's
// state, the program's messages, a preview and a download.
'use strict';

const $ = (id) => document.getElementById(id);

// ------------------------------------------------------------------ names

// The program's terms (terms.js, made by the build from its tables).
const NAMES = PIXSHIFT_TERMS.names;
const characterClass = (characters) => '[' + characters.replace(/[\\\]^-]/g, '\\$&') + ']';
const SPECIAL = new RegExp(characterClass(NAMES.separators + NAMES.wildcards));
const SPECIALS = new RegExp(SPECIAL.source, 'g');
const encoder = new TextEncoder();

// What the program reads as a switch or a pattern, or a name too long for
// it, never reaches it: such a file goes in under a plain internal name.
function isSafeName(name) {
  return !SPECIAL.test(name) && ![...NAMES.switchMarks].some((mark) => name.startsWith(mark)) &&
         encoder.encode(name).length <= NAMES.typedBytesAtMost;
}

// The name's longest start, whole characters, of at most `bytes` bytes.
function cutToBytes(name, bytes) {
  let cut = '', used = 0;
  for (const character of name) {
    used += encoder.encode(character).length;
    if (used > bytes) break;
    cut += character;
  }
  return cut;
}

// The name's extension, after its last dot, or null without a dot.
function extensionOf(name) {
  const dot = name.lastIndexOf('.');
  return dot < 0 ? null : name.slice(dot + 1);
}

function stemOf(name) {
  const dot = name.lastIndexOf('.');
  return dot <= 0 ? name : name.slice(0, dot);
}

// The internal name keeps the extension, which tells the program the kind
// of picture, with its special characters made plain, and no more of it
// than the program takes.
function internalNameFor(name, number) {
  if (isSafeName(name)) return name;
  const extension = extensionOf(name);
  const base = 'FILE' + number;
  return extension === null ? base
    : cutToBytes(base + '.' + extension.replace(SPECIALS, '_').slice(0, 40), NAMES.typedBytesAtMost);
}

// The download is named after the user's file, with the extension the
// program gave its output.
function downloadNameFor(userName, internalName, outputName) {
  if (userName === internalName) return outputName;
  const extension = extensionOf(outputName);
  return extension === null ? stemOf(userName) : stemOf(userName) + '.' + extension;
}

// --------------------------------------------------------------- settings

// The menu: every format once for each of its different files (terms.js);
// a format's compression levels are chosen apart.
const formatRows = PIXSHIFT_TERMS.formats.flatMap((format) => format.forms.map((option) => ({format, option})));
// The page's first choice: a format whose pictures the browser shows.
const FIRST_CHOICE = 'png';

// The switch that chooses the format with the option number, or null for a
// format chosen by the output name alone with option number 0.
function switchFor(format, option) {
  const number = option !== 0 ? String(option) : '';
  if (format.letter !== null) return '/f' + format.letter + number;
  return number ? '/f' + PIXSHIFT_TERMS.optionLetter + number : null;
}

function formatLabel(row) {
  const extension = row.format.extension.toUpperCase();
  const chosen = switchFor(row.format, row.option);
  if (row.format.letter !== null) return extension + ' (' + chosen + ')';
  return extension + ' (output name .' + extension + (chosen ? ' ' + chosen : '') + ')';
}

function fillFormats() {
  const select = $('format');
  formatRows.forEach((row, index) => {
    const option = new Option(formatLabel(row), String(index));
    option.dataset.extension = row.format.extension;
    option.dataset.option = String(row.option);
    select.add(option);
  });
  select.value = String(formatRows.findIndex((row) => row.format.extension === FIRST_CHOICE && row.option === 0));
}

// The levels of the first format that has them; 0 stands for the number
// that gives the writer's own.
function fillLevels() {
  const levels = PIXSHIFT_TERMS.formats.find((format) => format.levels).levels;
  const select = $('level');
  select.add(new Option('normal (level ' + levels.otherwise + ')', '0'));
  for (let level = levels.lowest; level <= levels.highest; level++) {
    const note = level === levels.lowest ? ', fastest' : level === levels.highest ? ', smallest file' : '';
    select.add(new Option(level + note, String(level)));
  }
}

function typedDensity(input) {
  const text = input.value.trim();
  return /^[0-9]+$/.test(text) && Number(text) > 0 ? text : null;
}

// The settings as the program's switches; outputName(internalName) is the
// output name argument, for the formats that an output name picks.
function currentSettings() {
  const row = formatRows[Number($('format').value)];
  const switches = [];
  const level = $('level').value;
  const chosen = switchFor(row.format, row.format.levels && level !== '0' ? Number(level) : row.option);
  if (chosen) switches.push(chosen);
  if ($('reverse').checked) switches.push('/v');
  const x = typedDensity($('xdpi')), y = typedDensity($('ydpi'));
  if (x) switches.push('/x' + x);
  if (y) switches.push('/y' + y);
  const byName = row.format.letter === null;
  return {
    switches,
    argumentsFor: (internalName) =>
      byName ? [stemOf(internalName) + '.' + row.format.extension.toUpperCase(), ...switches] : switches,
  };
}

function showSwitches() {
  const settings = currentSettings();
  $('switches').textContent = settings.argumentsFor('NAME.ART').join(' ') || '(none)';
  $('level').disabled = !formatRows[Number($('format').value)].format.levels;
}

// ----------------------------------------------------------------- engine

// Served over http(s), a pool of workers, each compiling the module once.
// Opened from file://, where a worker script or a .wasm cannot be loaded,
// the one-script build: in a worker made from a blob when the browser
// allows it, else on the page itself.
function loadScript(src) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = src;
    script.onload = resolve;
    script.onerror = () => reject(new Error('cannot load ' + src));
    document.head.appendChild(script);
  });
}

class WorkerEngine {
  constructor(makeWorker, count) {
    this.makeWorker = makeWorker;
    this.workers = [];
    this.next = 0;
    this.kind = '';
    this.ready = Promise.all(Array.from({length: count}, () => this.start()));
  }
  // A worker that fails once started (out of memory, say) fails its jobs
  // and gives its place to a new one.
  start() {
    return new Promise((resolve, reject) => {
      const entry = {worker: this.makeWorker(), jobs: new Map(), started: false};
      entry.worker.onerror = (event) => {
        const why = new Error(event.message || 'the worker stopped');
        if (!entry.started) { reject(why); return; }
        entry.worker.terminate();
        this.workers = this.workers.filter((w) => w !== entry);
        for (const job of entry.jobs.values()) job.reject(why);
        this.start().catch(() => {});
      };
      entry.worker.onmessage = (event) => {
        const data = event.data;
        if ('ready' in data) {
          if (!data.ready) { reject(new Error(data.error)); return; }
          entry.started = true;
          this.workers.push(entry);
          resolve();
          return;
        }
        const job = entry.jobs.get(data.id);
        entry.jobs.delete(data.id);
        if (data.error) job.reject(new Error(data.error)); else job.resolve(data.result);
      };
    });
  }
  convert(job) {
    if (this.workers.length === 0) return Promise.reject(new Error('no worker is left'));
    const entry = this.workers.reduce((a, b) => (b.jobs.size < a.jobs.size ? b : a));
    const id = this.next++;
    return new Promise((resolve, reject) => {
      entry.jobs.set(id, {resolve, reject});
      entry.worker.postMessage({id, job});
    });
  }
}

class PageEngine {
  constructor() {
    this.kind = 'on this page (one file at a time)';
    this.queue = Promise.resolve();
    this.ready = Promise.resolve();
  }
  convert(job) {
    const run = this.queue.then(() => pixshiftConvert({create: createPixshift}, job));
    this.queue = run.catch(() => {});
    return run;
  }
}

function workerCount() {
  return Math.max(1, Math.min(4, (navigator.hardwareConcurrency || 2) - 1));
}

async function startEngine() {
  if (location.protocol !== 'file:') {
    try {
      const engine = new WorkerEngine(() => new Worker('worker.js'), workerCount());
      engine.kind = 'in ' + workerCount() + ' background worker(s)';
      await engine.ready;
      return engine;
    } catch (e) {
      console.warn('PIXSHIFT: no worker (' + e.message + '), trying the one-script converter');
    }
  }
  await loadScript('convert.js');
  await loadScript('pixshift-single.js');
  const source = 'var _scriptDir; var createPixshift = ' + createPixshift + ';\n' +
                 pixshiftWorkerSource() + '\n' +
                 'pixshiftServe(self, Promise.resolve({create: createPixshift}));';
  const url = URL.createObjectURL(new Blob([source], {type: 'text/javascript'}));
  try {
    const engine = new WorkerEngine(() => new Worker(url), 1);
    engine.kind = 'in a background worker (page opened from a file)';
    await Promise.race([engine.ready, new Promise((_, reject) => setTimeout(
      () => reject(new Error('no answer')), 20000))]);
    return engine;
  } catch (e) {
    console.warn('PIXSHIFT: no worker from a blob here (' + e.message + '), converting on the page');
    return new PageEngine();
  }
}

// ------------------------------------------------------------------ files

const STATE_TEXT = {waiting: 'Waiting', converting: 'Converting…', done: 'Done', failed: 'Failed'};
const PREVIEWED = new Set(['png', 'gif']);
const entries = [];
let engine = null;
let engineStarting = null;

function setState(entry, state, detail) {
  entry.state = state;
  if (entry.cleared) return;
  entry.element.dataset.state = state;
  entry.element.querySelector('.state').textContent = STATE_TEXT[state] + (detail ? ': ' + detail : '');
  updateSummary();
}

function updateSummary() {
  const count = (state) => entries.filter((e) => e.state === state).length;
  const done = count('done');
  $('summary').textContent = entries.length === 0 ? '' :
    `${entries.length} file(s): ${done} done, ${count('failed')} failed, ` +
    `${count('waiting') + count('converting')} to go.`;
  $('download-all').disabled = done === 0;
  $('again').disabled = entries.length === 0;
}

function showMessages(entry, messages) {
  const pre = entry.element.querySelector('.messages');
  pre.textContent = '';
  for (const [stream, line] of messages) {
    const span = document.createElement('span');
    span.className = stream;
    span.textContent = line + '\n';
    pre.appendChild(span);
  }
}

function showResult(entry, output) {
  const extension = (extensionOf(output.name) || '').toLowerCase();
  const blob = new Blob([output.bytes], {type: extension === 'png' ? 'image/png' :
                                                extension === 'gif' ? 'image/gif' : 'application/octet-stream'});
  entry.url = URL.createObjectURL(blob);
  const link = entry.element.querySelector('.download');
  link.href = entry.url;
  link.download = entry.downloadName;
  link.textContent = 'Download ' + entry.downloadName;
  const result = entry.element.querySelector('.result');
  result.hidden = false;
  const zoom = result.querySelector('.zoom');
  const zoomLabel = result.querySelector('.zoom-label');
  if (!PREVIEWED.has(extension)) { zoomLabel.hidden = true; return; }
  const preview = entry.element.querySelector('.preview');
  const img = preview.querySelector('img');
  img.alt = 'Preview of ' + entry.downloadName;
  img.onload = () => {
    const scale = () => { img.style.width = img.naturalWidth * Number(zoom.value) + 'px'; };
    scale();
    zoom.onchange = scale;
    preview.hidden = false;
  };
  img.src = entry.url;
}

async function convertEntry(entry) {
  await engineStarting;
  setState(entry, 'converting');
  let result;
  try {
    result = await engine.convert({file: entry.file, name: entry.internalName, args: entry.args});
  } catch (e) {
    showMessages(entry, [['err', String(e.message || e)]]);
    setState(entry, 'failed', 'the converter could not run');
    return;
  }
  if (entry.cleared) return;
  entry.result = result;
  showMessages(entry, result.messages);
  entry.element.dataset.status = String(result.status);
  entry.element.dataset.milliseconds = String(Math.round(result.milliseconds));
  entry.element.dataset.memory = String(result.memoryBytes);
  if (result.status === 0 && result.outputs.length > 0) {
    entry.output = result.outputs[0];
    entry.downloadName = downloadNameFor(entry.file.name, entry.internalName, entry.output.name);
    entry.element.dataset.download = entry.downloadName;
    setState(entry, 'done');
    showResult(entry, entry.output);
  } else if (result.status === 0) {
    setState(entry, 'failed', 'no picture in this file (PIXSHIFT reads .ART, .MAC and .PUB files)');
  } else {
    setState(entry, 'failed', 'the converter ended with status ' + result.status);
  }
}

function addFile(file, shownName) {
  const number = entries.length + 1;
  const internalName = internalNameFor(file.name, number);
  const element = $('file-template').content.firstElementChild.cloneNode(true);
  const entry = {file, shownName, internalName, args: currentSettings().argumentsFor(internalName), element};
  element.querySelector('.name').textContent = shownName;
  if (internalName !== file.name) {
    const note = element.querySelector('.internal');
    note.hidden = false;
    note.textContent = `The converter knows this file as ${internalName}: its own name has characters ` +
                       'the program reads as instructions, or is too long.';
  }
  entries.push(entry);
  $('files').appendChild(element);
  setState(entry, 'waiting');
  convertEntry(entry);
}

function addFiles(list) {
  for (const {file, path} of list) addFile(file, path || file.name);
}

// A dropped folder is read with the entries API, its files in name order.
async function filesOfEntry(entry, path) {
  if (entry.isFile) {
    const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
    return [{file, path: path + file.name}];
  }
  const reader = entry.createReader();
  const children = [];
  for (;;) {
    const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
    if (batch.length === 0) break;
    children.push(...batch);
  }
  children.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  const files = [];
  for (const child of children) files.push(...await filesOfEntry(child, path + entry.name + '/'));
  return files;
}

async function dropped(dataTransfer) {
  const items = Array.from(dataTransfer.items || []).filter((item) => item.kind === 'file');
  const roots = items.map((item) => (item.webkitGetAsEntry ? item.webkitGetAsEntry() : null));
  if (roots.length > 0 && roots.every((root) => root)) {
    const files = [];
    for (const root of roots) files.push(...await filesOfEntry(root, ''));
    addFiles(files);
  } else {
    addFiles(Array.from(dataTransfer.files).map((file) => ({file})));
  }
}

// ------------------------------------------------------------ download all

function downloadAll() {
  const files = {};
  const used = new Set();
  for (const entry of entries) {
    if (entry.state !== 'done') continue;
    const folder = entry.shownName.includes('/') ? entry.shownName.slice(0, entry.shownName.lastIndexOf('/') + 1) : '';
    let name = folder + entry.downloadName;
    for (let n = 2; used.has(name); n++) name = folder + stemOf(entry.downloadName) + ' (' + n + ')' +
                                                (extensionOf(entry.downloadName) !== null ? '.' + extensionOf(entry.downloadName) : '');
    used.add(name);
    files[name] = [entry.output.bytes, {level: 0}];  // the pictures are compressed already or small
  }
  const zip = fflate.zipSync(files);
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([zip], {type: 'application/zip'}));
  link.download = 'pixshift-pictures.zip';
  document.body.appendChild(link);
  link.click();
  link.remove();
}

// Files still converting finish unseen; their pictures are let go.
function clearList() {
  for (const entry of entries) if (entry.url) URL.revokeObjectURL(entry.url);
  for (const entry of entries) entry.cleared = true;
  entries.length = 0;
  $('files').textContent = '';
  updateSummary();
}

function convertAgain() {
  const files = entries.map((entry) => ({file: entry.file, path: entry.shownName}));
  clearList();
  addFiles(files);
}

// ------------------------------------------------------------------- start

function wire() {
  fillFormats();
  fillLevels();
  showSwitches();
  for (const id of ['format', 'level', 'reverse', 'xdpi', 'ydpi']) $(id).addEventListener('input', showSwitches);
  for (const id of ['pick-files', 'pick-folder']) {
    $(id).addEventListener('change', (event) => {
      addFiles(Array.from(event.target.files).map((file) => ({file, path: file.webkitRelativePath || file.name})));
      event.target.value = '';
    });
  }
  const drop = $('drop');
  drop.addEventListener('dragover', (event) => { event.preventDefault(); drop.classList.add('over'); });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    dropped(event.dataTransfer);
  });
  // A file dropped beside the drop area is not opened by the browser instead.
  window.addEventListener('dragover', (event) => event.preventDefault());
  window.addEventListener('drop', (event) => event.preventDefault());
  $('download-all').addEventListener('click', downloadAll);
  $('clear').addEventListener('click', clearList);
  $('again').addEventListener('click', convertAgain);

  engineStarting = startEngine().then((started) => {
    engine = started;
    $('engine-state').textContent = 'Ready: the converter runs ' + started.kind + '.';
    document.body.dataset.engine = started instanceof PageEngine ? 'page' : 'worker';
    document.body.dataset.ready = 'yes';
  }, (e) => {
    $('engine-state').textContent = 'The converter could not start: ' + e.message;
    document.body.dataset.ready = 'failed';
    throw e;
  });
}

wire();

// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The web page in headless Chromium, served from 127.0.0.1 by a server of
// this script's own and opened from file://: pictures given through the
// file field and through a drop event, each result downloaded and compared
// byte for byte with what the native Linux build writes for the same
// command, "Download all" unpacked and compared, the reports of a foreign
// file and of a failed conversion, names the program would misread, no
// request leaving the machine, and docs/web.png held to this build.
//
//   node tests/web/page_test.mjs SITE NATIVE_BUILD [--update-docs]
//
// SITE is the built site (build-web/site), NATIVE_BUILD a Linux build folder
// holding pixshift and make_picture. --update-docs writes docs/web.png anew.
// Prints PASS:/FAIL: per check and a closing "N passed, N failed" line;
// exits 1 when a check failed. Without Chromium it skips, and fails under
// CI=true. Needs the npm packages of package.json (npm ci).
import {execFileSync, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {pathToFileURL, fileURLToPath} from 'node:url';

import {unzipSync} from 'fflate';
import puppeteer from 'puppeteer-core';

const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const [siteArg, nativeArg, ...flags] = process.argv.slice(2);
if (!siteArg || !nativeArg) {
  console.error('usage: page_test.mjs SITE NATIVE_BUILD [--update-docs]');
  process.exit(2);
}
const site = path.resolve(siteArg);
const nativeBuild = path.resolve(nativeArg);
const updateDocs = flags.includes('--update-docs');
const artifacts = path.join(site, '..', 'page-test');

let passed = 0, failed = 0;
function check(what, ok, detail = '') {
  if (ok) { passed++; console.log('PASS: ' + what); } else { failed++; console.log('FAIL: ' + what + (detail ? ': ' + detail : '')); }
  return ok;
}
function finish() {
  console.log(`page_test: ${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}

if (!fs.existsSync(CHROMIUM)) {
  if (process.env.CI === 'true') { check('chromium at ' + CHROMIUM, false, 'run scripts/install-browser-deps'); finish(); }
  console.log(`page_test: skipped, no ${CHROMIUM} (scripts/install-browser-deps installs it)`);
  console.log('page_test: 0 passed, 0 failed, 1 skipped');
  process.exit(0);
}
for (const need of [path.join(site, 'index.html'), path.join(nativeBuild, 'pixshift'), path.join(nativeBuild, 'make_picture')]) {
  if (!fs.existsSync(need)) { check('needed file ' + need, false, 'build it first'); finish(); }
}

// --------------------------------------------------------------- fixtures

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'pixshift-page-'));
const inputs = path.join(work, 'inputs');
fs.mkdirSync(inputs);
const samples = fs.readdirSync(path.join(root, 'samples')).filter((n) => /\.(art|mac|pub)$/i.test(n)).sort();
for (const name of samples) fs.copyFileSync(path.join(root, 'samples', name), path.join(inputs, name));
const big = 'BIG4000.ART';
execFileSync(path.join(nativeBuild, 'make_picture'), ['packed', 'noise', '4000', '4000', '1', path.join(inputs, big)]);
// Larger than the worker's read-ahead window of 4 MiB (convert.js), read
// across its edges.
const wide = 'WIDE.ART';
execFileSync(path.join(nativeBuild, 'make_picture'), ['plain', 'noise', '9000', '4000', '2', path.join(inputs, wide)]);
const foreign = 'notes.txt';
fs.writeFileSync(path.join(inputs, foreign), 'Not a picture.\n');
// A packed ART file whose header ends early: the program fails on it.
const broken = 'CUT.ART';
fs.writeFileSync(path.join(inputs, broken), Buffer.from([0xff, 0xff, 0x10]));
// Names the program reads as switches, patterns or separators, or cuts as
// longer than 59 bytes, and one of 59 bytes, which it takes as it is; each
// holds sample_plain.art.
const oddNames = ['-v.art', 'two*stars?.art', 'back\\slash:colon.art',
                  'a name of more than fifty-nine bytes, as a CD folder gives.art',
                  'Éléphant über große Bücherstraße, Ausgabe März 1991.art'];
const longestName = 'L'.repeat(55) + '.art';
for (const name of [...oddNames, longestName]) fs.copyFileSync(path.join(root, 'samples', 'sample_plain.art'), path.join(inputs, name));
// A floppy's folder: two pictures of one name in different folders, and a
// file of another kind.
const folder = ['FLOPPY/ART/PIC.ART', 'FLOPPY/PAGE.PUB', 'FLOPPY/PIC.ART', 'FLOPPY/README.TXT'];
fs.mkdirSync(path.join(inputs, 'FLOPPY/ART'), {recursive: true});
fs.copyFileSync(path.join(root, 'samples/sample_plain.art'), path.join(inputs, folder[0]));
fs.copyFileSync(path.join(root, 'samples/sample_page.pub'), path.join(inputs, folder[1]));
fs.copyFileSync(path.join(root, 'samples/sample_packed.art'), path.join(inputs, folder[2]));
fs.writeFileSync(path.join(inputs, folder[3]), 'Pictures of the club newsletter.\n');

// What the native build does with NAME and ARGS, run as the page runs it:
// the file alone in a folder, under the name the program is given.
function native(file, programName, args) {
  const dir = fs.mkdtempSync(path.join(work, 'native-'));
  fs.copyFileSync(file, path.join(dir, programName));
  const run = spawnSync(path.join(nativeBuild, 'pixshift'), [programName, ...args], {cwd: dir, encoding: 'latin1'});
  const outputs = fs.readdirSync(dir).filter((n) => n !== programName)
    .map((n) => ({name: n, bytes: fs.readFileSync(path.join(dir, n))}));
  return {status: run.status, out: lines(run.stdout), err: lines(run.stderr), outputs};
}
function lines(text) {
  const all = text.split('\n');
  if (all[all.length - 1] === '') all.pop();
  return all;
}

// The rows of tests/formats.txt, and the arguments after the input name
// that each stands for, as tests/compare_builds.sh builds them.
const formats = fs.readFileSync(path.join(root, 'tests/formats.txt'), 'utf8').split('\n')
  .filter((l) => l.trim() && !l.startsWith('#'))
  .map((l) => { const [name, sw, by, option, extension] = l.trim().split(/\s+/); return {name, switch: sw, by, option: Number(option), extension}; });
function argumentsOf(row, programName, extra) {
  const args = [];
  if (row.by === 'name') args.push(programName.replace(/\.[^.]*$/, '') + '.' + row.extension.toUpperCase());
  if (row.switch !== '-') args.push(row.switch);
  return [...args, ...extra];
}

// Whether the native build takes NAME as the file of that name: run on it
// as the page runs it, beside a file its pattern would match too, it
// converts that one file, into one output of the same stem.
function takenAsIs(name) {
  const dir = fs.mkdtempSync(path.join(work, 'as-is-'));
  const sample = path.join(root, 'samples', 'sample_plain.art');
  const decoy = name.replace(/[*?]/g, 'Z');
  for (const n of new Set([name, decoy])) fs.copyFileSync(sample, path.join(dir, n));
  const run = spawnSync(path.join(nativeBuild, 'pixshift'), [name, '/fn'], {cwd: dir});
  const outputs = fs.readdirSync(dir).filter((n) => n !== name && n !== decoy);
  const stem = (n) => n.replace(/\.[^.]*$/, '');
  return run.status === 0 && outputs.length === 1 && stem(outputs[0]) === stem(name);
}

// The names the page's helpers judge: switches, patterns, separators, the
// longest name the program keeps and one byte more, UTF-8 characters (of 2
// and 4 bytes) whole at the limit or cut by it, an extension that the plain
// name cannot keep whole.
const NAME_CASES = ['pic.ART', 'plain name.art', '-x.art', '--help.art', 'a*b.art', 'a?b.art', 'co:lon.art',
                    'back\\slash.art', 'L'.repeat(55) + '.art', 'L'.repeat(56) + '.art',
                    'x' + 'é'.repeat(27) + '.art', 'L'.repeat(58) + 'é.art', 'L'.repeat(51) + '𝄞.art',
                    'L'.repeat(56) + '𝄞.art', 'pic.art' + 'é'.repeat(30)];

// isSafeName hands a name over as it is exactly when the native build takes
// it so; internalNameFor's plain name for any other is one it takes so.
async function checkNameHelpers(session) {
  const judged = await session.page.evaluate((names) => names.map((name, i) => (
    {name, safe: isSafeName(name), plain: internalNameFor(name, i + 1)})), NAME_CASES);
  const problems = [];
  for (const {name, safe, plain} of judged) {
    const bytes = Buffer.byteLength(name);
    if (safe !== takenAsIs(name)) problems.push(`${name} (${bytes} bytes): as is ${safe}, the program ${!safe}`);
    if (!safe && !takenAsIs(plain)) problems.push(`${name}: the program does not take its plain name ${plain} as it is`);
    if (safe && plain !== name) problems.push(`${name}: replaced by ${plain}`);
  }
  check('the page hands a name over as it is exactly when the native build takes it so, '
        + 'and each other under a plain name it takes so', problems.length === 0, problems.join('; '));
}

// ----------------------------------------------------------------- server

const TYPES = {'.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm', '.png': 'image/png'};
function serve() {
  const server = http.createServer((request, response) => {
    const file = path.join(site, decodeURIComponent(new URL(request.url, 'http://x').pathname));
    if (!file.startsWith(site) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream'});
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// ----------------------------------------------------------------- the page

async function openPage(browser, url, downloads, workers) {
  const page = await browser.newPage();
  // A browser that refuses every worker.
  if (!workers) await page.evaluateOnNewDocument(() => { window.Worker = function () { throw new Error('refused'); }; });
  await page.setViewport({width: 1100, height: 1400, deviceScaleFactor: 1});
  const foreignRequests = [];
  page.on('request', (r) => {
    const u = r.url();
    if (!/^(file:|blob:|data:|http:\/\/127\.0\.0\.1[:/])/.test(u)) foreignRequests.push(u);
  });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', {behavior: 'allowAndName', downloadPath: downloads, eventsEnabled: true});
  const pending = new Map();
  cdp.on('Browser.downloadWillBegin', (e) => pending.set(e.guid, e.suggestedFilename));
  const finished = [];
  cdp.on('Browser.downloadProgress', (e) => {
    if (e.state === 'completed') finished.push({name: pending.get(e.guid), file: path.join(downloads, e.guid)});
  });
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.ready, {timeout: 60000});
  return {page, foreignRequests, errors, finished};
}

async function waitForFiles(page, count) {
  await page.waitForFunction((n) => {
    const all = document.querySelectorAll('.file');
    return all.length >= n && [...all].every((e) => e.dataset.state === 'done' || e.dataset.state === 'failed');
  }, {timeout: 240000, polling: 200}, count);
}

// Every file's entry as the page shows it.
function entriesOf(page) {
  return page.$$eval('.file', (all) => all.map((e) => ({
    shown: e.querySelector('.name').textContent,
    state: e.dataset.state,
    status: e.dataset.status,
    download: e.dataset.download || null,
    out: [...e.querySelectorAll('.messages .out')].map((s) => s.textContent.replace(/\n$/, '')),
    err: [...e.querySelectorAll('.messages .err')].map((s) => s.textContent.replace(/\n$/, '')),
    previewed: !e.querySelector('.preview').hidden,
    previewWidth: e.querySelector('.preview img').getBoundingClientRect().width,
    naturalWidth: e.querySelector('.preview img').naturalWidth,
  })));
}

async function clearFiles(page) {
  await page.click('#clear');
}

// The settings of a row of tests/formats.txt: the menu entry of its format
// and option number.
async function choose(page, {row, level = '0', reverse = false, x = '', y = ''}) {
  const {extension, option} = formats.find((r) => r.name === row);
  await page.evaluate((s) => {
    const format = document.getElementById('format');
    format.value = [...format.options].find((o) => o.dataset.extension === s.extension &&
                                                   o.dataset.option === String(s.option)).value;
    document.getElementById('level').value = s.level;
    document.getElementById('reverse').checked = s.reverse;
    document.getElementById('xdpi').value = s.x;
    document.getElementById('ydpi').value = s.y;
    format.dispatchEvent(new Event('input'));
  }, {extension, option, level, reverse, x, y});
}

// The files given through the page's own file field.
async function pick(page, names) {
  const field = await page.$('#pick-files');
  await field.uploadFile(...names.map((n) => path.join(inputs, n)));
}

// A folder through the page's folder field, its files shown by their paths.
async function pickFolder(page, names) {
  const field = await page.$('#pick-folder');
  await field.uploadFile(path.join(inputs, names[0].split('/')[0]));
}

// The files dropped on the drop area: real files from disk, read through a
// field of the test's own, handed over in a DataTransfer as a drop event.
async function drop(page, names) {
  await page.evaluate(() => {
    const field = document.createElement('input');
    field.type = 'file'; field.multiple = true; field.id = 'test-source'; field.hidden = true;
    document.body.appendChild(field);
  });
  const field = await page.$('#test-source');
  await field.uploadFile(...names.map((n) => path.join(inputs, n)));
  await page.evaluate(() => {
    const field = document.getElementById('test-source');
    const transfer = new DataTransfer();
    for (const file of field.files) transfer.items.add(file);
    const area = document.getElementById('drop');
    for (const type of ['dragenter', 'dragover', 'drop'])
      area.dispatchEvent(new DragEvent(type, {dataTransfer: transfer, bubbles: true, cancelable: true}));
    field.remove();
  });
}

async function downloadsOf(session, before, count) {
  for (let i = 0; i < 600 && session.finished.length < before + count; i++) await new Promise((r) => setTimeout(r, 100));
  return session.finished.slice(before, before + count).map((d) => ({name: d.name, bytes: fs.readFileSync(d.file)}));
}

// Clicks every download link in order, one download at a time, and gives
// what arrived, with the name the link gives it (the browser's file name is
// the link's with the characters it refuses replaced).
async function downloadEach(session) {
  const got = [];
  for (const link of await session.page.$$('.file .download')) {
    if (await link.evaluate((a) => a.closest('.result').hidden)) continue;
    const before = session.finished.length;
    await link.click();
    const [arrived] = await downloadsOf(session, before, 1);
    if (arrived) {
      got.push({...arrived, name: await link.evaluate((a) => a.download), saved: arrived.name,
                shown: await link.evaluate((a) => a.closest('.file').querySelector('.name').textContent)});
    }
  }
  return got;
}

function sameBytes(a, b) { return a && b && Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0; }
function sameLines(a, b) { return JSON.stringify(a) === JSON.stringify(b); }

// Files converted with SETTINGS through HOW (pick, drop or pickFolder):
// each one's report, its download and its name against the native
// build's. NAMES are paths under the inputs, as the page shows them;
// programNameOf(name, index) is the name the program is given.
async function convertAndCompare(session, label, how, names, settings, programNameOf = (n) => path.basename(n),
                                 {keepList = false} = {}) {
  if (!keepList) await clearFiles(session.page);
  await choose(session.page, settings);
  const row = formats.find((r) => r.name === settings.row);
  const extra = [];
  if (settings.reverse) extra.push('/v');
  if (settings.x) extra.push('/x' + settings.x);
  if (settings.y) extra.push('/y' + settings.y);
  // A level is the option number of its own row.
  const levelled = settings.level && settings.level !== '0'
    ? formats.find((r) => r.extension === row.extension && r.option === Number(settings.level)) : row;
  await how(session.page, names);
  await waitForFiles(session.page, names.length);
  const shown = await entriesOf(session.page);
  const downloads = await downloadEach(session);
  const problems = [];
  names.forEach((name, i) => {
    const expected = native(path.join(inputs, name), programNameOf(name, i), argumentsOf(levelled, programNameOf(name, i), extra));
    const entry = shown.find((e) => e.shown === name);
    if (!entry) { problems.push(name + ' not shown'); return; }
    if (!sameLines(entry.out, expected.out)) problems.push(`${name}: messages ${JSON.stringify(entry.out)} against ${JSON.stringify(expected.out)}`);
    if (!sameLines(entry.err, expected.err)) problems.push(`${name}: errors ${JSON.stringify(entry.err)} against ${JSON.stringify(expected.err)}`);
    if (String(expected.status) !== entry.status) problems.push(`${name}: status ${entry.status} against ${expected.status}`);
    const converted = expected.status === 0 && expected.outputs.length === 1;
    if (entry.state !== (converted ? 'done' : 'failed')) problems.push(`${name}: state ${entry.state}`);
    if (!converted) return;
    const got = downloads.find((x) => x.shown === name);
    const own = path.basename(name);
    const wantName = programNameOf(name, i) === own ? expected.outputs[0].name
      : own.replace(/\.[^.]*$/, '') + expected.outputs[0].name.slice(expected.outputs[0].name.lastIndexOf('.'));
    if (!got) { problems.push(name + ': no download'); return; }
    if (got.name !== wantName) problems.push(`${name}: downloaded as ${got.name}, not ${wantName}`);
    if (!sameBytes(got.bytes, expected.outputs[0].bytes)) problems.push(`${name}: ${got.name} differs from the native build's`);
    const previewed = /\.(png|gif)$/i.test(wantName);
    if (entry.previewed !== previewed) problems.push(`${name}: preview shown ${entry.previewed}`);
    if (previewed && entry.previewWidth !== entry.naturalWidth) problems.push(`${name}: preview ${entry.previewWidth} px wide, picture ${entry.naturalWidth}`);
  });
  check(`${label}: ${names.length} file(s) as the native build converts them`, problems.length === 0, problems.join('; '));
  return {shown, downloads};
}

async function checkDownloadAll(session, label, individual) {
  const before = session.finished.length;
  await session.page.click('#download-all');
  const [zip] = await downloadsOf(session, before, 1);
  const problems = [];
  if (!zip) problems.push('no zip downloaded');
  else {
    const entries = unzipSync(new Uint8Array(zip.bytes));
    const names = Object.keys(entries).sort();
    // Each under its download's name, in the folder the page shows it in.
    const inZip = (d) => (d.shown.includes('/') ? d.shown.slice(0, d.shown.lastIndexOf('/') + 1) : '') + d.name;
    const want = individual.map(inZip).sort();
    if (!sameLines(names, want)) problems.push(`entries ${names} against ${want}`);
    for (const d of individual) if (!sameBytes(entries[inZip(d)], d.bytes)) problems.push(inZip(d) + ' differs in the zip');
  }
  check(`${label}: "Download all" holds every result, unpacked by fflate`, problems.length === 0, problems.join('; '));
}

// The PNG's pixels as Chromium decodes them, and where that block appears
// in a screenshot: the preview at 100 % shows the picture's own pixels.
// Decoded in a blank page, which the site's content policy does not bind.
async function pictureInScreenshot(browser, pictureBytes, screenshotBytes) {
  const blank = await browser.newPage();
  try {
    return await blank.evaluate(async (picture, shot) => {
    const decode = async (b64) => {
      const bitmap = await createImageBitmap(await (await fetch('data:image/png;base64,' + b64)).blob());
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      return {w: bitmap.width, h: bitmap.height, data: context.getImageData(0, 0, bitmap.width, bitmap.height).data};
    };
    const p = await decode(picture), s = await decode(shot);
    const same = (x, y, px, py) => {
      const i = (y * s.w + x) * 4, j = (py * p.w + px) * 4;
      return s.data[i] === p.data[j] && s.data[i + 1] === p.data[j + 1] && s.data[i + 2] === p.data[j + 2];
    };
    for (let y = 0; y + p.h <= s.h; y++) {
      for (let x = 0; x + p.w <= s.w; x++) {
        let ok = true;
        for (let py = 0; ok && py < p.h; py++) for (let px = 0; ok && px < p.w; px++) ok = same(x + px, y + py, px, py);
        if (ok) return {found: true, x, y, width: s.w, height: s.h};
      }
    }
    return {found: false, width: s.w, height: s.h};
    }, Buffer.from(pictureBytes).toString('base64'), Buffer.from(screenshotBytes).toString('base64'));
  } finally {
    await blank.close();
  }
}

// docs/web.png: the page after converting two samples, a 1100 px wide
// screenshot. Held to the build as a picture that must show, pixel for
// pixel, what this build converts sample_packed.art into, at the width the
// test's viewport gives: text may render differently from one Chromium or
// font to the next, the converted picture may not.
async function checkScreenshot(session) {
  await clearFiles(session.page);
  await choose(session.page, {row: 'png'});
  await pick(session.page, ['sample_packed.art', 'sample_plain.art']);
  await waitForFiles(session.page, 2);
  await session.page.evaluate(() => { document.activeElement && document.activeElement.blur(); window.scrollTo(0, 0); });
  const docs = path.join(root, 'docs', 'web.png');
  if (updateDocs) fs.writeFileSync(docs, await session.page.screenshot({fullPage: true}));
  const expected = native(path.join(inputs, 'sample_packed.art'), 'sample_packed.art', ['/fn']).outputs[0].bytes;
  if (!check('docs/web.png exists', fs.existsSync(docs), 'run scripts/test-web-page with --update-docs')) return;
  const found = await pictureInScreenshot(session.page.browser(), expected, fs.readFileSync(docs));
  check('docs/web.png shows this build\'s conversion of sample_packed.art, 1100 px wide',
        found.found && found.width === 1100, JSON.stringify(found) + ': run scripts/test-web-page with --update-docs');
}

// ------------------------------------------------------------------- runs

// One way of opening the page: served or from file://, with workers or in a
// browser that refuses them (the page then converts on its own thread,
// the files read into memory); the first runs every case, the others the
// ones their way changes.
async function runMode(browser, label, url, {isServed, workers = true}) {
  const downloads = fs.mkdtempSync(path.join(work, 'downloads-'));
  const session = await openPage(browser, url, downloads, workers);
  const engine = await session.page.evaluate(() => document.body.dataset.engine);
  check(`${label}: the converter starts (${engine})`, await session.page.evaluate(() => document.body.dataset.ready) === 'yes');
  check(`${label}: conversions run ${workers ? 'in workers' : 'on the page'}`, engine === (workers ? 'worker' : 'page'), engine);

  const picked = await convertAndCompare(session, `${label}, file field, PNG`, pick, [...samples, big, wide], {row: 'png'});
  await checkDownloadAll(session, label, picked.downloads);
  const floppy = await convertAndCompare(session, `${label}, folder field, PNG`, pickFolder, folder, {row: 'png'});
  await checkDownloadAll(session, label + ', folder', floppy.downloads);
  // The same files again, as PCX, through the page's button.
  await convertAndCompare(session, `${label}, the folder again as PCX /v`, async (page) => page.click('#again'),
                          folder, {row: 'pcx', reverse: true}, undefined, {keepList: true});
  if (!workers) {
    await convertAndCompare(session, `${label}, a foreign file and a broken one`, drop, [foreign, broken], {row: 'png'});
    await closePage(session, label);
    return;
  }
  await convertAndCompare(session, `${label}, drop, GIF /v /x300`, drop, [...samples, big], {row: 'gif', reverse: true, x: '300'});
  // Every entry of the format menu, one page each, as the row of
  // tests/formats.txt of its format and option number; every format of
  // that list is in the menu.
  const menu = await session.page.$$eval('#format option', (all) => all.map((o) => ({extension: o.dataset.extension,
                                                                                     option: Number(o.dataset.option)})));
  const rows = menu.map((m) => formats.find((r) => r.extension === m.extension && r.option === m.option));
  const offered = new Set(menu.map((m) => m.extension));
  check(`${label}: the menu's entries are rows of tests/formats.txt, and it offers every format of them`,
        rows.every((r) => r) && formats.every((r) => offered.has(r.extension)), JSON.stringify(menu));
  for (const row of rows.filter((r) => r))
    await convertAndCompare(session, `${label}, drop, ${row.name} (${row.switch})`, drop, ['sample_page.pub'], {row: row.name, y: '150'});
  await convertAndCompare(session, `${label}, file field, PNG level 9`, pick, ['sample_bare.mac'], {row: 'png', level: '9'});
  // A foreign file and a failed conversion: the program's own reports.
  await convertAndCompare(session, `${label}, a foreign file and a broken one`, pick, [foreign, broken], {row: 'png'});
  const reports = await entriesOf(session.page);
  check(`${label}: the foreign file's report is shown`,
        reports.some((e) => e.shown === foreign && e.state === 'failed' && e.out.includes('0 conversion(s) completed.')));
  check(`${label}: the failed conversion's error is shown`,
        reports.some((e) => e.shown === broken && e.state === 'failed' && e.err.some((l) => l.includes('CUT.ART'))));
  if (isServed) {
    fs.mkdirSync(artifacts, {recursive: true});
    await session.page.screenshot({path: path.join(artifacts, 'failures.png'), fullPage: true});
  }
  // Names the program would misread go in under internal names.
  const internal = (name, i) => (oddNames.includes(name) ? 'FILE' + (i + 1) + '.art' : name);
  await convertAndCompare(session, `${label}, names with * ? \\ : - and over 59 bytes`, pick,
                          [...oddNames, longestName], {row: 'png'}, internal);

  if (isServed) {
    await checkScreenshot(session);
    await checkNameHelpers(session);
  }
  await checkLicences(session, label);
  await closePage(session, label);
}

// The footer's links reach the licence and the notices, which name every
// library the module links and the zip library the page loads.
async function checkLicences(session, label) {
  const targets = await session.page.$$eval('footer a', (as) => as.map((a) => a.getAttribute('href')));
  const missing = targets.filter((t) => !fs.existsSync(path.join(site, t)));
  check(`${label}: the Licences links reach files of the site (${targets.join(', ')})`,
        targets.length === 2 && missing.length === 0, missing.join(' '));
  const licence = path.join(site, 'LICENSE.txt');
  check(`${label}: LICENSE.txt is the repository's LICENSE`,
        fs.existsSync(licence) && sameBytes(fs.readFileSync(licence), fs.readFileSync(path.join(root, 'LICENSE'))));
  const notices = fs.readFileSync(path.join(site, 'THIRD-PARTY-NOTICES.txt'), 'utf8');
  const owed = ['From Debian source package: libspng ', 'From Debian source package: utf8proc ',
                'From Debian source package: zlib ', 'From Debian package: emscripten ',
                'From npm package: fflate '];
  const absent = owed.filter((line) => !notices.includes(line));
  check(`${label}: THIRD-PARTY-NOTICES.txt has libspng, utf8proc, zlib, Emscripten's runtime and fflate`,
        absent.length === 0, absent.join('; '));
}

async function closePage(session, label) {
  check(`${label}: no request leaves the machine`, session.foreignRequests.length === 0, session.foreignRequests.join(' '));
  check(`${label}: no script error`, session.errors.length === 0, session.errors.join(' | '));
  await session.page.close();
}

let server = null, browser = null;
try {
  server = await serve();
  browser = await puppeteer.launch({executablePath: CHROMIUM, headless: true,
                                    args: ['--no-sandbox']});
  const served = `http://127.0.0.1:${server.address().port}/index.html`;
  const file = pathToFileURL(path.join(site, 'index.html')).href;
  await runMode(browser, 'served', served, {isServed: true});
  await runMode(browser, 'file://', file, {isServed: false});
  await runMode(browser, 'served, no workers', served, {isServed: true, workers: false});
  await runMode(browser, 'file://, no workers', file, {isServed: false, workers: false});
} catch (e) {
  check('the page test ran to its end', false, e.stack || String(e));
} finally {
  if (browser) await browser.close();
  if (server) server.close();
  fs.rmSync(work, {recursive: true, force: true});
}
finish();

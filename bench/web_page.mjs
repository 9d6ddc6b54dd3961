// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Figures of the web page, printed as Markdown: the module's size (raw and
// gzip), the page's time to ready, and the conversion to PNG of a 576 × 720
// MacPaint page and of a 16000 × 16000 run-length ART picture (noise, as in
// bench/run) in headless Chromium against the native build in the same run,
// with the size of the module's WebAssembly memory after each (the
// program's own heap and stack; the output, in the worker's file system, is
// JavaScript memory besides). Nothing asserts.
//
//   node bench/web_page.mjs SITE LINUX_BUILD WORK
//
// bench/web.sh builds what it needs and runs it.
import {execFileSync, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

import puppeteer from 'puppeteer-core';

const [site, linuxBuild, work] = process.argv.slice(2).map((p) => path.resolve(p));
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const say = (line) => process.stderr.write(line + '\n');

// ---------------------------------------------------------------- inputs
fs.mkdirSync(work, {recursive: true});
const makeInputs = path.join(linuxBuild, 'bench', 'make_inputs');
const page = path.join(work, 'PAGE.MAC'), big = path.join(work, 'BIG.ART');
if (!fs.existsSync(page)) execFileSync(makeInputs, ['mac', page, path.join(work, 'PAGE.PBM')]);
if (!fs.existsSync(big)) { say('making the 16000 × 16000 picture'); execFileSync(makeInputs, ['noise', '16000', '16000', '1', '-', big]); }

function nativeSeconds(input, runs) {
  const dir = fs.mkdtempSync(path.join(work, 'native-'));
  fs.symlinkSync(input, path.join(dir, path.basename(input)));
  let best = Infinity;
  for (let i = 0; i < runs; i++) {
    const started = process.hrtime.bigint();
    const run = spawnSync(path.join(linuxBuild, 'pixshift'), [path.basename(input), '/fn'], {cwd: dir});
    const seconds = Number(process.hrtime.bigint() - started) / 1e9;
    if (run.status !== 0) throw new Error('native pixshift failed on ' + input);
    best = Math.min(best, seconds);
  }
  fs.rmSync(dir, {recursive: true, force: true});
  return best;
}

// ---------------------------------------------------------------- server
const TYPES = {'.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm'};
const server = http.createServer((request, response) => {
  const file = path.join(site, new URL(request.url, 'http://x').pathname);
  if (!file.startsWith(site) || !fs.existsSync(file)) { response.writeHead(404).end(); return; }
  response.writeHead(200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream'});
  fs.createReadStream(file).pipe(response);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const url = `http://127.0.0.1:${server.address().port}/index.html`;

const browser = await puppeteer.launch({executablePath: CHROMIUM, headless: true, args: ['--no-sandbox']});
const rows = [];
try {
  // Time to ready: a fresh page each time, the best of 5.
  let ready = Infinity;
  for (let i = 0; i < 5; i++) {
    const tab = await browser.newPage();
    await tab.goto(url);
    await tab.waitForFunction(() => document.body.dataset.ready, {polling: 5});
    ready = Math.min(ready, await tab.evaluate(() => performance.now()));
    await tab.close();
  }

  const tab = await browser.newPage();
  await tab.goto(url);
  await tab.waitForFunction(() => document.body.dataset.ready === 'yes');
  async function browserRun(input) {
    await tab.click('#clear');
    const field = await tab.$('#pick-files');
    const started = process.hrtime.bigint();
    await field.uploadFile(input);
    await tab.waitForFunction(() => {
      const e = document.querySelector('.file');
      return e && (e.dataset.state === 'done' || e.dataset.state === 'failed');
    }, {polling: 5, timeout: 0});
    const wall = Number(process.hrtime.bigint() - started) / 1e9;
    const e = await tab.$eval('.file', (el) => ({...el.dataset}));
    if (e.state !== 'done') throw new Error('the page failed on ' + input);
    return {wall, main: Number(e.milliseconds) / 1000, memory: Number(e.memory)};
  }
  for (const [label, input, runs] of [['576 × 720 MacPaint page', page, 7], ['16000 × 16000 run-length ART', big, 2]]) {
    say('converting the ' + label);
    let best = null;
    for (let i = 0; i < runs; i++) {
      const run = await browserRun(input);
      if (!best || run.wall < best.wall) best = run;
    }
    const native = nativeSeconds(input, runs);
    rows.push({label, size: fs.statSync(input).size, ...best, native});
  }

  const module = fs.readFileSync(path.join(site, 'pixshift-module.wasm'));
  const glue = fs.readFileSync(path.join(site, 'pixshift-module.js'));
  const single = fs.readFileSync(path.join(site, 'pixshift-single.js'));
  const kib = (n) => (n / 1024).toFixed(1) + ' KiB';
  const gz = (b) => kib(zlib.gzipSync(b, {level: 9}).length);
  console.log(`Chromium ${(await browser.version()).replace(/^HeadlessChrome\//, '')}, ` +
              `native build ${path.relative(process.cwd(), linuxBuild) || '.'}, ${new Date().toISOString().slice(0, 10)}\n`);
  console.log('| file | raw | gzip -9 |\n|---|---|---|');
  console.log(`| pixshift-module.wasm | ${kib(module.length)} | ${gz(module)} |`);
  console.log(`| pixshift-module.js | ${kib(glue.length)} | ${gz(glue)} |`);
  console.log(`| pixshift-single.js (file://) | ${kib(single.length)} | ${gz(single)} |\n`);
  console.log(`Page ready (served from 127.0.0.1, navigation to the workers' ready): ${ready.toFixed(0)} ms, best of 5\n`);
  console.log('| picture to PNG | input | page, choosing to done, s | main() in the worker, s | native, s | page ÷ native | module memory after |');
  console.log('|---|---|---|---|---|---|---|');
  for (const r of rows) {
    console.log(`| ${r.label} | ${kib(r.size)} | ${r.wall.toFixed(3)} | ${r.main.toFixed(3)} | ${r.native.toFixed(3)} | ` +
                `${(r.wall / r.native).toFixed(1)} | ${(r.memory / 1048576).toFixed(0)} MiB |`);
  }
} finally {
  await browser.close();
  server.close();
}

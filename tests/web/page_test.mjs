// The page in headless Chromium (Debian's chromium, driven by puppeteer-core)
// against a static server of build/web on 127.0.0.1 that this test starts and
// stops: a plan loaded from its URL shows the command's powers, the pilot's
// fit shows the command's estimates, a bad field shows the command's message
// beside it, the downloads are the command's bytes; no request leaves
// localhost, no console error occurs, and axe-core (npm, by the lock file)
// finds no violation of WCAG 2 A and AA. Writes screenshots into build/ and
// prints timings and the main thread's long tasks (not asserted: speed is a
// benchmark's business).
//
//   node tests/web/page_test.mjs [BUILD_WEB] [DERUVIVE_PLAN]
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import puppeteer from 'puppeteer-core';

const root = path.resolve(process.argv[2] || 'build/web');
const plan = path.resolve(process.argv[3] || 'build/ci/src/plan/deruvive-plan');
const shots = path.dirname(root);
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };

let passed = 0;
let failed = 0;
function check(what, ok, detail = '') {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${ok || !detail ? '' : `\n     ${detail}`}`);
}
const sameList = (a, b) => JSON.stringify(a) === JSON.stringify(b);

// deruvive-plan ARGS: its standard output, standard error and status.
function command(args) {
  try {
    return { out: execFileSync(plan, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }), status: 0 };
  } catch (e) {
    return { out: e.stdout, err: e.stderr, status: e.status };
  }
}
function timed(args, times = 5) {
  const started = performance.now();
  for (let i = 0; i < times; i++) command(args);
  return (performance.now() - started) / times;
}
// The rows of the command's text tables: negative and positive cases, then the powers.
const textRows = (text) =>
  text.split('\n').filter((l) => /^\s+\d+\s+\d+\s+\d+(\s+(\.\d{3}|1\.000|\*{5}))+\s*$/.test(l)).map((l) => l.trim().split(/\s+/));
// The words of a command line as the page shows it (single quotes only).
const wordsOf = (line) => [...line.matchAll(/'([^']*)'|(\S+)/g)].map((m) => m[1] ?? m[2]);

// A 10 x 10 pilot: 300 cases of latent binormal ratings, drawn from a fixed LCG.
function tenByTen() {
  let state = 12345;
  const uniform = () => ((state = (state * 1103515245 + 12345) % 2147483648) + 0.5) / 2147483648;
  const normal = () => Math.sqrt(-2 * Math.log(uniform())) * Math.cos(2 * Math.PI * uniform());
  const category = (z) => Math.min(10, Math.max(1, Math.floor(z * 2 + 5.5)));
  const lines = ['truth,x,y'];
  for (let i = 0; i < 300; i++) {
    const truth = i % 2;
    const shared = normal();
    const x = 0.6 * shared + 0.8 * normal() + truth * 1.2;
    const y = 0.6 * shared + 0.8 * normal() + truth * 0.9;
    lines.push(`${truth},${category(x)},${category(y)}`);
  }
  return `${lines.join('\n')}\n`;
}

const server = http.createServer((request, response) => {
  const file = path.join(root, decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname));
  try {
    const body = readFileSync(file.endsWith('/') ? path.join(file, 'index.html') : file);
    response.writeHead(200, { 'Content-Type': types[path.extname(file) || '.html'] || 'application/octet-stream' });
    response.end(body);
  } catch {
    response.writeHead(404).end();
  }
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-default-apps'],
});
const outside = [];
const consoleErrors = [];
let page = null;
// The steps of this test, each from the page's clock when it began.
const stepsTaken = [];
try {
  await steps();
} catch (e) {
  const state = await page?.evaluate(() => `${document.body.dataset.state}: ${document.getElementById('status').textContent} ` +
    [...document.querySelectorAll('.error')].map((p) => p.textContent).join(' ')).catch(() => '');
  check('the page\'s steps', false, `${e.message} (the page: ${state})`);
} finally {
  await browser.close();
  server.close();
}
async function step(name) {
  stepsTaken.push({ name, start: await page.evaluate(() => performance.now()) });
}
async function steps() {
  page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 1000 });
  // Every request is seen (not intercepted: intercepting a module worker's
  // requests stalls them now and then); the browser resolves no name but
  // 127.0.0.1, so one that tried to leave would fail as well as be counted.
  page.on('request', (r) => {
    const url = new URL(r.url());
    if (!['blob:', 'data:'].includes(url.protocol) && url.origin !== origin) outside.push(r.url());
  });
  page.on('console', (m) => { if (m.type() === 'error') consoleErrors.push(m.text()); });
  page.on('pageerror', (e) => consoleErrors.push(String(e)));
  // Every wait below polls at an interval rather than at each animation
  // frame (puppeteer's default), which twice in some twenty runs on a loaded
  // machine waited 30 s for a message the page already showed.
  // The page's main thread: its long tasks (the workers' computing is not
  // one), each counted in the step of this test it fell in.
  await page.evaluateOnNewDocument(() => {
    window.longTasks = [];
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) window.longTasks.push({ start: e.startTime, duration: e.duration });
    }).observe({ type: 'longtask', buffered: true });
  });

  // A plan from its URL: the page's tables are the command's text tables.
  const flags = ['auc-x', '0.85', 'b-x', '1', 'auc-y', '0.80', 'b-y', '1.2', 'r', '0.4,0.5', 'prevalence', '0.3',
    'categories-x', '5', 'categories-y', '4', 'sizes', '25,50,100,200', 'alpha', '0.05,0.1', 'method', 'both'];
  const query = new URLSearchParams([['cmd', 'power']]);
  const args = ['power'];
  for (let i = 0; i < flags.length; i += 2) {
    query.append(flags[i], flags[i + 1]);
    args.push(`--${flags[i]}`, flags[i + 1]);
  }
  const loaded = performance.now();
  await page.goto(`${origin}/?${query}`);
  await page.waitForFunction(() => document.body.dataset.state === 'done' && document.querySelector('#tables table.power'),
    { timeout: 60000, polling: 100 });
  const loadToResult = performance.now() - loaded;
  const pageRows = await page.$$eval('#tables table.power tbody tr', (rows) =>
    rows.map((r) => [...r.cells].map((c) => c.textContent)));
  const expected = textRows(command(args).out);
  check('the power tables of a URL are the command\'s text tables', expected.length > 0 && sameList(pageRows, expected),
    `page ${JSON.stringify(pageRows.slice(0, 2))} command ${JSON.stringify(expected.slice(0, 2))}`);
  const shown = wordsOf(await page.$eval('#command', (c) => c.textContent));
  check('the command line shown gives the same tables', shown[0] === 'deruvive-plan' &&
    sameList(textRows(command(shown.slice(1)).out), pageRows), shown.join(' '));
  await page.waitForSelector('#chart img');
  check('the chart is drawn', true);
  const png = await page.evaluate(async () =>
    [...new Uint8Array(await (await window.deruvivePage.chartPng()).arrayBuffer()).slice(0, 8)]);
  check('the chart downloads as PNG (the SVG drawn on a canvas)', sameList(png, [137, 80, 78, 71, 13, 10, 26, 10]),
    JSON.stringify(png));
  await step('the screenshot (the test resizes the page)');
  await page.screenshot({ path: path.join(shots, 'page.png'), fullPage: true });

  // The downloads are the command's bytes (the approximate method's exactly).
  await step('the downloads');
  const approxArgs = args.map((a) => (a === 'both' ? 'approx' : a));
  const approxFlags = Object.fromEntries([...query].filter(([k]) => k !== 'cmd').map(([k, v]) => [k, k === 'method' ? 'approx' : v]));
  for (const format of ['csv', 'json']) {
    const output = await page.evaluate((f, fmt) => window.deruvivePage.call('power', { ...f, format: fmt }).then((r) => r.output), approxFlags, format);
    check(`the ${format} download is the command's bytes`, output === command([...approxArgs, '--format', format]).out);
  }

  // A bad field: the command's message beside it, nothing computed.
  await step('a bad field');
  await page.$eval('#f-alpha', (input) => { input.value = '0.x'; input.dispatchEvent(new Event('input', { bubbles: true })); });
  await page.waitForFunction(() => document.querySelector('#error-alpha')?.textContent, { polling: 100 });
  const beside = await page.$eval('#error-alpha', (p) => p.textContent);
  const refused = command(args.map((a, i) => (args[i - 1] === '--alpha' ? '0.x' : a)));
  check('a bad alpha shows the command\'s message beside its field',
    refused.status === 2 && `deruvive-plan: --alpha: ${beside}\n` === refused.err, `${beside} | ${refused.err}`);

  // The pilot's fit, uploaded: the command's estimates; then plan with it.
  await step('the pilot\'s fit');
  await page.click('input[name=cmd][value=fit]');
  const upload = await page.$('#ratings');
  await upload.uploadFile(path.resolve('examples/pilot.csv'));
  await page.waitForFunction(() => document.body.dataset.state === 'done' && document.querySelector('#tables table.fit'), { polling: 100 });
  const estimates = await page.$$eval('#tables table.fit tbody tr', (rows) =>
    rows.map((r) => [r.cells[0].textContent, r.cells[1].textContent]));
  const fitted = JSON.parse(command(['fit', 'examples/pilot.csv', '--format', 'json']).out).estimates
    .map((e) => [e.name, Number(e.estimate.toPrecision(6)).toString()]);
  check('the fit of examples/pilot.csv shows the command\'s estimates', sameList(estimates, fitted),
    `${JSON.stringify(estimates.slice(0, 2))} ${JSON.stringify(fitted.slice(0, 2))}`);
  await page.click('#plan-with-fit');
  await page.waitForFunction(() => new URLSearchParams(location.search).get('cmd') === 'power' &&
    document.body.dataset.state === 'done' && document.querySelector('#tables table.power'), { polling: 100 });
  const fromFit = await page.$$eval('#tables table.power tbody tr', (rows) => rows.map((r) => [...r.cells].map((c) => c.textContent)));
  execFileSync(plan, ['fit', 'examples/pilot.csv', '--save', path.join(shots, 'pilot-study.dat'), '--force'], { stdio: 'ignore' });
  const planned = textRows(command(['power', path.join(shots, 'pilot-study.dat')]).out);
  check('"plan with this model" plans the saved model', sameList(fromFit, planned));

  // Size for a target power: the sizes the command finds.
  await step('size for a target power');
  await page.click('input[name=cmd][value=size]');
  await page.$eval('#f-power', (input) => { input.value = '0.8,0.9'; input.dispatchEvent(new Event('input', { bubbles: true })); });
  await page.waitForFunction(() => document.body.dataset.state === 'done' &&
    new URLSearchParams(location.search).get('power') === '0.8,0.9', { polling: 100 });
  const found = await page.$$eval('#tables table.size tbody tr', (rows) => rows.map((r) => r.cells[3].textContent));
  const sizeWords = wordsOf(await page.$eval('#command', (c) => c.textContent));
  const searched = JSON.parse(command([...sizeWords.slice(1), '--format', 'json']).out).results
    .map((r) => (r.outcome === 'found' ? String(r.negativeCases) : r.outcome));
  check('the sizes found are the command\'s', found.length > 0 && sameList(found, searched), `${found} | ${searched}`);

  // The detectable difference at those sizes: the command's rows.
  await step('the detectable difference');
  await page.click('input[name=cmd][value=detectable]');
  await page.waitForFunction(() => document.body.dataset.state === 'done' &&
    new URLSearchParams(location.search).get('cmd') === 'detectable', { polling: 100 });
  const detected = await page.$$eval('#tables table.detectable tbody tr', (rows) => rows.map((r) => r.cells[7].textContent));
  const detectWords = wordsOf(await page.$eval('#command', (c) => c.textContent));
  const solved = JSON.parse(command([...detectWords.slice(1), '--format', 'json']).out).results
    .map((r) => (typeof r.detectableAucY === 'number' ? Number(r.detectableAucY.toPrecision(6)).toString() : ''));
  check('the detectable areas are the command\'s', detected.length > 0 && sameList(detected, solved), `${detected} | ${solved}`);

  // The simulation check, with its progress.
  await step('the simulation check');
  await page.click('input[name=cmd][value=simulate]');
  await page.$eval('#f-replicates', (input) => { input.value = '100'; });
  await page.$eval('#f-sizes', (input) => { input.value = '50,100'; });
  await page.click('#run');
  await page.waitForSelector('#tables table.simulation', { timeout: 60000 });
  check('the simulation check shows its tables', true);

  // At a phone's width nothing but the tables scrolls sideways.
  await step('a phone\'s width (the test resizes the page)');
  await page.setViewport({ width: 390, height: 844 });
  const wide = await page.evaluate(() => document.documentElement.scrollWidth);
  check('the page fits a phone\'s width', wide <= 390, `scroll width ${wide}`);
  await page.screenshot({ path: path.join(shots, 'page-phone.png'), fullPage: true });

  // Timings in the module (the worker's call), and of the native command.
  await step('the timings');
  const hundred = ['auc-x', '0.85', 'auc-y', '0.80', 'r', '0.4,0.4', 'prevalence', '0.3', 'categories-x', '5',
    'categories-y', '5', 'sizes', '5:500:5'];
  const hundredFlags = Object.fromEntries(hundred.flatMap((v, i) => (i % 2 ? [] : [[v, hundred[i + 1]]])));
  const hundredArgs = ['power', ...hundred.map((v, i) => (i % 2 ? v : `--${v}`))];
  const inPage = async (cmd, f, files = {}) => {
    const runs = [];
    for (let i = 0; i < 5; i++) {
      runs.push(await page.evaluate((c, g, h) => window.deruvivePage.call(c, g, null, h).then((r) => r.milliseconds), cmd, f, files));
    }
    return Math.min(...runs);
  };
  const pilot = tenByTen();
  const tenFile = path.join(shots, 'pilot-10x10.csv');
  (await import('node:fs')).writeFileSync(tenFile, pilot);
  const firstResult = await page.evaluate(() => window.deruvivePage.timings.firstResultMs);
  const rows = [
    ['100-size power plan, all tests, approx', await inPage('power', { ...hundredFlags, method: 'approx', format: 'csv' }), timed([...hundredArgs, '--format', 'csv'])],
    ['100-size power plan, all tests, exact', await inPage('power', { ...hundredFlags, method: 'exact', format: 'csv' }), timed([...hundredArgs, '--method', 'exact', '--format', 'csv'])],
    ['10x10 fit (300 cases)', await inPage('fit', { file: '/ten.csv', format: 'csv' }, { '/ten.csv': pilot }), timed(['fit', tenFile, '--format', 'csv'])],
  ];
  console.log(`timing: page load to first result ${firstResult.toFixed(0)} ms in the page (${loadToResult.toFixed(0)} ms to the tables and the chart, seen by the test)`);
  const tasks = await page.evaluate(() => window.longTasks);
  const longest = new Map();
  for (const task of tasks) {
    const during = stepsTaken.findLast((s) => s.start <= task.start)?.name ?? 'the page\'s load and first result';
    longest.set(during, Math.max(longest.get(during) ?? 0, task.duration));
  }
  const over = [...longest].map(([during, ms]) => `${ms.toFixed(0)} ms in ${during}`).join('; ');
  console.log(`timing: the page's main thread: ${tasks.length} tasks over 50 ms${tasks.length ? `, the longest ${over}` : ''}`);
  for (const [what, wasm, native] of rows) {
    console.log(`timing: ${what}: ${wasm.toFixed(2)} ms in the page's worker, ${native.toFixed(2)} ms the native command as a process (start-up included)`);
  }

  // Accessibility (axe-core's WCAG 2 A and AA rules), last, as its checking
  // is long work on the page's thread: the form with a plan's tables and
  // chart at a desktop's width, then a bad field's message at a phone's.
  const axeSource = readFileSync(path.resolve('node_modules/axe-core/axe.min.js'), 'utf8');
  const violations = async () => {
    await page.evaluate(axeSource); // DevTools' evaluation, which the page's CSP does not govern
    return page.evaluate(async () => (await window.axe.run(document, { runOnly: ['wcag2a', 'wcag2aa'] }))
      .violations.map((v) => `${v.id} (${v.nodes.length}): ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', ')}`));
  };
  await page.setViewport({ width: 1280, height: 1000 });
  await page.goto(`${origin}/?${query}`);
  await page.waitForFunction(() => document.body.dataset.state === 'done' && document.querySelector('#chart img'), { polling: 100 });
  const atDesktop = await violations();
  check('no accessibility violation in a plan\'s page (axe-core, WCAG 2 AA)', atDesktop.length === 0, atDesktop.join(' | '));
  await page.setViewport({ width: 390, height: 844 });
  await page.$eval('#f-alpha', (input) => { input.value = '0.x'; input.dispatchEvent(new Event('input', { bubbles: true })); });
  await page.waitForFunction(() => document.querySelector('#error-alpha')?.textContent, { polling: 100 });
  const atPhone = await violations();
  check('no accessibility violation with a message beside a field, at a phone\'s width', atPhone.length === 0, atPhone.join(' | '));
}
check('no request left 127.0.0.1', outside.length === 0, outside.join(' '));
check('no console error', consoleErrors.length === 0, consoleErrors.join(' | '));
console.log(`screenshots: ${path.join(shots, 'page.png')} ${path.join(shots, 'page-phone.png')}`);
console.log(`${passed} passed, ${failed} failed`);
process.exitCode = failed ? 1 : 0;

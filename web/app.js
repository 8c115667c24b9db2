// The page: its form is the command's flags (each field named by its flag),
// its state the URL query (?cmd=power&auc-x=0.85&...), and every result,
// message and download comes from the planning command run by the module
// in the Web Worker (worker.js). The page itself computes nothing.

const form = document.getElementById('plan');
const $ = (id) => document.getElementById(id);
const worker = new Worker('worker.js', { type: 'module' });
const timings = { firstResultMs: null };
const ratingsPath = '/ratings.csv';
const savedPath = '/fitted.dat';
const defaults = {
  cmd: 'power', 'auc-x': '0.85', 'b-x': '1', 'auc-y': '0.80', 'b-y': '1', r: '0.4,0.4',
  prevalence: '0.3', 'categories-x': '5', 'categories-y': '5',
};
let ratings = null; // {name, text} of the uploaded CSV
let lastReply = null;
let lastRequest = null;

// --- the worker: one request at a time, answered by id ---------------------
let nextId = 1;
const pending = new Map();
worker.onmessage = (event) => {
  const reply = event.data;
  const entry = pending.get(reply.id);
  if (!entry) return;
  if (reply.progress) {
    entry.onProgress?.(reply.progress[0], reply.progress[1]);
    return;
  }
  pending.delete(reply.id);
  if (reply.failed) {
    console.error(`the planner stopped: ${reply.failed}`);
    entry.resolve({ status: 1, output: '', milliseconds: 0, powerTexts: [],
      diagnostics: { error: { flag: '', message: `the planner stopped: ${reply.failed}` }, warnings: [], notes: [] } });
    return;
  }
  entry.resolve(reply);
};
worker.onerror = (event) => console.error(`the planner's worker failed: ${event.message}`);
function call(command, flags, onProgress, extraFiles = {}) {
  const id = nextId++;
  const files = { ...extraFiles };
  if (command === 'fit' && ratings && !(ratingsPath in files)) files[ratingsPath] = ratings.text;
  return new Promise((resolve) => {
    pending.set(id, { resolve, onProgress });
    worker.postMessage({ id, command, flags, files });
  });
}

// --- the form and its flags --------------------------------------------------
const command = () => form.elements.cmd.value;
const choices = () => [...form.querySelectorAll('select[data-choice]')];
const fields = () => [...form.querySelectorAll('.field[data-flag]')];

// Shown for this command: only-CMD classes name where a part shows, not-CMD where it does not.
function shownFor(element, cmd) {
  const only = [...element.classList].filter((c) => c.startsWith('only-'));
  if (only.length && !only.includes(`only-${cmd}`)) return false;
  return !element.classList.contains(`not-${cmd}`);
}
function showForm() {
  const cmd = command();
  for (const el of form.querySelectorAll('fieldset, .row, .choice, .field')) {
    let shown = shownFor(el, cmd);
    if (el.classList.contains('study') && cmd === 'fit') shown = false;
    const group = el.dataset.group;
    if (group) {
      const [choice, option] = group.split(':');
      if ($(choice).value !== option) shown = false;
    }
    el.hidden = !shown;
  }
}
const isShown = (el) => !el.hidden && !el.closest('[hidden]');

function readFlags() {
  const flags = {};
  for (const field of fields()) {
    if (!isShown(field)) continue;
    const input = field.querySelector('input:not([type=file]), select');
    if (!input || !input.name) continue;
    if (input.type === 'checkbox') {
      if (input.checked) flags[input.name] = true;
    } else if (input.value.trim() !== '') {
      flags[input.name] = input.value.trim();
    }
  }
  return flags;
}

function writeFlags(cmd, flags) {
  form.elements.cmd.value = cmd;
  for (const select of choices()) {
    const options = select.dataset.choice.split('|').map((o) => o.split(' '));
    const given = options.findIndex((names) => names.some((n) => n in flags));
    if (given >= 0) select.value = String(given);
  }
  for (const field of fields()) {
    const input = field.querySelector('input:not([type=file]), select');
    if (!input || !input.name) continue;
    const value = flags[input.name];
    if (input.type === 'checkbox') input.checked = value === true || value === '';
    else input.value = value === undefined ? '' : value;
  }
  showForm();
}

// --- the URL and the command line ------------------------------------------
function fromUrl() {
  const query = new URLSearchParams(location.search);
  if (![...query.keys()].length) {
    const { cmd, ...flags } = defaults;
    return { cmd, flags };
  }
  const cmd = ['power', 'size', 'detectable', 'fit', 'simulate'].includes(query.get('cmd')) ? query.get('cmd') : 'power';
  const flags = {};
  for (const [name, value] of query) {
    if (name !== 'cmd') flags[name] = value === '' ? true : value;
  }
  return { cmd, flags };
}
function toUrl(cmd, flags) {
  const query = new URLSearchParams({ cmd });
  for (const [name, value] of Object.entries(flags)) query.append(name, value === true ? '' : value);
  history.replaceState(null, '', `?${query}`);
}
const shellWord = (w) => (/^[\w@%+=:,./-]+$/.test(w) ? w : `'${w.replace(/'/g, `'\\''`)}'`);
function commandLine(cmd, flags) {
  const words = ['deruvive-plan', cmd];
  if (cmd === 'fit') words.push(ratings ? ratings.name : 'PILOT.CSV');
  for (const [name, value] of Object.entries(flags)) {
    words.push(`--${name}`);
    if (value !== true) words.push(value);
  }
  return words.map(shellWord).join(' ');
}

// --- messages beside their fields --------------------------------------------
function clearErrors() {
  for (const p of form.querySelectorAll('.error')) p.textContent = '';
  for (const input of form.querySelectorAll('[aria-invalid]')) input.removeAttribute('aria-invalid');
}
function showError(error) {
  const flag = error.flag.replace(/^--/, '');
  const field = form.querySelector(`.field[data-flag="${flag}"]`);
  if (field && isShown(field)) {
    let p = field.querySelector('.error');
    if (!p) {
      p = document.createElement('p');
      p.className = 'error';
      p.id = `error-${flag}`;
      p.setAttribute('role', 'alert');
      field.append(p);
    }
    p.textContent = error.message;
    const input = field.querySelector('input, select');
    input.setAttribute('aria-invalid', 'true');
    input.setAttribute('aria-describedby', p.id);
  } else {
    $('error-general').textContent = error.flag ? `${error.flag}: ${error.message}` : error.message;
  }
}
function listInto(list, items) {
  list.replaceChildren(...items.map((text) => Object.assign(document.createElement('li'), { textContent: text })));
}

// --- results -----------------------------------------------------------------
const testTitle = (row) =>
  row.test === 'tpf' ? `TPF test at FPF ${row.fpf}` : `${row.test[0].toUpperCase()}${row.test.slice(1)} test`;
const blockKey = (row) => `${row.test}|${row.fpf}|${row.alternative}`;

function groupBy(rows, key) {
  const groups = new Map();
  rows.forEach((row, i) => {
    const k = key(row);
    if (!groups.has(k)) groups.set(k, []);
    groups.get(k).push([row, i]);
  });
  return groups;
}
function table(caption, head, body, cls) {
  const t = document.createElement('table');
  if (cls) t.className = cls;
  t.createCaption().textContent = caption;
  const tr = t.createTHead().insertRow();
  for (const h of head) {
    const th = document.createElement('th');
    th.scope = 'col';
    th.textContent = h;
    tr.append(th);
  }
  const tbody = t.createTBody();
  for (const cells of body) {
    const row = tbody.insertRow();
    for (const c of cells) row.insertCell().textContent = c;
  }
  const wrap = document.createElement('div');
  wrap.className = 'table-wrap';
  wrap.append(t);
  return wrap;
}

// Power: a table per test, as the command's text lays it out: a row per size,
// a column per alpha level and method.
function powerTables(results, texts) {
  const out = [];
  for (const rows of groupBy(results, blockKey).values()) {
    const first = rows[0][0];
    const alphas = [...new Set(rows.map(([r]) => r.alpha))];
    const methods = [...new Set(rows.map(([r]) => r.method))];
    const columns = alphas.flatMap((a) => methods.map((m) => `${a}|${m}`));
    const sizes = [...new Set(rows.map(([r]) => r.negativeCases))];
    const body = sizes.map((n) => {
      const at = rows.filter(([r]) => r.negativeCases === n);
      return [String(n), String(at[0][0].positiveCases), String(n + at[0][0].positiveCases),
        ...columns.map((c) => {
          const hit = at.find(([r]) => `${r.alpha}|${r.method}` === c);
          return hit ? texts[hit[1]].power || '*****' : '';
        })];
    });
    const head = ['negative cases', 'positive cases', 'total', ...columns.map((c) => c.replace('|', ' '))];
    out.push(table(`Power of the ${testTitle(first)} (${first.alternative}), at alpha and method`, head, body, 'power'));
  }
  return out;
}
function sizeTables(results, texts) {
  const out = [];
  for (const rows of groupBy(results, blockKey).values()) {
    const first = rows[0][0];
    const body = rows.map(([r, i]) => [String(r.targetPower), String(r.alpha), r.method,
      r.outcome === 'found' ? String(r.negativeCases) : r.outcome,
      r.outcome === 'found' ? String(r.positiveCases) : '',
      r.outcome === 'found' ? String(r.negativeCases + r.positiveCases) : '',
      r.outcome === 'found' ? texts[i].power : '']);
    out.push(table(`Size for the ${testTitle(first)} (${first.alternative})`,
      ['target power', 'alpha', 'method', 'negative cases', 'positive cases', 'total', 'power'], body, 'size'));
  }
  return out;
}
// Detectable: a row per size, alpha, target and method, the value of Y that
// the size detects and its difference from X.
function detectableTables(results, texts) {
  const out = [];
  const found = (keys) => keys.filter((k) => results.some((r) => r[k] !== undefined));
  const values = found(['detectableAucY', 'detectableAY', 'detectableTpfY']);
  const differences = found(['aucDifference', 'aDifference', 'tpfDifference']);
  for (const rows of groupBy(results, blockKey).values()) {
    const first = rows[0][0];
    const body = rows.map(([r, i]) => [String(r.targetPower), String(r.alpha), r.method, String(r.negativeCases),
      String(r.positiveCases), String(r.totalCases), r.outcome === 'found' ? '' : r.outcome,
      ...values.map((k) => digits(r[k])), ...differences.map((k) => digits(r[k])), texts[i].power]);
    out.push(table(`Detectable difference for the ${testTitle(first)} (${first.alternative})`,
      ['target power', 'alpha', 'method', 'negative cases', 'positive cases', 'total', 'outcome', ...values, ...differences, 'power'],
      body, 'detectable'));
  }
  return out;
}
const digits = (v) => (typeof v === 'number' ? Number(v.toPrecision(6)).toString() : '');
function fitTables(results) {
  const estimates = results.estimates.map((e) => [e.name, digits(e.estimate), digits(e.standardError),
    e.ci95 ? `${digits(e.ci95[0])} to ${digits(e.ci95[1])}` : '']);
  const tests = results.tests.map((t) => [t.test === 'tpf' ? `tpf at FPF ${t.fpf}` : t.test, t.alternative,
    `${t.statistic} ${digits(t.value)}`, digits(t.pValue)]);
  return [
    table(`Maximum-likelihood fit (${results.fit.outcome}, ${results.fit.iterations} iterations)`,
      ['parameter', 'estimate', 'S.E.', '95% C.I.'], estimates, 'fit'),
    table('Tests of the pilot: do the curves differ?', ['test', 'alternative', 'statistic', 'p value'], tests, 'fit-tests'),
  ];
}
function simulationTables(results, texts) {
  const out = [];
  for (const rows of groupBy(results, (r) => `${blockKey(r)}|${r.alpha}`).values()) {
    const first = rows[0][0];
    const body = rows.map(([r, i]) => [String(r.negativeCases), String(r.positiveCases), texts[i].approx,
      texts[i].exact, digits(r.simulatedPower), `${digits(r.simulatedCi95[0])} to ${digits(r.simulatedCi95[1])}`,
      String(r.studies)]);
    out.push(table(`Simulated power of the ${testTitle(first)} (${first.alternative}) at alpha ${first.alpha}`,
      ['negative cases', 'positive cases', 'predicted approx', 'predicted exact', 'simulated', '95% C.I.', 'studies'],
      body, 'simulation'));
  }
  return out;
}

const howToRead = {
  power: 'Each table gives, for each number of actually negative cases (and the actually positive cases the ratio gives), the probability that the test rejects equal curves at each alpha level when the curves differ as the model says. Plan a size whose power is at least the power you need, usually 0.8 or 0.9.',
  size: 'Each row is the smallest study whose power reaches the target: the size one case smaller does not. "not found" means no size up to a million cases reaches it.',
  detectable: 'Each row is the smallest difference of condition Y from X (Y\'s area, its A, or its TPF, with its B held) that a study of that size detects with the target power; "none" means no value on the side of the alternative reaches it.',
  fit: 'The fitted binormal curves (A, B), their correlations, the areas under the curves and the pilot\'s own tests. The intervals are wide for a small pilot; "Plan with this model" takes the fitted values as the model of a power plan.',
  simulate: 'Simulated studies drawn from the model, fitted and tested as a real study would be: where the simulated power (with its 95% interval) agrees with the predicted, the large-sample prediction can be trusted at that size.',
};

function chartSpec(cmd, results) {
  if (cmd === 'power') {
    const values = results.filter((r) => r.power !== null).map((r) => ({
      test: r.test === 'tpf' ? `tpf at FPF ${r.fpf}` : r.test, size: r.negativeCases, power: r.power,
      alpha: String(r.alpha), method: r.method,
    }));
    return {
      data: { values }, width: 260, height: 200,
      mark: { type: 'line', point: true },
      encoding: {
        x: { field: 'size', type: 'quantitative', title: 'actually negative cases', axis: { labelOverlap: true, tickCount: 5 } },
        y: { field: 'power', type: 'quantitative', title: 'power', scale: { domain: [0, 1] } },
        color: { field: 'alpha', type: 'nominal', title: 'alpha' },
        strokeDash: { field: 'method', type: 'nominal', title: 'method' },
        facet: { field: 'test', type: 'nominal', columns: 2, title: null, sort: [...new Set(values.map((v) => v.test))] },
      },
    };
  }
  if (cmd === 'simulate') {
    const values = results.map((r) => ({
      test: `${r.test === 'tpf' ? `tpf at FPF ${r.fpf}` : r.test}, alpha ${r.alpha}`, size: r.negativeCases,
      predicted: r.predicted.exact, simulated: r.simulatedPower, low: r.simulatedCi95[0], high: r.simulatedCi95[1],
    }));
    return {
      data: { values }, width: 260, height: 200,
      facet: { field: 'test', type: 'nominal', columns: 2, title: null, sort: [...new Set(values.map((v) => v.test))] },
      spec: {
        layer: [
          { mark: 'line', encoding: { x: { field: 'size', type: 'quantitative', title: 'actually negative cases' }, y: { field: 'predicted', type: 'quantitative', title: 'power', scale: { domain: [0, 1] } } } },
          { mark: 'rule', encoding: { x: { field: 'size', type: 'quantitative' }, y: { field: 'low', type: 'quantitative' }, y2: { field: 'high' } } },
          { mark: { type: 'point', filled: true }, encoding: { x: { field: 'size', type: 'quantitative' }, y: { field: 'simulated', type: 'quantitative' } } },
        ],
      },
    };
  }
  return null;
}
// The charts are drawn by a worker of their own (chart-worker.js), which
// holds the chart library: compiling it and laying a chart out would block
// this thread for a few hundred milliseconds. It starts with the first
// chart, so that the first result waits for none of it. The chart comes back
// as SVG text, shown as an image and downloaded as SVG or PNG.
let chartWorker = null;
let chartCount = 0;
const chartsPending = new Map();
function chartSvg(spec) {
  if (!chartWorker) {
    chartWorker = new Worker('chart-worker.js');
    chartWorker.onmessage = (event) => {
      const { id, svg, failed } = event.data;
      const entry = chartsPending.get(id);
      chartsPending.delete(id);
      if (failed) entry?.reject(new Error(`the chart could not be drawn: ${failed}`));
      else entry?.resolve(svg);
    };
    chartWorker.onerror = (event) => console.error(`the chart's worker failed: ${event.message}`);
  }
  const id = ++chartCount;
  return new Promise((resolve, reject) => {
    chartsPending.set(id, { resolve, reject });
    chartWorker.postMessage({ id, spec });
  });
}
const chartAlt = {
  power: 'Power against the number of actually negative cases: a panel per test, a colour per alpha level, a dash per method. The tables above give the same values.',
  simulate: 'Predicted power (line) and simulated power with its 95% interval (points and bars) against the number of actually negative cases, a panel per test and alpha level. The tables above give the same values.',
};
let chartShown = { svg: null, url: null };
let chartDrawing = 0;
async function drawChart(cmd, spec) {
  const chart = $('chart');
  const drawing = ++chartDrawing;
  if (chartShown.url) URL.revokeObjectURL(chartShown.url);
  chartShown = { svg: null, url: null };
  chart.replaceChildren();
  chart.hidden = !spec;
  if (!spec) return;
  const svg = await chartSvg(spec);
  if (drawing !== chartDrawing) return; // a later result's chart replaces it
  const url = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
  const image = Object.assign(new Image(), { src: url, alt: chartAlt[cmd] });
  await image.decode();
  if (drawing !== chartDrawing) {
    URL.revokeObjectURL(url);
    return;
  }
  chartShown = { svg, url };
  chart.replaceChildren(image);
}
// The chart as PNG, twice its size on screen: the SVG drawn on a canvas.
async function chartPng() {
  const image = $('chart').querySelector('img');
  if (!image) return null;
  const canvas = Object.assign(document.createElement('canvas'),
    { width: image.naturalWidth * 2, height: image.naturalHeight * 2 });
  const context = canvas.getContext('2d');
  context.fillStyle = '#fff';
  context.fillRect(0, 0, canvas.width, canvas.height);
  context.drawImage(image, 0, 0, canvas.width, canvas.height);
  return new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
}

// The tables go in a batch of about this many cells a task, each batch laid
// out in its own task, so that a plan of many rows never holds up the page
// for long in one go.
const cellsPerTask = 1000;
let tablesShowing = 0;
async function showTables(tables, onFirst) {
  const showing = ++tablesShowing;
  const box = $('tables');
  box.replaceChildren();
  let cells = 0;
  let first = true;
  const batchShown = () => {
    void box.offsetHeight; // the batch's layout, in this task
    if (first) onFirst?.();
    first = false;
  };
  for (const t of tables) {
    const size = t.querySelectorAll('td').length;
    if (cells > 0 && cells + size > cellsPerTask) {
      batchShown();
      await new Promise((resolve) => setTimeout(resolve, 0));
      if (showing !== tablesShowing) return; // a later result replaces these
      cells = 0;
    }
    box.append(t);
    cells += size;
  }
  batchShown();
}

async function showResults(cmd, reply, onFirst) {
  const results = JSON.parse(reply.output);
  $('results').hidden = false;
  $('how-to-read').replaceChildren(Object.assign(document.createElement('p'), { textContent: howToRead[cmd] }),
    Object.assign(document.createElement('a'), { href: 'methods.html', textContent: 'How this is computed' }));
  const rows = results.results;
  const spec = chartSpec(cmd, rows || []);
  const chartDrawn = drawChart(cmd, spec);
  const tables = cmd === 'power' ? powerTables(rows, reply.powerTexts)
    : cmd === 'size' ? sizeTables(rows, reply.powerTexts)
      : cmd === 'detectable' ? detectableTables(rows, reply.powerTexts)
      : cmd === 'fit' ? fitTables(results) : simulationTables(rows, reply.powerTexts);
  $('download-study').hidden = !(cmd === 'fit' && reply.saved);
  $('plan-with-fit').hidden = !(cmd === 'fit' && reply.saved);
  $('chart-downloads').hidden = !spec;
  await showTables(tables, onFirst);
  await chartDrawn;
}

// --- running -----------------------------------------------------------------
async function run() {
  const cmd = command();
  const flags = readFlags();
  toUrl(cmd, flags);
  document.body.dataset.state = 'computing';
  $('command').textContent = commandLine(cmd, flags);
  clearErrors();
  if (cmd === 'fit' && !ratings) {
    showError({ flag: 'file', message: 'choose a CSV file of the pilot\'s ratings' });
    document.body.dataset.state = 'done';
    return null;
  }
  const request = { ...flags, format: 'json' };
  if (cmd === 'fit') Object.assign(request, { file: ratingsPath, save: savedPath });
  $('status').textContent = 'computing…';
  const progress = $('progress');
  progress.hidden = cmd !== 'simulate';
  progress.value = 0;
  const reply = await call(cmd, request, (done, total) => { progress.value = total > 0 ? done / total : 0; });
  progress.hidden = true;
  lastReply = reply;
  lastRequest = { cmd, flags };
  try {
    return await show(cmd, reply);
  } finally {
    document.body.dataset.state = 'done';
  }
}

async function show(cmd, reply) {
  listInto($('warnings'), reply.diagnostics.warnings.map((w) => `Warning: ${w}`));
  listInto($('notes'), reply.diagnostics.notes);
  if (reply.status !== 0) {
    showError(reply.diagnostics.error || { flag: '', message: `no result (status ${reply.status})` });
    $('status').textContent = reply.status === 1 ? 'The model gives no result.' : 'Please correct the input.';
    $('results').hidden = reply.diagnostics.warnings.length === 0;
    $('tables').replaceChildren();
    $('chart-downloads').hidden = true;
    drawChart(cmd, null);
    return reply;
  }
  // performance.now() counts from the start of the navigation.
  await showResults(cmd, reply, () => { timings.firstResultMs ??= performance.now(); });
  $('status').textContent = `Done in ${reply.milliseconds.toFixed(1)} ms.`;
  return reply;
}

function download(name, type, text) {
  const url = URL.createObjectURL(new Blob([text], { type }));
  const a = Object.assign(document.createElement('a'), { href: url, download: name });
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}
async function downloadResults(format) {
  if (!lastRequest) return;
  const { cmd, flags } = lastRequest;
  const request = { ...flags, format };
  if (cmd === 'fit') request.file = ratingsPath;
  const reply = await call(cmd, request);
  if (reply.status === 0) download(`deruvive-${cmd}.${format}`, format === 'csv' ? 'text/csv' : 'application/json', reply.output);
}

// The eight lines of a saved input data file as the flags of the same model.
function flagsOfStudyFile(text) {
  const lines = text.split(/\r?\n/).map((l) => l.trim().split(/\s+/).map((w) => w.replace(/^(-?)\./, '$10.')));
  return {
    x: lines[0].join(','), y: lines[1].join(','), r: lines[2].join(','), ratio: lines[3][0],
    'fpf-x': lines[5].join(','), 'fpf-y': lines[7].join(','),
  };
}

let debounce = 0;
form.addEventListener('input', (event) => {
  if (event.target.type === 'file') return;
  showForm();
  clearTimeout(debounce);
  if (command() !== 'simulate') debounce = setTimeout(run, 300);
});
form.addEventListener('change', (event) => {
  showForm();
  if (event.target.type !== 'file' && event.target.name === 'cmd' && command() !== 'simulate') run();
});
form.addEventListener('submit', (event) => {
  event.preventDefault();
  run();
});
$('ratings').addEventListener('change', async () => {
  const file = $('ratings').files[0];
  ratings = file ? { name: file.name, text: await file.text() } : null;
  if (ratings) run();
});
$('download-csv').addEventListener('click', () => downloadResults('csv'));
$('download-json').addEventListener('click', () => downloadResults('json'));
$('download-study').addEventListener('click', () => {
  if (lastReply?.saved) download('STUDY.DAT', 'text/plain', lastReply.saved);
});
$('plan-with-fit').addEventListener('click', () => {
  if (!lastReply?.saved) return;
  writeFlags('power', flagsOfStudyFile(lastReply.saved));
  run();
});
$('download-svg').addEventListener('click', () => {
  if (chartShown.svg) download(`deruvive-${lastRequest.cmd}.svg`, 'image/svg+xml', chartShown.svg);
});
$('download-png').addEventListener('click', async () => {
  const png = await chartPng();
  if (png) download(`deruvive-${lastRequest.cmd}.png`, 'image/png', png);
});
$('copy-command').addEventListener('click', () => navigator.clipboard?.writeText($('command').textContent));

// For the browser test and the curious: the same calls the page makes.
window.deruvivePage = { timings, call, run, chartPng };

const start = fromUrl();
writeFlags(start.cmd, start.flags);
if (start.cmd !== 'fit' && start.cmd !== 'simulate') run();
else $('command').textContent = commandLine(start.cmd, readFlags());

// The page's Web Worker: it holds the planner's module (deruvive-web.js and
// .wasm) and runs each request in turn, so that the page stays responsive
// while a plan or a simulation computes.
//
// Request: {id, command, flags, files: {path: text}}; reply: {id, status,
// output, diagnostics, powerTexts, milliseconds}, and {id, progress: [done,
// total]} while a simulation runs. powerTexts are the results' powers as the
// command's text table prints them, in the order of the JSON results; the
// diagnostics' warnings include those that JSON results carry.
import createDeruvive from './deruvive-web.js';

let current = 0;
const ready = createDeruvive({
  onProgress: (done, total) => postMessage({ id: current, progress: [done, total] }),
  print: () => {},
  printErr: () => {},
});

function powerTexts(module, results) {
  const text = (value, exact) =>
    value === null || value === undefined
      ? ''
      : module.ccall('deruvive_power_text', 'string', ['number', 'number'], [value, exact ? 1 : 0]);
  return results.map((row) => {
    if (row.predicted) {
      return { approx: text(row.predicted.approx, false), exact: text(row.predicted.exact, true) };
    }
    return { power: text(row.power, row.method === 'exact') };
  });
}

onmessage = async (event) => {
  try {
    await answer(event.data);
  } catch (error) {
    // The module stopped (an abort): say so, rather than leave the page waiting.
    postMessage({ id: event.data.id, failed: String(error && error.message ? error.message : error) });
  }
};

async function answer(request) {
  const module = await ready;
  const { id, command, flags, files } = request;
  current = id;
  const started = performance.now();
  const status = module.ccall('deruvive_run', 'number', ['string', 'string', 'string'],
                              [command, JSON.stringify(flags), JSON.stringify(files || {})]);
  const milliseconds = performance.now() - started;
  const output = module.ccall('deruvive_output', 'string', [], []);
  const diagnostics = JSON.parse(module.ccall('deruvive_diagnostics', 'string', [], []));
  // JSON results carry their warnings in themselves.
  const results = output.startsWith('{') ? JSON.parse(output) : null;
  if (Array.isArray(results?.warnings)) diagnostics.warnings.push(...results.warnings);
  // The module keeps --save's file as text: it has no file system.
  const saved = status === 0 && flags.save ? module.ccall('deruvive_saved', 'string', [], []) : null;
  postMessage({
    id, status, output, diagnostics, saved, milliseconds,
    powerTexts: status === 0 && results ? powerTexts(module, results.results || []) : [],
  });
}

// Runs one call of the page's module (src/web/web_api.cpp, built for node as
// deruvive-web-node.js) as the planning command would run it, for
// tools/compare_wasm.sh: the results on standard output, the error on
// standard error, the exit status the command's.
//
//   node --no-experimental-fetch tools/web_api_run.js MODULE power STUDY METHODS FORMAT
//   ... fit RATINGS FORMAT
//   ... simulate STUDY REPLICATES SEED FORMAT
//
// METHODS 1 approx, 2 exact, 3 both; FORMAT 0 text, 1 csv, 2 json.
'use strict';
const path = require('path');

const [modulePath, command, ...args] = process.argv.slice(2);
const calls = {
  power: ['deruvive_power', ['string', 'number', 'number']],
  fit: ['deruvive_fit', ['string', 'number']],
  simulate: ['deruvive_simulate', ['string', 'number', 'number', 'number']],
};
if (!calls[command]) {
  process.stderr.write(`unknown call '${command}': expected power, fit or simulate\n`);
  process.exit(2);
}
const [name, types] = calls[command];
require(path.resolve(modulePath))().then((module) => {
  const values = args.map((a, i) => (types[i] === 'number' ? Number(a) : a));
  const status = module.ccall(name, 'number', types, values);
  process.stdout.write(module.ccall('deruvive_output', 'string', [], []));
  const message = module.ccall('deruvive_message', 'string', [], []);
  if (message) process.stderr.write(message + '\n');
  process.exitCode = status;
});

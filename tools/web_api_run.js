// Runs the page's module (src/web/web_api.cpp, built for node as
// deruvive-web-node.js) with the planning command's own arguments, for
// tools/compare_wasm.sh: the results on standard output, the diagnostics
// (JSON) on standard error, the exit status the command's.
//
//   node --no-experimental-fetch tools/web_api_run.js MODULE COMMAND [FILE] [--flag value]...
//
// Each "--flag value" (or "--flag=value") becomes {"flag": "value"} of the
// module's flags; a flag followed by another flag or by nothing is true.
// The file that FILE or --pilot names is read here and given to the module
// as text: the module has no file system of its own.
'use strict';
const fs = require('fs');
const path = require('path');

const [modulePath, command, ...args] = process.argv.slice(2);
const flags = {};
for (let i = 0; i < args.length; i++) {
  const arg = args[i];
  if (!arg.startsWith('--')) {
    flags.file = arg;
  } else if (arg.includes('=')) {
    flags[arg.slice(2, arg.indexOf('='))] = arg.slice(arg.indexOf('=') + 1);
  } else if (i + 1 < args.length && !args[i + 1].startsWith('--')) {
    flags[arg.slice(2)] = args[++i];
  } else {
    flags[arg.slice(2)] = true;
  }
}
const files = {};
for (const name of [flags.file, flags.pilot]) {
  if (typeof name === 'string' && fs.existsSync(name)) files[name] = fs.readFileSync(name, 'utf8');
}
require(path.resolve(modulePath))().then((module) => {
  const status = module.ccall('deruvive_run', 'number', ['string', 'string', 'string'],
                              [command, JSON.stringify(flags), JSON.stringify(files)]);
  process.stdout.write(module.ccall('deruvive_output', 'string', [], []));
  process.stderr.write(module.ccall('deruvive_diagnostics', 'string', [], []) + '\n');
  process.exitCode = status;
});

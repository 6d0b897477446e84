// Lints every manifest of addons.json with the linter the add-on SDK brings
// (stremio-addon-linter, installed with the SDK by `npm ci`; no network).
// Prints one line per finding and exits 1 when any manifest is invalid.
// A path argument lints that table instead (the check's planted fault).
'use strict';

const path = require('path');
const { lintManifest } = require('stremio-addon-linter');
const addons = require(process.argv[2] ? path.resolve(process.argv[2]) : './addons.json');

let failed = false;
for (const [name, spec] of Object.entries(addons)) {
  const result = lintManifest(spec.manifest);
  for (const error of result.errors) {
    console.log(`${name}: error: ${error.message || error}`);
  }
  for (const warning of result.warnings || []) {
    console.log(`${name}: warning: ${warning.message || warning}`);
  }
  if (!result.valid) failed = true;
}
console.log(`${Object.keys(addons).length} manifests, ${failed ? 'some invalid' : 'all valid'}`);
process.exit(failed ? 1 : 0);

// Local Stremio add-ons for the playback tests, built with the add-on SDK and
// served on loopback, each on a port chosen by the system. The add-ons and
// their answers are in addons.json ("{base}" in a URL is the add-on's own
// address). Prints one JSON line mapping each add-on to its base address,
// then serves until stdin closes.
const http = require('http');
const { addonBuilder, getRouter } = require('stremio-addon-sdk');
const addons = require('./addons.json');

const VTT = 'WEBVTT\n\n00:00:00.000 --> 00:00:30.000\nFrom the add-on\n';

function addonInterface(spec, base) {
  const builder = new addonBuilder(spec.manifest);
  const resources = spec.manifest.resources;
  if (resources.includes('subtitles')) {
    builder.defineSubtitlesHandler(({ type, id }) => {
      if (spec.fails) return Promise.reject(new Error('add-on down'));
      const subtitles = ((spec.subtitles || {})[type + '/' + id] || [])
        .map((s) => ({ ...s, url: s.url.replace('{base}', base) }));
      return Promise.resolve({ subtitles });
    });
  }
  if (resources.includes('stream')) builder.defineStreamHandler(() => Promise.resolve({ streams: [] }));
  if (spec.manifest.catalogs.length) builder.defineCatalogHandler(() => Promise.resolve({ metas: [] }));
  return builder.getInterface();
}

function serve(spec) {
  let router = null;
  const server = http.createServer((req, res) => {
    if (req.url.startsWith('/files/')) {
      res.setHeader('Content-Type', 'text/vtt');
      res.end(VTT);
      return;
    }
    router(req, res, () => { res.statusCode = 404; res.end(); });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    const base = 'http://127.0.0.1:' + server.address().port;
    router = getRouter(addonInterface(spec, base));
    resolve(base);
  }));
}

(async () => {
  const bases = {};
  for (const [name, spec] of Object.entries(addons)) bases[name] = await serve(spec);
  process.stdout.write(JSON.stringify(bases) + '\n');
  process.stdin.resume();
  process.stdin.on('end', () => process.exit(0));
})();

// Local Stremio add-ons for the playback tests, built with the add-on SDK and
// served on loopback, each on a port chosen by the system. The add-ons and
// their answers are in addons.json ("{base}" in a URL is the add-on's own
// address). Prints one JSON line mapping each add-on to its base address,
// then serves until stdin closes.
//
// A "scripted" add-on answers its catalogues as its script says: POST
// /script with {"metas": [...] (answered first, as given), "count": N (then
// N made-up items of the requested type, the n-th from "skip" being
// {"id": "tt<1000000+n>", "type", "name": "Title <n>", "moviedb_id":
// 500000+n, or "firstTmdbId"+n when given}), "imdbOnly": K (the first K
// made-up items have no "moviedb_id"), "delaysMs": [...] (the delay of the first, second ...
// catalogue request after the script), "delayMs": D (the delay of the
// others)}; its "failingCatalogs" ("<type>/<id>") always fail. GET /stats
// reports {"requests", "inFlight", "maxInFlight", "events": ["start 1",
// "end 1", ...] (the requests by arrival number), "calls": ["movie/comedy
// 0", "movie/comedy 100", ...] (each catalogue request with its skip, in
// arrival order, failing ones included)}; a new script starts them afresh.
//
// An add-on with "catalogAnswers" answers its catalogues from that table by
// "<type>/<id>" (those of "failingCatalogs" fail), after the delay of
// "delaysMs" for that key; a "search" extra keeps the items whose name holds
// it, ASCII case aside. GET /searches lists the search values it received,
// in order, and GET /requests the "<type>/<id>" of every catalogue request.
//
// An add-on with "streams" answers its stream resource from that table by
// "<type>/<id>" (nothing for others) and one with "metas" its meta resource
// (a rejection for others); "delaysMs" holds a delay per "<type>/<id>".
//
// With OMBRIX_ADDON_MEDIA naming a folder, "/media/<file>" of every add-on
// serves that folder's file (one byte range at most), so that a stream
// address "{base}/media/film.mp4" plays.
const fs = require('fs');
const http = require('http');
const path = require('path');
const { addonBuilder, getRouter } = require('stremio-addon-sdk');
const addons = require('./addons.json');

const MEDIA = process.env.OMBRIX_ADDON_MEDIA || '';

// Answers "/media/<file>" from the media folder: 200 with the whole file, or
// 206 with the one range of "Range: bytes=a-[b]".
function serveMedia(req, res) {
  const name = path.basename(decodeURIComponent(req.url.slice('/media/'.length).split('?')[0]));
  const file = path.join(MEDIA, name);
  fs.stat(file, (error, stat) => {
    if (error || !stat.isFile()) { res.statusCode = 404; res.end(); return; }
    const range = /^bytes=(\d+)-(\d*)$/.exec(req.headers.range || '');
    const start = range ? Number(range[1]) : 0;
    const end = range && range[2] ? Math.min(Number(range[2]), stat.size - 1) : stat.size - 1;
    if (start > end) {
      res.statusCode = 416;
      res.setHeader('Content-Range', 'bytes */' + stat.size);
      res.end();
      return;
    }
    res.statusCode = range ? 206 : 200;
    res.setHeader('Content-Type', 'video/mp4');
    res.setHeader('Accept-Ranges', 'bytes');
    res.setHeader('Content-Length', String(end - start + 1));
    if (range) res.setHeader('Content-Range', 'bytes ' + start + '-' + end + '/' + stat.size);
    if (req.method === 'HEAD') { res.end(); return; }
    fs.createReadStream(file, { start, end }).pipe(res);
  });
}

const VTT = 'WEBVTT\n\n00:00:00.000 --> 00:00:30.000\nFrom the add-on\n';

function freshScript() {
  return {
    script: {}, requests: 0, inFlight: 0, maxInFlight: 0, events: [], calls: [], searches: [],
    catalogRequests: [],
  };
}

function scriptedMetas(script, type, skip) {
  const metas = (script.metas || []).slice();
  const count = script.count || 0;
  for (let i = 0; i < count; i++) {
    const n = skip + i;
    const meta = { id: 'tt' + (1000000 + n), type, name: 'Title ' + n };
    if (i >= (script.imdbOnly || 0)) meta.moviedb_id = (script.firstTmdbId || 500000) + n;
    metas.push(meta);
  }
  return metas;
}

function addonInterface(spec, base, scripted) {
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
  const names = resources.map((r) => (typeof r === 'string' ? r : r.name));
  const delayed = (key, answer) => new Promise((resolve) => {
    setTimeout(() => resolve(answer), (spec.delaysMs || {})[key] || 0);
  });
  if (names.includes('stream')) {
    builder.defineStreamHandler(({ type, id }) => {
      const key = type + '/' + id;
      const streams = ((spec.streams || {})[key] || []).map((s) => (
        s.url ? { ...s, url: s.url.replace('{base}', base) } : { ...s }));
      return delayed(key, { streams });
    });
  }
  // Without a table the manifest only reads as the catalogue add-ons it stands for; like the
  // twin, it serves no metadata then.
  if (names.includes('meta')) {
    builder.defineMetaHandler(({ type, id }) => {
      const meta = (spec.metas || {})[type + '/' + id];
      return meta ? delayed(type + '/' + id, meta) : Promise.reject(new Error('no metadata'));
    });
  }
  if (spec.catalogAnswers) {
    // Answers from the table by "<type>/<id>"; the "search" extra keeps the
    // items whose name holds it (case aside) and is remembered for /searches.
    builder.defineCatalogHandler(({ type, id, extra }) => {
      const key = type + '/' + id;
      scripted.catalogRequests.push(key);
      if ((spec.failingCatalogs || []).includes(key)) return Promise.reject(new Error('catalogue down'));
      let metas = (spec.catalogAnswers[key] || []).slice();
      const search = extra && extra.search;
      if (search !== undefined) {
        scripted.searches.push(search);
        metas = metas.filter((m) => m.name.toLowerCase().includes(String(search).toLowerCase()));
      }
      return delayed(key, { metas });
    });
  } else if (spec.scripted) {
    builder.defineCatalogHandler(({ type, id, extra }) => {
      const skip = parseInt((extra && extra.skip) || '0', 10) || 0;
      scripted.calls.push(type + '/' + id + ' ' + skip);
      if ((spec.failingCatalogs || []).includes(type + '/' + id)) {
        return Promise.reject(new Error('catalogue down'));
      }
      const number = ++scripted.requests;
      const delays = scripted.script.delaysMs || [];
      const delay = number <= delays.length ? delays[number - 1] : (scripted.script.delayMs || 0);
      scripted.inFlight++;
      scripted.maxInFlight = Math.max(scripted.maxInFlight, scripted.inFlight);
      scripted.events.push('start ' + number);
      return new Promise((resolve) => setTimeout(() => {
        scripted.inFlight--;
        scripted.events.push('end ' + number);
        resolve({ metas: scriptedMetas(scripted.script, type, skip) });
      }, delay));
    });
  } else if (spec.manifest.catalogs.length) {
    builder.defineCatalogHandler(() => Promise.resolve({ metas: [] }));
  }
  return builder.getInterface();
}

function serve(spec) {
  let router = null;
  let scripted = freshScript();
  const server = http.createServer((req, res) => {
    if (spec.scripted && req.method === 'POST' && req.url === '/script') {
      let body = '';
      req.on('data', (piece) => { body += piece; });
      req.on('end', () => {
        const fresh = freshScript();
        Object.assign(scripted, fresh, { script: JSON.parse(body || '{}') });
        res.setHeader('Content-Type', 'application/json');
        res.end('{}');
      });
      return;
    }
    if (spec.catalogAnswers && req.url === '/searches') {
      res.setHeader('Content-Type', 'application/json');
      res.end(JSON.stringify(scripted.searches));
      return;
    }
    if (spec.catalogAnswers && req.url === '/requests') {
      res.setHeader('Content-Type', 'application/json');
      res.end(JSON.stringify(scripted.catalogRequests));
      return;
    }
    if (spec.scripted && req.url === '/stats') {
      const { script, searches, catalogRequests, ...stats } = scripted;
      res.setHeader('Content-Type', 'application/json');
      res.end(JSON.stringify(stats));
      return;
    }
    if (MEDIA && req.url.startsWith('/media/')) {
      serveMedia(req, res);
      return;
    }
    if (req.url.startsWith('/files/')) {
      res.setHeader('Content-Type', 'text/vtt');
      res.end(VTT);
      return;
    }
    router(req, res, () => { res.statusCode = 404; res.end(); });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    const base = 'http://127.0.0.1:' + server.address().port;
    router = getRouter(addonInterface(spec, base, scripted));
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
